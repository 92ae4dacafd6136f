#include "plugin/vst_synth.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "files/cu_file.h"
#include "files/debug.h"
#include "files/global_data.h"
#include "files/wave_io.h"
#include "platform/paths.h"
#include "plugin/project_file.h"
#include "plugin/vendor_requests.h"
#include "plugin/vst_editor.h"
#include "score/midi.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

constexpr int kHostStringLen = 64;

void fillMidiProgramName(MidiProgramName* m, int program, const char* name) {
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->midiProgram = char(program);
    m->midiBankMsb = 0;
    m->midiBankLsb = 0;
    m->reserved = 0;
    m->parentCategoryIndex = -1;
    m->flags = 0;
}

}  // namespace

// The engine starts at the rate the process last heard from a host.
CVSTSynth::CVSTSynth(HostCallback host)
    : AudioEffectX(host, kPrograms, kHostParameters), engine(globalData().sampleRate), dialogs(globalData()) {
    if (host) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(fourCC('Q', 'L', 'R', '2'));
        programsAreChunks(true);

        // Only exact vendor names select a host's quirks.
        char vendor[kHostStringLen + 1] = {};
        char product[kHostStringLen + 1] = {};
        getHostVendorString(vendor);
        getHostProductString(product);
        vendor[kHostStringLen] = 0;
        if (std::strcmp(vendor, "Emagic") == 0)
            hostKindValue = kHostEmagic;
        else if (std::strcmp(vendor, "Steinberg") == 0)
            hostKindValue = kHostSteinberg;
        else if (std::strcmp(vendor, "Ableton") == 0)
            hostKindValue = kHostAbleton;
        hostVersionValue = Int32(callHost(audioMasterVersion));

        outputMuted = true;
        inProcess = false;
        inSetProgram = false;
        residualCount = 0;

        new (std::nothrow) CVSTEditor(this);  // registers itself as the editor
        parameters.init(&engine, &programs);
        parameters.setListener(getVSTEditor());
        engine.init();
        midi = new (std::nothrow) CMIDI(&engine, &parameters, &programs, this);
        sequencer = new (std::nothrow) CSequencer(&engine, &parameters, midi);
        if (midi) midi->setLiveHook(sequencer);
        programs.attach(sequencer, &parameters);
        // Before the default project is read, so that it becomes the score
        // undo returns to.
        if (sequencer) sequencer->undoHistory.open(platform::stateFolder() + "Undo/");

        if (editor) {
            // Missing files leave the start-up voice and programs in place.
            parameters.phonemes[0].load("Factory");
            CProjectFile::loadDefault(*this);
            parameters.applyReverbPreset(0);
        }
        setProgram(0);
        partChanged[0] = true;
        bulkProgramLoad = false;
    } else {
        parameters.init(&engine, &programs);
        engine.init();
    }

    // The engine must hold the program's values; the plug-in stays muted
    // until the host's first resume.
    outputMuted = true;
    parameters.resendProgram(programs.selectedPart, false);
    // Without a default project (missing or bad file, or no editor) nothing
    // else hands the engine the start-up mixer and master: its levels would
    // stay at zero and the instrument silent.
    parameters.resendMixerAndMaster();
    suspend();
}

// The base deletes the editor after this object's members are gone: its
// window and any file dialog it runs end here, while they still can.
CVSTSynth::~CVSTSynth() {
    if (CVSTEditor* e = getVSTEditor()) e->close();
    dialogs.cancel();
    close();
}

CVSTEditor* CVSTSynth::getVSTEditor() { return static_cast<CVSTEditor*>(editor); }

void CVSTSynth::close() {
    programs.attach(nullptr, &parameters);
    delete midi;
    midi = nullptr;
    delete sequencer;
    sequencer = nullptr;
}

void CVSTSynth::suspend() { outputMuted = true; }

void CVSTSynth::resume() {
    AudioEffectX::resume();
    outputMuted = false;
}

