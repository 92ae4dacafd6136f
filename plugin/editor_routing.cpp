/*
 * Routes the editor's controls to the synth and back. set() takes a control's group, address and
 * value in 0..1 and applies it to voice, mixer, master, system, keyboard, recorder, phoneme or
 * sequencer state, while get() and text() read the same state back as a value and as display text.
 * Voice and mixer addresses pack a part and an entry as part * kPartStride + entry. Groups that
 * need no sequencer are handled first; the rest are handled only when the synth has a sequencer.
 * File dialogs, the wait box and redraws go through the optional CEditorActions, and each such
 * step is skipped when there is none.
 */
#include "plugin/editor_routing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "files/debug.h"
#include "files/global_data.h"
#include "gui/ui_menu_resource.h"
#include "params/mixer_entries.h"
#include "params/system_entries.h"
#include "params/value_lists.h"
#include "platform/file_io.h"
#include "plugin/editor_actions.h"
#include "plugin/project_file.h"
#include "plugin/vst_synth.h"
#include "score/midi.h"
#include "score/midi_import.h"
#include "score/sequencer.h"
#include "voice/phoneme_inventory.h"

namespace {

// A count or list item read back: the control truncates, so a value a
// hair above b / 127 gives b again.
constexpr float kReadBack = 0.000001f;

// Turns a control value into a list item 0..127; the 0.1 absorbs float error, e.g. 5/127 times 127
// can come out as 4.99999, and adding 0.1 gives 5.09, which truncates to 5.
int item(float x) { return int(x * 127 + 0.1f); }
// The inverse of item(): itemValue(5) is 5/127 plus a hair, so item() and the truncating control
// both read it back as 5.
float itemValue(int b) { return float(b) / 127 + kReadBack; }
// NaN and infinite values are rejected before any of them reaches a clamp or an index.
bool finite(float x) { return std::isfinite(x); }

// Copies text truncated to size and always terminated; a null text writes an empty string, and a
// null or zero-sized buffer is left alone.
void put(char* out, size_t size, const char* text) {
    if (out && size) std::snprintf(out, size, "%s", text ? text : "");
}

// Indexed by the sample rate control's item: item 0 is 96000 and item 3 is 44100. setSystem
// ignores any index outside the table.
constexpr int kSampleRates[] = {96000, 88200, 48000, 44100, 32000, 22050};

// The phoneme editor's two detail values.
constexpr const char* kDetailNames[] = {"", "Key", "Fine"};

// The phoneme page's set commands (phoneme editor addresses; 1..15 are
// the envelope values).
enum PhonemeCommand : int {
    // These follow the envelope values 1..15 on the same addresses; set() handles 16..19 as one
    // range, so they must stay contiguous.
    kPhonemeSaveSet = 16,
    kPhonemeResetVowels = 17,
    kPhonemeCopySet = 18,
    kPhonemePasteSet = 19,
};

// System addresses; the part buttons take kParts addresses from 10, and the part meters take
// kParts addresses from 80.
enum SystemCommand : int {
    kCommandProgram = 5,
    kCommandBank = 6,
    kCommandPart = 10,  // 10..17
    kCommandLevel = 32,
    kCommandCpu = 36,
    kCommandPartLevel = 80,  // 80..87
    kCommandSaveVoice = 102,
    kCommandLoadVoice = 104,
    kCommandUpdateHost = 105,
    kCommandNextProgram = 121,
    kCommandPreviousProgram = 122,
    kCommandPreferences = 123,
    kCommandCopyProgram = 125,
    kCommandPasteProgram = 126,
    kCommandInitProgram = 127,
    kCommandReloadProgram = 128,
    kCommandScoreText = 129,
    kCommandDefaultProject = 130,
    kCommandOpenProject = 131,
    kCommandSaveProjectAs = 132,
    kCommandSaveProject = 133,
    kCommandProjectName = 134,
    kCommandImportMidi = 136,
    kCommandScoreAction = 143,
    kCommandLoadTuning = 150,
};

// A tuning file is text of a few kilobytes at most.
constexpr size_t kMaxTuningBytes = 64 * 1024;

// The file name of a path, without folders.
const char* fileTitle(const std::string& path) {
    // A path with no slash is its own file name. The pointer returned points into path, so it is
    // valid only while that string lives unchanged.
    size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

// actions may be null while there is no window; every use below checks it first.
CEditorRouting::CEditorRouting(CVSTSynth& s, CEditorActions* a) : synth(s), actions(a) {}

// Ends any recording the recorder still holds before the routing goes.
CEditorRouting::~CEditorRouting() { wave.stop(); }

int CEditorRouting::sampleRate() const { return globalData().sampleRate; }

void CEditorRouting::refresh() {
    if (actions) actions->refreshAll();
}

// The selected part is marked changed, the controls re-read their values, and then the host's
// display is updated.
void CEditorRouting::updateHost() {
    synth.markPartChanged(synth.getPrograms().selectedPart);
    refresh();
    synth.updateDisplay();
}

// Setting the current program again makes the synth apply its values anew, after a copy, paste or
// reload.
void CEditorRouting::reprogram() { synth.setProgram(synth.getProgram()); }

// True only with an editor, an answered dialog and a non-empty path. An editor whose dialogs do
// not block answers false at first, so the command ends here and acts when the same call comes
// again after the choice.
bool CEditorRouting::choose(int dialog, const char* suggestion, std::string& path) {
    return actions && actions->chooseFile(CEditorActions::FileDialog(dialog), suggestion, path) && !path.empty();
}

// ---- set ----

void CEditorRouting::set(int group, int address, float x) {
    // A negative address would give negative parts and entries below, so it is dropped here with
    // non-finite values.
    if (!finite(x) || address < 0) return;
    CSequencer* seq = synth.getSequencer();
    CMIDI* midi = synth.getMidi();
    CVSTProgram& programs = synth.getPrograms();
    const int b = item(x);
    switch (group) {
    // The address is split into part and entry, e.g. with a stride of 100, address 207 is part 2,
    // entry 7.
    case kEditorVoice: setVoice(address / kPartStride, address % kPartStride, x); return;
    case kEditorMixer: setMixer(address / kPartStride, address % kPartStride, x); return;
    case kEditorMaster: synth.getParameters().setMasterValue(address, x); return;
    case kEditorSystem: setSystem(address, x); return;
    case kEditorRegistry:
        if (actions) actions->registryAction(address, x);
        return;
    case kEditorRecorder: setRecorder(address); return;
    // For the keyboard the item is the note number; items of 128 and above are ignored.
    case kEditorKeyboard:
        if (!midi) return;
        if (address == kKeyboardOn && b < 128) midi->keyboardNoteOn(b);
        else if (address == kKeyboardOff && b < 128) midi->keyboardNoteOff(b);
        else if (address == kKeyboardAllOff) midi->allNotesOff();
        return;
    case kEditorPhonemeEditor: {
        // The phoneme editor always works on the selected part's model.
        CPhoneme& model = synth.getParameters().phonemes[programs.selectedPart];
        if (address >= kPhonemeSaveSet && address <= kPhonemePasteSet) {
            // The phoneme page's buttons: every press acts, whatever value a
            // toggling button sends.
            if (address == kPhonemeResetVowels) {
                model.resetVowelFormants();
                refresh();
            } else {
                // Save, copy and paste are sent as voice phoneme-set values that read back as
                // items 99, 100 and 101; for address 19 (paste) both tests fail, giving 101.
                const int command = address == kPhonemeSaveSet ? 99 : address == kPhonemeCopySet ? 100 : 101;
                setVoice(programs.selectedPart, kVoicePhonemeSet, itemValue(command));
            }
            return;
        }
        // The model may clamp or round what it is given, so only a value that really changed
        // redraws the controls.
        const int slot = model.selectedSlot();
        const float before = model.editorValue(address, slot);
        model.setEditorValue(address, slot, std::clamp(x, 0.0f, 1.0f));
        if (model.editorValue(address, slot) != before) refresh();
        return;
    }
    default: break;
    }
    // Every group below needs the sequencer; without one they are ignored.
    if (!seq) return;
    switch (group) {
    case kEditorTempo: {
        // The value maps linearly onto the tempo range: 0 gives kMinTempo and 1 gives kMinTempo +
        // kTempoSpan.
        const float tempo = kMinTempo + std::clamp(x, 0.0f, 1.0f) * kTempoSpan;
        seq->setTempo(tempo);
        // The tick length is in samples at 96 ticks per beat, e.g. 48000 Hz at 120 BPM gives 48000
        // * 60 / (120 * 96) = 250 samples per tick.
        if (midi) midi->setTickLength(float(sampleRate()) * 60 / (tempo * 96));
        return;
    }
    case kEditorLoop:
        seq->setLoopEnabled(x > 0);
        refresh();
        return;
    case kEditorStop: seq->stop(); return;
    case kEditorPlay:
        // The play button (it sends 0) starts the song where its cursor
        // stands; with the host's transport in charge the host starts it.
        if (!seq->isPlaying() && !seq->isHostSynced()) seq->start(seq->cursorTicks());
        return;
    // The wind flags follow the button: set while it sends a positive value, cleared when it sends
    // 0.
    case kEditorWindForward: seq->windForward = x > 0; return;
    case kEditorWindBack: seq->windBack = x > 0; return;
    case kEditorRewind: seq->rewind(); return;
    case kEditorToEnd: seq->goToEnd(programs.selectedPart); return;
    // The control's 0..1 becomes a swing of 0..99; get() divides by 99 to read it back.
    case kEditorShuffle: seq->setSwing(x * 99); return;
    case kEditorExtSync:
        if (midi) midi->setExternalClock(x > 0);
        return;
    // setOptions takes all three options, so each case passes the other two as they stand; the
    // sustain mode is the repeat flag.
    case kEditorSustainMode: seq->setOptions(seq->hostSync, x > 0, seq->phonemeAudition); return;
    case kEditorTransportMode: seq->setOptions(x > 0, seq->repeat, seq->phonemeAudition); return;
    case kEditorNumerator:
        // The numerator comes from the list item, and the denominator is kept.
        seq->setTimeSignature(b, seq->timeSigDenominator);
        refresh();
        return;
    case kEditorDenominator:
        seq->setTimeSignature(seq->timeSigNumerator, b);
        refresh();
        return;
    case kEditorNoteValue:
        seq->setQuantizeValue(b);
        refresh();
        return;
    case kEditorStopIfPlaying:
        if (seq->isPlaying()) seq->stop();
        return;
    case kEditorLoopToggle:
        seq->setLoopEnabled(!seq->loopEnabled);
        refresh();
        return;
    default: return;  // display-only groups and unknown ones
    }
}

void CEditorRouting::setVoice(int part, int entry, float x) {
    if (part >= kParts) return;
    // Here the item is rounded to nearest (+0.4999), not truncated. The from-file item loads a
    // phoneme file instead of being stored as a value.
    if (entry == kVoicePhonemeSet && int(std::clamp(x, 0.0f, 1.0f) * 127 + 0.4999f) == CPIBase::kPhonemeSetFromFile) {
        loadPhonemeFile(part);
        return;
    }
    CVSTProgram& programs = synth.getPrograms();
    // Host parameters of the selected part go through automation so the host sees them; other
    // parts' voices and entries the host does not see are stored directly, clamped to 0..1.
    if (part == programs.selectedPart && CVSTSynth::isHostParameter(entry)) {
        synth.setParameterAutomated(entry, x);  // the host records the move
        return;
    }
    // Entries the host does not see, and other parts' voices.
    synth.getParameters().setVoiceValue(part, entry, std::clamp(x, 0.0f, 1.0f), false);
}

void CEditorRouting::setMixer(int part, int entry, float x) {
    if (part >= kParts) return;
    CPIBase& parameters = synth.getParameters();
    if (entry == kMixerVoices) {
        // The engine re-assigns its voice slots: the audio thread renders
        // silence meanwhile.
        const bool wasMuted = synth.isOutputMuted();
        synth.setOutputMuted(true);
        parameters.setMixerValue(part, entry, x);
        synth.setOutputMuted(wasMuted);
    } else {
        parameters.setMixerValue(part, entry, x);
    }
    // Notes started under the old channel, split, voice count or output
    // would never hear their note-off.
    switch (entry) {
    case kMixerChannel:
    case kMixerSplitLow:
    case kMixerSplitHigh:
    case kMixerVoices:
    case kMixerOutput:
        if (CMIDI* midi = synth.getMidi()) midi->allNotesOff();
        break;
    default: break;
    }
}

// The buttons send 1 and the file menu's commands 0: any value acts.
void CEditorRouting::setRecorder(int kind) {
    CSequencer* seq = synth.getSequencer();
    const int rate = sampleRate();
    std::string path;
    // Clearing the flag keeps recorderIdle from stopping a recording that this press starts or
    // replaces.
    withPlayback = false;  // any press takes the recording over
    switch (kind) {
    case kRecorderChoose:
        // The recorder's current file name is offered; a file that cannot be opened is reported
        // under the chosen name.
        if (choose(CEditorActions::kDialogWaveFile, wave.fileTitle(), path) && !wave.openFile(path.c_str(), rate))
            recorderFailed(false, path.c_str());
        break;
    case kRecorderRecord:
        if (!wave.record(rate)) recorderFailed(false);
        break;
    case kRecorderStop:
        if (!wave.stop()) recorderFailed(true);
        break;
    case kRecorderPause: wave.pause(); break;
    case kRecorderWithPlayback: {
        // Returns without a redraw when there is no sequencer or the dialog gave no file.
        if (!seq || !choose(CEditorActions::kDialogWaveFile, wave.fileTitle(), path)) return;
        WavePlayback playback;
        playback.context = seq;
        // The callback gets the sequencer back through context. stopAtEnd picks the record run,
        // which recorderIdle watches through stopAtLoopEnd, and otherwise the render run.
        playback.startLoop = [](void* s, bool stopAtEnd) {
            auto* sequencer = static_cast<CSequencer*>(s);
            if (stopAtEnd) sequencer->playLoopRegionRecord();
            else sequencer->playLoopRegionRender();
        };
        // The flag stays true only when the recording started; recorderIdle then ends it once the
        // loop has played.
        withPlayback = wave.recordWithPlayback(path.c_str(), rate, playback);
        if (!withPlayback) recorderFailed(false, path.c_str());
        return;  // its controls follow the recording as it runs
    }
    case kRecorderChoir:
        if (choose(CEditorActions::kDialogWaveFile, wave.fileTitle(), path)) {
            // Rendering the choir runs to its end inside this call, so the wait box is shown
            // around it and the controls are refreshed afterwards.
            if (actions) actions->showWaitBox("Rendering choir to file - please wait");
            synth.renderChoirToFile(wave, path.c_str());
            if (actions) actions->hideWaitBox();
            refresh();
        }
        break;
    default: return;
    }
    // The recorder's buttons, from Choose to Pause, are redrawn as one contiguous address range.
    if (actions)
        for (int k = kRecorderChoose; k <= kRecorderPause; ++k) actions->redraw(kEditorRecorder, k);
}

void CEditorRouting::recorderIdle() {
    bool changed = false;
    // A failed drain means the recording ended on an error; it is reported as stopped, with what
    // was written kept.
    if (!wave.drain()) {
        recorderFailed(true);
        changed = true;
    }
    // Record with playback ends once the loop has played (what the idle
    // step took to come keeps the reverb's tail).
    CSequencer* seq = synth.getSequencer();
    // Record with playback ends when the recording has already stopped, the sequencer is gone, or
    // the loop run has cleared stopAtLoopEnd.
    if (withPlayback && (!wave.isRecording() || !seq || !seq->stopAtLoopEnd)) {
        withPlayback = false;
        // stop() is called only while still recording, so a recording that ended on its own is not
        // reported twice.
        if (wave.isRecording() && !wave.stop()) recorderFailed(true);
        changed = true;
    }
    if (changed && actions)
        for (int k = kRecorderChoose; k <= kRecorderPause; ++k) actions->redraw(kEditorRecorder, k);
}

void CEditorRouting::recorderFailed(bool stopped, const char* chosen) {
    const char* slash = chosen ? std::strrchr(chosen, '/') : nullptr;
    // A chosen path is shown by its file name; without one, the recorder's own file title is used.
    const char* name = chosen ? (slash ? slash + 1 : chosen) : wave.fileTitle();
    // The text around the name and the reason fits in the extra 160 bytes; snprintf truncates
    // anything longer.
    char message[CWaveIO::kPathLen + 160];
    if (stopped)
        std::snprintf(message, sizeof message, "Recording stopped: %s. %s keeps what was recorded until then.",
                      wave.why().c_str(), name);
    else
        std::snprintf(message, sizeof message, "Cannot record to %s: %s.", name, wave.why().c_str());
    CDebug::line(message);
    if (actions) actions->showWaitBox(message);
}

void CEditorRouting::setSystem(int command, float x) {
    CVSTProgram& programs = synth.getPrograms();
    CPIBase& parameters = synth.getParameters();
    CSequencer* seq = synth.getSequencer();
    const int b = item(x);
    const int selected = programs.selectedPart;
    std::string path;

    // Part buttons act only on a positive item, so a button sending 0 selects nothing.
    if (command >= kCommandPart && command < kCommandPart + kParts) {
        if (b <= 0) return;
        programs.selectPart(command - kCommandPart);
        if (actions) actions->partSelected(programs.selectedPart);
        updateHost();
        return;
    }
    // Each voice preset address loads into the part at its offset, e.g. kSystemVoicePreset + 3
    // loads into part 3.
    if (command >= kSystemVoicePreset && command < kSystemVoicePreset + kSystemVoicePresets) {
        const int part = command - kSystemVoicePreset;
        // Loading marks the part changed and updates the host itself.
        if (choose(CEditorActions::kDialogLoadVoice, "", path) &&
            CProjectFile::loadVoiceIntoPart(synth, path.c_str(), part))
            refresh();
        return;
    }
    switch (command) {
    case kCommandProgram:
        synth.setProgram(b);
        updateHost();
        return;
    case kCommandBank: updateHost(); return;
    case kSystemSampleRate:
        // The item indexes kSampleRates; an item past the table changes nothing.
        if (b >= 0 && b < int(std::size(kSampleRates))) synth.setSampleRate(float(kSampleRates[b]));
        return;
    case kSystemReverbPreset: parameters.applyReverbPreset(b); return;
    case kCommandSaveVoice:
        // The selected part's effective program name is offered as the preset's file name.
        if (choose(CEditorActions::kDialogSaveVoice, programs.names[programs.effectiveProgram(selected)], path))
            CProjectFile::saveVoice(synth, path.c_str());
        return;
    case kCommandLoadVoice:
        if (choose(CEditorActions::kDialogLoadVoice, "", path) && CProjectFile::loadVoice(synth, path.c_str()))
            updateHost();
        return;
    case kCommandUpdateHost: updateHost(); return;
    case kCommandNextProgram:
    case kCommandPreviousProgram: {
        const int before = synth.getProgram();
        // nextProgram may leave the program where it is, e.g. at an end of the list, and the host
        // is then not updated.
        synth.nextProgram(command == kCommandNextProgram ? 1 : -1);
        if (synth.getProgram() != before) updateHost();
        return;
    }
    case kCommandPreferences:
        if (actions) actions->openPreferences(200, 80);
        return;
    case kCommandCopyProgram:
        synth.copyProgram();
        reprogram();
        refresh();
        return;
    case kCommandPasteProgram:
        synth.pasteProgram();
        reprogram();
        refresh();
        synth.updateDisplay();
        return;
    case kCommandInitProgram:
        synth.initProgram();  // named "NewPreset", and set again
        updateHost();
        return;
    case kCommandReloadProgram:
        reprogram();
        refresh();
        return;
    case kCommandDefaultProject:
        CProjectFile::loadDefault(synth);
        // After the default project there is no file to save into, so Save behaves as Save As.
        lastProjectPath.clear();  // save asks for a name again
        refresh();
        synth.updateDisplay();
        return;
    case kCommandOpenProject:
        // Loading marks every part changed and updates the host itself.
        if (choose(CEditorActions::kDialogOpenProject, "", path) && CProjectFile::loadProject(synth, path.c_str())) {
            lastProjectPath = path;
            refresh();
        }
        return;
    case kCommandSaveProjectAs:
    case kCommandSaveProject:
        // Save reuses the last project path; Save As, or Save with no path yet, asks with the
        // project name as suggestion.
        if (command == kCommandSaveProject && !lastProjectPath.empty()) path = lastProjectPath;
        else if (!choose(CEditorActions::kDialogSaveProject, programs.projectName, path)) return;
        // The project name takes the file name before saving, whether or not the save succeeds;
        // only a successful save becomes the path Save reuses.
        std::snprintf(programs.projectName, sizeof programs.projectName, "%s", fileTitle(path));
        if (CProjectFile::saveProject(synth, path.c_str())) lastProjectPath = path;
        refresh();
        synth.updateDisplay();
        return;
    case kCommandImportMidi: importMidiFile(); return;
    case kCommandLoadTuning: loadTuningFile(); return;
    case kSystemAutomation:
        // The lane is only stored here and read back by get() and systemText().
        lane = b;
        refresh();
        return;
    case kSystemPhonemeList:
        parameters.phonemes[selected].selectSlot(b);
        refresh();
        return;
    case kSystemChannelMode:
        // 0 is automatic and 1..16 are MIDI channels; any other item is ignored.
        if (b >= 0 && b <= 16) midiChannelMode = b;
        return;
    case kSystemChoirVoices:
        synth.choirSettings().voices = b;
        return;
    case kSystemChoirDetune: synth.choirSettings().detune = x; return;
    case kSystemChoirJitter: synth.choirSettings().jitter = x; return;
    case kSystemChoirGender: synth.choirSettings().gender = x; return;
    case kSystemChoirPan: synth.choirSettings().pan = x; return;
    case kCommandScoreAction:
        // The score action needs a sequencer and an editor; controls refresh only when the score
        // changed.
        if (seq && actions && actions->scoreAction(synth.getProgram())) refresh();
        return;
    default: return;  // chorus presets and unknown commands change nothing
    }
}

// A phoneme data file from anywhere into a part's model; a damaged file
// leaves the model as it was. The audio path renders silence meanwhile.
void CEditorRouting::loadPhonemeFile(int part) {
    std::string path;
    if (!choose(CEditorActions::kDialogPhonemeSet, "", path)) return;
    const bool wasMuted = synth.isOutputMuted();
    // The model is replaced while the audio path renders silence, and the earlier mute state is
    // restored afterwards.
    synth.setOutputMuted(true);
    const bool loaded = synth.getParameters().phonemes[part].loadPath(path.c_str());
    synth.setOutputMuted(wasMuted);
    // A file that does not load leaves the part unmarked and the controls as they were.
    if (!loaded) return;
    synth.markPartChanged(part);
    refresh();
}

// A Scala or AnaMark tuning file for the selected part; one that does not
// read leaves the part's tuning as it was.
void CEditorRouting::loadTuningFile() {
    CMIDI* midi = synth.getMidi();
    std::string path, why;
    std::vector<uint8_t> text;
    if (!midi || !choose(CEditorActions::kDialogTuning, "", path)) return;
    // Files larger than kMaxTuningBytes or unreadable ones end the command with the tuning
    // unchanged.
    if (!platform::readWholeFile(path, kMaxTuningBytes, text, why)) return;
    // The text goes with its byte count, and the file name goes as the tuning's name.
    midi->applyTuning(synth.getPrograms().selectedPart, reinterpret_cast<const char*>(text.data()), text.size(),
                      fileTitle(path));
}

void CEditorRouting::importMidiFile() {
    CSequencer* seq = synth.getSequencer();
    std::string path;
    if (!seq || !choose(CEditorActions::kDialogMidiFile, "", path)) return;
    const int part = synth.getPrograms().selectedPart;
    const float* voice = synth.getPrograms().valuesOfPart(part);
    SMImportOptions options;
    // The language is chosen by the voice's language value: 0.5 and above gives 1.
    options.language = voice[kVoiceLanguage] >= 0.5f ? 1 : 0;
    // Mode 0 lets the import pick the channel; mode n becomes channel index n - 1, e.g. mode 3
    // imports channel index 2.
    options.channel = midiChannelMode == 0 ? kImportChannelAuto : midiChannelMode - 1;
    options.bendSemitones = voice[kVoiceBend];
    options.model = &synth.getParameters().phonemes[part];
    // Playback stops before the part's event list is rewritten.
    if (seq->isPlaying()) seq->stop();
    if (actions) actions->showWaitBox("Processing MIDI file - please wait");
    auto result = std::make_unique<SMImportResult>();
    const bool imported = ::importMidiFile(path.c_str(), seq->lists[part], options, *result);
    // Tempo and time signature are taken from the file only when it was MIDI and carried them.
    if (imported && result->isMidi) {
        if (result->tempoFound) seq->setTempo(result->tempo);
        if (result->timeSignatureFound) seq->setTimeSignature(result->numerator, result->denominator);
        seq->locate(seq->cursorTicks());  // the part's pointer finds the new notes
    }
    // The undo history restarts from the imported song for all parts, also when the file imported
    // but was not MIDI.
    if (imported) seq->undoHistory.loaded(seq->lists, kParts);  // undo returns to the imported song
    if (actions) actions->hideWaitBox();
    refresh();
}

// ---- get ----

float CEditorRouting::get(int group, int address) {
    if (address < 0) return 0;
    CSequencer* seq = synth.getSequencer();
    CMIDI* midi = synth.getMidi();
    CVSTProgram& programs = synth.getPrograms();
    CPIBase& parameters = synth.getParameters();
    // Part and entry are only meaningful for the voice and mixer groups; the other groups use the
    // whole address.
    const int part = address / kPartStride, entry = address % kPartStride;
    switch (group) {
    case kEditorVoice: return part < kParts ? parameters.getVoiceValue(part, entry) : 0;
    case kEditorMixer: return part < kParts ? parameters.getMixerValue(part, entry) : 0;
    case kEditorMaster: return parameters.getMasterValue(address);
    case kEditorSystem: return getSystem(address);
    case kEditorKeyDisplay:
        // 127 while the key is held for the selected part, otherwise 0; key addresses beyond the
        // keyboard read 0.
        return midi && address < CKeyboard::kKeys && midi->keyboard.isHeld(programs.selectedPart, address) ? 127 : 0;
    case kEditorExtSync: return midi && midi->extSync ? 1 : 0;
    case kEditorRecorder:
        if (address == kRecorderRecord) return wave.isRecording() ? 1 : 0;
        if (address == kRecorderPause) return wave.isPaused() ? 1 : 0;
        return 0;
    case kEditorPhonemeEditor: {
        const CPhoneme& model = parameters.phonemes[programs.selectedPart];
        return model.editorValue(address, model.selectedSlot());
    }
    default: break;
    }
    if (!seq) return 0;
    switch (group) {
    case kEditorTempo: return (seq->getTempo() - kMinTempo) / kTempoSpan;
    case kEditorLoop: return seq->loopEnabled ? 1 : 0;
    // The stop button reads lit whenever the song is not playing.
    case kEditorStop: return seq->isPlaying() ? 0 : 1;
    case kEditorPlay: return seq->isPlaying() ? 1 : 0;
    case kEditorShuffle: return seq->swing / 99;
    case kEditorSustainMode: return seq->repeat ? 1 : 0;
    case kEditorTransportMode: return seq->hostSync ? 1 : 0;
    // Lists read back through itemValue so the truncating control shows the same item.
    case kEditorNumerator: return itemValue(seq->timeSigNumerator);
    case kEditorDenominator: return itemValue(seq->timeSigDenominator);
    case kEditorNoteValue: return itemValue(seq->quantizeValue);
    default: return 0;
    }
}

float CEditorRouting::getSystem(int command) {
    CVSTProgram& programs = synth.getPrograms();
    CPIBase& parameters = synth.getParameters();
    CMIDI* midi = synth.getMidi();
    const int selected = programs.selectedPart;
    if (command >= kCommandPart && command < kCommandPart + kParts) {
        const int p = command - kCommandPart;
        // Each part button has state 0..3: 2 for the part's indicator and 1 for the selection,
        // e.g. a selected part showing its indicator reads 3.
        const int state = (midi && midi->partIndicator(p) ? 2 : 0) + (p == selected ? 1 : 0);
        return itemValue(state);
    }
    if (command >= kCommandPartLevel && command < kCommandPartLevel + kParts)
        return synth.getEngine().meterLevel(command - kCommandPartLevel);
    switch (command) {
    case kCommandProgram:
        // Every program's list text is rebuilt on each read so the menu shows renamed programs.
        for (int n = 0; n < kPrograms; ++n) programs.rebuildListText(n);  // the menu shows the names as they are
        return itemValue(synth.getProgram());
    case kCommandLevel: return synth.getEngine().meterLevel(selected);
    case kSystemAutomation: return itemValue(lane);
    case kSystemPhonemeList: return itemValue(parameters.phonemes[selected].selectedSlot());
    case kSystemChannelMode: return itemValue(midiChannelMode);
    case kSystemChoirVoices: return itemValue(synth.choirSettings().voices);
    case kSystemChoirDetune: return synth.choirSettings().detune;
    case kSystemChoirJitter: return synth.choirSettings().jitter;
    case kSystemChoirGender: return synth.choirSettings().gender;
    case kSystemChoirPan: return synth.choirSettings().pan;
    default: return 0;
    }
}

// ---- text ----

void CEditorRouting::text(int group, int address, char* out, size_t size) {
    if (!out || size == 0) return;
    // The buffer is emptied first, so every early return below leaves empty text.
    out[0] = 0;
    if (address < 0) return;
    CSequencer* seq = synth.getSequencer();
    CVSTProgram& programs = synth.getPrograms();
    CPIBase& parameters = synth.getParameters();
    const int part = address / kPartStride, entry = address % kPartStride;
    switch (group) {
    case kEditorVoice:
        if (part < kParts) put(out, size, parameters.voiceText(part, entry));
        return;
    case kEditorMixer:
        if (part < kParts) put(out, size, parameters.mixerText(part, entry));
        return;
    case kEditorMaster: put(out, size, parameters.masterText(address)); return;
    case kEditorPhonemeDetail:
        // Detail addresses past the name table leave the text empty.
        if (address < int(std::size(kDetailNames))) put(out, size, kDetailNames[address]);
        return;
    case kEditorSystem: systemText(address, out, size); return;
    case kEditorRecorder:
        // Only the Choose button shows text: the recorder's time.
        if (address == kRecorderChoose) wave.timeText(out, size, sampleRate());
        return;
    case kEditorPhonemeEditor: {
        const CPhoneme& model = parameters.phonemes[programs.selectedPart];
        model.editorDisplay(address, model.selectedSlot(), out, size);
        return;
    }
    default: break;
    }
    if (!seq) return;
    switch (group) {
    case kEditorTempo: std::snprintf(out, size, "%.3f", double(seq->getTempo())); return;
    case kEditorShuffle: std::snprintf(out, size, "S%2.0f%%", double(seq->swing)); return;
    case kEditorSustainMode: put(out, size, seq->repeat ? "Pedal legato" : "Pedal hold"); return;
    case kEditorTransportMode:
        put(out, size, seq->hostSync ? "(A) host sync'd Transport" : "(M) manual Transport");
        return;
    case kEditorNumerator:
        // A one-digit numerator is followed by " /", a two-digit one by "/", e.g. "T 4 /" and
        // "T12/".
        std::snprintf(out, size, seq->timeSigNumerator < 10 ? "T%2d /" : "T%2d/", seq->timeSigNumerator);
        return;
    case kEditorDenominator: std::snprintf(out, size, "%d", seq->timeSigDenominator); return;
    case kEditorNoteValue:
        if (const char* t = valueListText(kListNoteValue, seq->quantizeValue)) put(out, size, t);
        return;
    default: return;
    }
}

void CEditorRouting::systemText(int command, char* out, size_t size) {
    CVSTProgram& programs = synth.getPrograms();
    CPIBase& parameters = synth.getParameters();
    const int selected = programs.selectedPart;
    auto programName = [&](int p) -> const char* {
        // A part program outside 0..kPrograms-1 shows as "none".
        const int n = programs.partProgram[p];
        return n >= 0 && n < kPrograms ? programs.names[n] : "none";
    };
    if (command >= kSystemVoicePreset && command < kSystemVoicePreset + kSystemVoicePresets) {
        put(out, size, programName(command - kSystemVoicePreset));
        return;
    }
    // The devices belong to the host the plug-in runs in; a name the
    // settings keep is shown, else who owns the device.
    auto device = [&](const char* name) { put(out, size, name && name[0] ? name : "by the host"); };
    switch (command) {
    case kSystemMidiInput: device(globalData().midiDeviceIn); return;
    case kSystemMidiOutput:
    case kSystemMidiOut: device(globalData().midiDeviceOut); return;
    case kSystemAudioInput:
    case kSystemAsio: device(nullptr); return;
    case kSystemAudioOutput: device(globalData().soundDeviceOut); return;
    case kSystemLatency: std::snprintf(out, size, "%ld ms", globalData().directXDelay); return;
    case kCommandProgram: put(out, size, programName(selected)); return;
    case kCommandBank: put(out, size, programs.bankName); return;
    case kCommandCpu: std::snprintf(out, size, "CPU %s", synth.getPerfMeter().text()); return;
    case kSystemSampleRate: std::snprintf(out, size, "%5.0f Hz", double(sampleRate())); return;
    case kSystemReverbPreset: put(out, size, "Reverb"); return;
    case kSystemChorusPreset: put(out, size, "Preset"); return;
    case kSystemColourScheme: put(out, size, "UI Design"); return;
    case kSystemAutomation: put(out, size, CUIMenuResource::labelOf(CUIMenuResource::kAutomationMenu, lane)); return;
    case kSystemPhonemeList: {
        const CPhoneme& model = parameters.phonemes[selected];
        // The slot is halved to pick the token, e.g. slot 7 shows token 3 of the model's language.
        put(out, size, phonemeToken(model.language, model.selectedSlot() / 2));
        return;
    }
    case kCommandScoreText: {
        // The part's lyrics as words: a syllable ending in "-" runs on into
        // the next one.
        size_t at = 0;
        CSequencer* seq = synth.getSequencer();
        // The walk stops once only the terminator's byte is left in the buffer.
        for (const CSQEvent* e = seq ? seq->lists[selected].head() : nullptr; e && at + 1 < size; e = e->next) {
            if (e->isEnd()) continue;
            const char* lyric = e->lyric;
            size_t n = std::strlen(lyric);
            const bool runsOn = n > 0 && lyric[n - 1] == '-';
            if (runsOn) --n;
            if (n == 0 && !runsOn) continue;
            // A lyric that does not fit is cut to the room left before the terminator.
            n = std::min(n, size - 1 - at);
            std::memcpy(out + at, lyric, n);
            at += n;
            if (!runsOn && at + 1 < size) out[at++] = ' ';
        }
        while (at > 0 && out[at - 1] == ' ') --at;
        out[at] = 0;
        return;
    }
    case kCommandProjectName: put(out, size, programs.projectName); return;
    case kSystemChannelMode:
        if (midiChannelMode == 0) put(out, size, "automatic");
        else std::snprintf(out, size, "channel %d", midiChannelMode);
        return;
    case kSystemChoirVoices: std::snprintf(out, size, "%d", synth.choirSettings().voices); return;
    case kSystemChoirDetune: std::snprintf(out, size, "%4.2f", double(synth.choirSettings().detune)); return;
    case kSystemChoirJitter: std::snprintf(out, size, "%4.2f", double(synth.choirSettings().jitter)); return;
    case kSystemChoirGender: std::snprintf(out, size, "%4.2f", double(synth.choirSettings().gender)); return;
    case kSystemChoirPan: std::snprintf(out, size, "%4.2f", double(synth.choirSettings().pan)); return;
    // Addresses with no text show "command unknown" rather than empty text.
    default: put(out, size, "command unknown"); return;
    }
}