void CVSTSynth::setSampleRate(float rate) {
    // A rate the engine cannot render at silences the plug-in (and says so
    // once) until a rate it can render at arrives; the engine keeps its
    // tables for the last good rate.
    if (!(rate >= float(kMinSampleRate) && rate <= float(kMaxSampleRate))) {
        if (!rateRefused)
            CDebug::format("sample rate %g Hz refused, output silent: rates %d..%d Hz are rendered (below %d Hz the "
                           "vowel formants do not fit under the Nyquist frequency; no host runs faster than %d Hz)",
                           double(rate), kMinSampleRate, kMaxSampleRate, kMinSampleRate, kMaxSampleRate);
        rateRefused = true;
        return;
    }
    rateRefused = false;
    AudioEffect::setSampleRate(rate);
    float tempo = sequencer ? sequencer->getTempo() : 0;
    parameters.setSampleRate(int(rate));
    if (sequencer) sequencer->setTempo(tempo);
}

float CVSTSynth::getSampleRate() { return float(globalData().sampleRate); }

void CVSTSynth::markPartChanged(int part) {
    if (part >= 0 && part < kParts) partChanged[part] = true;
}

// ---- programs ----

// The engine's voice count of the part follows the program's.
void CVSTSynth::checkVoiceCount(int p) {
    int voices = int(programs.valuesOfPart(p)[kVoiceVoices]);
    if (voices == engine.part[p].voiceCount) return;
    bool wasMuted = outputMuted;
    outputMuted = true;
    engine.part[p].voiceCount = voices;
    engine.allocate();
    outputMuted = wasMuted;
}

void CVSTSynth::setProgram(Int32 program) {
    if (program < 0 || program >= kPrograms) return;
    curProgram = program;
    int s = programs.selectedPart;
    engine.part[s].busy = 1;  // silent while its values change
    programs.partProgram[s] = program;
    engine.resetPart(s);
    inSetProgram = true;
    if (!bulkProgramLoad) {
        parameters.resendProgram(s, false);
        if (CVSTEditor* e = getVSTEditor()) e->requestRefresh();
    }
    inSetProgram = false;
    checkVoiceCount(s);
    engine.part[s].busy = 0;
}

void CVSTSynth::assignProgramWithEffect(int p, int program) {
    if (p < 0 || p >= kParts || program < 0 || program >= kPrograms) return;
    engine.part[p].busy = 1;
    programs.partProgram[p] = program;
    engine.resetPart(p);
    parameters.resendProgram(p);
    if (p == programs.selectedPart)
        if (CVSTEditor* e = getVSTEditor()) e->requestRefresh();
    checkVoiceCount(p);
    engine.part[p].busy = 0;
}

void CVSTSynth::copyProgram() { programs.copyToClipboard(programs.effectiveProgram(programs.selectedPart)); }

void CVSTSynth::pasteProgram() {
    int n = programs.effectiveProgram(programs.selectedPart);
    if (programs.pasteFromClipboard(n)) setProgram(n);
}

void CVSTSynth::initProgram() {
    int n = programs.effectiveProgram(programs.selectedPart);
    programs.initProgram(n);
    setProgram(n);
}

void CVSTSynth::nextProgram(int step) {
    int n = programs.effectiveProgram(programs.selectedPart) + step;
    if (n >= 0 && n < kPrograms) setProgram(n);
}

Int32 CVSTSynth::getChunk(void** data, bool isPreset) {
    const std::vector<uint8_t>& chunk = isPreset ? programs.buildPresetChunk() : programs.buildBankChunk();
    *data = const_cast<uint8_t*>(chunk.data());
    return Int32(chunk.size());
}

void CVSTSynth::applyBank() {
    for (int p = 0; p < kParts; ++p) {
        partChanged[p] = true;
        assignProgramWithEffect(p, programs.effectiveProgram(p));
    }
    setProgram(programs.effectiveProgram(programs.selectedPart));
    parameters.resendMixerAndMaster();
}

bool CVSTSynth::loadBank(const uint8_t* data, size_t size, int modelsVersion, bool withModels) {
    if (!CVSTProgram::isBankHead(data, size)) return false;
    const bool models = withModels && modelsVersion > 3;
    auto tail = [&](CUFile& f) {
        f.attachMemory(static_cast<const void*>(data + CVSTProgram::kBankHead), size - CVSTProgram::kBankHead);
        f.version = modelsVersion;
    };
    {
        // Everything behind the head is read into scratch copies first: a
        // bank with any part damaged is refused whole.
        CUFile f;
        tail(f);
        if (models) {
            auto model = std::make_unique<CPhoneme>();
            for (int p = 0; p < kParts; ++p)
                if (!model->readRecord(f)) return false;
        }
        auto song = std::make_unique<CSequencer>();
        if (!song->read(f)) return false;
    }
    programs.readBankHead(data, size);
    CUFile f;
    tail(f);
    if (models)
        for (CPhoneme& model : parameters.phonemes) model.readRecord(f);
    if (sequencer) sequencer->read(f);
    applyBank();
    return true;
}

bool CVSTSynth::loadPreset(const uint8_t* data, size_t size) {
    // A recalled preset brings back the voice as it was stored: its program
    // and, where the chunk carries one, the phoneme model it sang with. The
    // model is read into a scratch copy first, so a damaged one refuses the
    // whole preset.
    const bool model = size > CVSTProgram::kPresetHead && data[0] > 3;
    CUFile f;
    if (model) {
        f.attachMemory(static_cast<const void*>(data + CVSTProgram::kPresetHead), size - CVSTProgram::kPresetHead);
        f.version = data[0];
        if (!std::make_unique<CPhoneme>()->readRecord(f)) return false;
    }
    if (!programs.readPresetHead(data, size)) return false;
    int s = programs.selectedPart;
    if (model) {
        f.attachMemory(static_cast<const void*>(data + CVSTProgram::kPresetHead), size - CVSTProgram::kPresetHead);
        f.version = data[0];
        parameters.phonemes[s].readRecord(f);
    }
    assignProgramWithEffect(s, programs.effectiveProgram(s));
    partChanged[s] = true;
    return true;
}

Int32 CVSTSynth::setChunk(void* data, Int32 size, bool isPreset) {
    if (!data || size <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool wasMuted = outputMuted;
    outputMuted = true;  // the audio thread renders silence while parts change
    bool ok = false;
    if (isPreset) {
        ok = loadPreset(bytes, size_t(size));
    } else {
        ok = loadBank(bytes, size_t(size), bytes[0], true);
    }
    outputMuted = wasMuted;
    if (!ok) return 0;
    updateDisplay();
    return size;
}

Int32 CVSTSynth::getProgram() { return programs.effectiveProgram(programs.selectedPart); }

void CVSTSynth::setProgramName(const char* name) {
    programs.setName(getProgram(), name);
    if (CVSTEditor* e = getVSTEditor()) e->requestRefresh();
}

void CVSTSynth::getProgramName(char* name) { std::snprintf(name, kAnswerBytes, "%s", programs.names[getProgram()]); }

bool CVSTSynth::getProgramNameIndexed(Int32, Int32 index, char* text) {
    if (index < 0 || index >= kPrograms) return false;
    std::snprintf(text, kAnswerBytes, "%s", programs.names[index]);
    return true;
}

bool CVSTSynth::beginSetProgram() {
    bulkProgramLoad = true;
    return false;
}

bool CVSTSynth::endSetProgram() {
    bulkProgramLoad = false;
    if (CVSTEditor* e = getVSTEditor()) e->requestRefresh();
    return false;
}

Int32 CVSTSynth::getMidiProgramName(Int32, MidiProgramName* m) {
    int n = m->thisProgramIndex;
    if (n < 0 || n >= kPrograms) return 0;
    fillMidiProgramName(m, n, programs.names[n]);
    return kPrograms;
}

Int32 CVSTSynth::getCurrentMidiProgram(Int32 channel, MidiProgramName* m) {
    if (channel < 0 || channel >= kParts) return -1;  // no part behind channels 8..15
    int n = programs.partProgram[channel];
    fillMidiProgramName(m, n, programs.names[programs.effectiveProgram(channel)]);
    return n;
}

bool CVSTSynth::hasMidiProgramsChanged(Int32 channel) {
    if (channel < 0 || channel >= kParts) return false;
    bool changed = partChanged[channel];
    partChanged[channel] = false;
    return changed;
}

// ---- parameters ----

// The host's parameters are the first kHostParameters voice entries; NaN is no value and is
// refused, anything else is taken as the nearest value of 0..1.
void CVSTSynth::setParameter(Int32 index, float value) {
    if (!isHostParameter(index) || std::isnan(value)) return;
    parameters.setVoiceValue(programs.selectedPart, index, std::clamp(value, 0.0f, 1.0f), false);
    if (!inSetProgram && !bulkProgramLoad)
        if (CVSTEditor* e = getVSTEditor()) e->valueChanged(programs.selectedPart, kGroupVoice, index);
}

float CVSTSynth::getParameter(Int32 index) {
    if (!isHostParameter(index)) return 0;
    return parameters.getVoiceValue(programs.selectedPart, index);
}

void CVSTSynth::getParameterName(Int32 index, char* text) {
    std::snprintf(text, kAnswerBytes, "%s", isHostParameter(index) ? parameters.voiceDescriptor(index).name : "");
}

void CVSTSynth::getParameterDisplay(Int32 index, char* text) {
    std::snprintf(text, kAnswerBytes, "%s",
                  isHostParameter(index) ? parameters.voiceText(programs.selectedPart, index) : "");
}

// ---- processing ----

void CVSTSynth::renderFrames(int frames) {
    int blocks = frames / kEngineBlock;
    if (outputMuted || rateRefused) {
        // Time goes on without sound; queued events wait for the first block
        // rendered afterwards.
        std::memset(renderBuffer, 0, sizeof(float) * 2 * size_t(frames));
        engine.skipBlocks(blocks);
        return;
    }
    for (int b = 0; b < blocks; ++b) {
        renderBlock(renderBuffer + 2 * kEngineBlock * b);
        if (hostKindValue != kHostOther && perfMeter.overloaded(frames, globalData().sampleRate)) {
            std::memset(renderBuffer, 0, sizeof(float) * 2 * size_t(frames));
            return;
        }
    }
}

// One engine block as processing renders it: MIDI, score, engine.
void CVSTSynth::renderBlock(float* out) {
    if (midi) midi->step(engine.blocks());
    if (sequencer) {
        sequencer->blockStep();
        sequencer->blockAdvance();
    }
    engine.renderBlock(out);
}

bool CVSTSynth::renderChoirToFile(CWaveIO& recorder, const char* path) {
    if (!sequencer || !path) return false;
    const bool wasMuted = outputMuted;
    outputMuted = true;  // the audio thread renders silence meanwhile
    choirRendering = true;
    const int rate = globalData().sampleRate;
    CWaveIO::ChoirSettings settings;
    settings.voices = std::max(choir.voices, 1);
    settings.detune = choir.detune;
    settings.jitter = choir.jitter;
    settings.gender = choir.gender;
    settings.pan = choir.pan;

    float savedPan[kParts], savedGender[kParts], savedFine[kParts], deliveredFine[kParts];
    for (int p = 0; p < kParts; ++p) {
        savedPan[p] = parameters.getVoiceValue(p, kVoicePan);
        savedGender[p] = parameters.getVoiceValue(p, kVoiceGender);
        savedFine[p] = parameters.getVoiceValue(p, kVoiceFine);
        deliveredFine[p] = engine.part[p].current[kVoiceFine];
    }
    std::vector<float> mix;
    int64_t length = 0;
    float block[2 * kEngineBlock], left[kEngineBlock], right[kEngineBlock];
    for (int s = 0; s < settings.voices; ++s) {
        CWaveIO::ChoirCopy copy{};
        CWaveIO::choirCopy(settings, s, savedPan, savedGender, choirSeed, copy);
        for (int p = 0; p < kParts; ++p) {
            parameters.setVoiceValue(p, kVoicePan, copy.pan[p], false);
            parameters.setVoiceValue(p, kVoiceGender, copy.gender[p], false);
            // The copy's detune goes on top of the part's own tuning.
            engine.part[p].current[kVoiceFine] = deliveredFine[p] + copy.fine[p];
        }
        const int loop = sequencer->playLoopRegionRender();
        if (s == 0) {
            length = std::clamp<int64_t>(loop, 0, int64_t(kMaxChoirSeconds) * rate);
            if (length < loop) {
                CDebug::format("render choir refused: the loop is longer than %d hours", kMaxChoirSeconds / 3600);
                length = -1;
                break;
            }
            mix.assign(size_t(length + CWaveIO::kChoirExtraFrames) * 2, 0.0f);
        }
        for (int64_t done = 0; done < length; done += kEngineBlock) {
            renderBlock(block);
            for (int i = 0; i < kEngineBlock; ++i) {
                left[i] = block[2 * i];
                right[i] = block[2 * i + 1];
            }
            CWaveIO::mixBlock(mix.data(), length + CWaveIO::kChoirExtraFrames, copy.startFrame + done, left, right,
                              kEngineBlock);
        }
    }
    const bool ok = length >= 0 && recorder.writeChoir(path, rate, mix.data(), length);
    sequencer->stop();
    for (int p = 0; p < kParts; ++p) {
        parameters.setVoiceValue(p, kVoicePan, savedPan[p], true);
        parameters.setVoiceValue(p, kVoiceGender, savedGender[p], true);
        parameters.setVoiceValue(p, kVoiceFine, savedFine[p], true);
    }
    choirRendering = false;
    outputMuted = wasMuted;
    return ok;
}

void CVSTSynth::applyHostTime(const VstTimeInfo* t) {
    if (!t) return;  // tempo, position and transport stay as they are
    if (midi) midi->setExternalTransport(false);
    // Zero, negative and non-finite tempos are no tempo; others are held to
    // what the tempo-synced effects follow (1.2e-38 overflowed the delay).
    if (!(t->tempo > 0) || !std::isfinite(t->tempo)) return;
    const float tempo = std::clamp(float(t->tempo), kMinTempo, kMaxTempo);
    const float rate = float(globalData().sampleRate);
    if (sequencer) sequencer->setTempo(tempo);
    if (midi) midi->setTickLength(rate * 60 / (tempo * 96));
    if (!sequencer || !sequencer->isHostSynced()) return;

    // Host positions in ticks, truncated; values no song reaches are ignored.
    auto ticks = [](double ppq, bool& ok) {
        double x = ppq * 15360.0;
        ok = std::isfinite(x) && x > -1e9 && x < 1e9;
        return ok ? float(int(x)) : 0.0f;
    };
    const bool playingHost = (t->flags & kVstTransportPlaying) != 0;
    bool ppqOk = false;
    float at = (t->flags & kVstPpqPosValid) ? ticks(t->ppqPos, ppqOk) : 0.0f;
    if (ppqOk && playingHost) sequencer->hostLocate(at);
    sequencer->setLoopEnabled((t->flags & kVstTransportCycleActive) != 0);
    if (t->flags & kVstCyclePosValid) {
        bool ok1 = false, ok2 = false;
        float c0 = ticks(t->cycleStartPos, ok1), c1 = ticks(t->cycleEndPos, ok2);
        if (ok1 && ok2) sequencer->setLoopRange(int(c0), int(c1));
    }
    if (hostKindValue != kHostAbleton) {
        if (t->flags & kVstTransportChanged) {
            if (!playingHost) sequencer->stop();
            else sequencer->start(ppqOk ? at : 0.0f);
        }
    } else if (!sequencer->isPlaying() && playingHost) {
        // This host reports no transport change reliably: start when it plays.
        sequencer->start(ppqOk ? at : 0.0f);
    }
}

void CVSTSynth::processReplacing(float**, float** outputs, Int32 frames) {
    if (inProcess) return;
    inProcess = true;
    const bool metered = hostKindValue != kHostOther;
    if (metered) perfMeter.beginCall();
    lastTimeInfo = getTimeInfo(0x3E02);
    if (!choirRendering) applyHostTime(lastTimeInfo);

    if (outputs && outputs[0] && outputs[1] && frames > 0) {
        float* left = outputs[0];
        float* right = outputs[1];
        const int n = frames;

        if (n < residualCount) {
            // Everything comes from the frames rendered ahead.
            for (int i = 0; i < n; ++i) {
                left[i] = residualBuffer[2 * i];
                right[i] = residualBuffer[2 * i + 1];
            }
            residualCount -= n;
            std::memmove(residualBuffer, residualBuffer + 2 * n, sizeof(float) * 2 * size_t(residualCount));
        } else {
            for (int i = 0; i < residualCount; ++i) {
                left[i] = residualBuffer[2 * i];
                right[i] = residualBuffer[2 * i + 1];
            }
            int done = residualCount;
            residualCount = 0;
            // Whole engine blocks, up to 255 frames ahead; a host block
            // longer than the render buffer is rendered in pieces.
            while (done < n) {
                int wanted = n - done;
                int rendered = std::min((wanted + kEngineBlock - 1) / kEngineBlock * kEngineBlock, kRenderFrames);
                renderFrames(rendered);
                int used = std::min(rendered, wanted);
                for (int i = 0; i < used; ++i) {
                    left[done + i] = renderBuffer[2 * i];
                    right[done + i] = renderBuffer[2 * i + 1];
                }
                done += used;
                residualCount = rendered - used;  // under one engine block, only on the last piece
                std::memcpy(residualBuffer, renderBuffer + 2 * used, sizeof(float) * 2 * size_t(residualCount));
            }
        }
    }
    // What the host hears goes to the recorder while it records (it checks
    // that itself; the ring takes it without waiting).
    if (waveRecorder && outputs && outputs[0] && outputs[1] && frames > 0)
        waveRecorder->append(outputs[0], outputs[1], frames);
    if (metered) perfMeter.endCall();
    inProcess = false;
}

Int32 CVSTSynth::processEvents(VstEvents* events) {
    if (!events || events->numEvents <= 0) return 1;
    // Note-ons go after every other event of the call, in their order.
    constexpr int kHeld = 1024;
    int noteOns[kHeld];
    uint32_t noteOnBlocks[kHeld];
    int held = 0;
    const uint32_t counter = engine.blocks();
    auto enqueue = [&](uint32_t block, int message) {
        if (midi) midi->enqueue(block, message, -1, 0, 0);
    };
    // Hosts allocate the pointer array past the two entries the record declares.
    VstEvent* const* list = events->events;
    for (Int32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* e = list[i];
        if (!e || e->type != kVstMidiType) continue;  // SysEx and others are ignored
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        int b0 = uint8_t(m->midiData[0]), b1 = uint8_t(m->midiData[1]), b2 = uint8_t(m->midiData[2]);
        int message = b0 + b1 * 256 + b2 * 65536;
        int delta = std::clamp(int(m->deltaFrames), 0, 1 << 24);
        uint32_t block = counter + uint32_t(delta / kEngineBlock);
        if ((b0 & 0xF0) != 0x90) {
            enqueue(block, message);
        } else if (held < kHeld) {
            noteOns[held] = message;
            noteOnBlocks[held++] = block;
        }
    }
    // The ring holds fewer entries than the list above, so a call never
    // loses a note-on here that the queue could have kept.
    for (int i = 0; i < held; ++i) enqueue(noteOnBlocks[i], noteOns[i]);
    return 1;
}

// ---- identity ----

bool CVSTSynth::getEffectName(char* name) {
    std::snprintf(name, kMaxEffectNameLen, "LYRENA");
    return true;
}

bool CVSTSynth::getVendorString(char* text) {
    std::snprintf(text, kMaxVendorStrLen, "Quorix");
    return true;
}

bool CVSTSynth::getProductString(char* text) {
    std::snprintf(text, kMaxProductStrLen, "Quorix LYRENA");
    return true;
}

Int32 CVSTSynth::canDo(const char* text) {
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return -1;
}

IntPtr CVSTSynth::vendorSpecific(Int32 request, IntPtr value, void*, float) {
    if (request == kRequestEditorPage) {
        CVSTEditor* e = getVSTEditor();
        return e && value >= 0 && value < 100 && e->showPage(int(value)) ? 1 : 0;
    }
    return 0;
}

bool CVSTSynth::getOutputProperties(Int32 index, VstPinProperties* pin) {
    if (index < 0 || index > 1) return false;
    // Both outputs are one stereo pair, so both carry the number 1.
    std::snprintf(pin->label, sizeof pin->label, "LYRN %1d", index / 2 + 1);
    pin->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}
