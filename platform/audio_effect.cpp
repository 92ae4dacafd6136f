/*
 * Binds a C++ plug-in object to the VST 2.4 AEffect record that a host drives. The constructor
 * fills the record with static entry functions and a pointer back to the object. Each entry gets
 * the object back through fromAeffect, which checks the magic number, and forwards the call to it.
 * AudioEffect::dispatcher answers the core opcodes, and AudioEffectX::dispatcher answers the
 * extended ones and passes the rest down to the base. Text answers go through TextAnswer, which
 * cuts them to the host's buffer on a UTF-8 boundary, and requests to the host go through
 * callHost, which answers 0 when no callback was given.
 */
#include "platform/audio_effect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using namespace vst;

namespace {

// The object owns its own AEffect record. On effClose the object first runs its close handling and
// then deletes itself, which also deletes its editor. After this answer of 1, the record the host
// holds is gone.
IntPtr dispatchEntry(AEffect* e, Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    AudioEffect* self = AudioEffect::fromAeffect(e);
    if (!self) return 0;
    if (opcode == effClose) {
        self->dispatcher(opcode, index, value, ptr, opt);
        delete self;
        return 1;
    }
    return self->dispatcher(opcode, index, value, ptr, opt);
}

// Each entry does nothing, or answers 0, when the record is null or does not carry kEffectMagic.
void processEntry(AEffect* e, float** in, float** out, Int32 frames) {
    if (AudioEffect* self = AudioEffect::fromAeffect(e)) self->process(in, out, frames);
}

void processReplacingEntry(AEffect* e, float** in, float** out, Int32 frames) {
    if (AudioEffect* self = AudioEffect::fromAeffect(e)) self->processReplacing(in, out, frames);
}

void processDoubleEntry(AEffect* e, double** in, double** out, Int32 frames) {
    if (AudioEffect* self = AudioEffect::fromAeffect(e)) self->processDoubleReplacing(in, out, frames);
}

void setParameterEntry(AEffect* e, Int32 index, float value) {
    if (AudioEffect* self = AudioEffect::fromAeffect(e)) self->setParameter(index, value);
}

float getParameterEntry(AEffect* e, Int32 index) {
    AudioEffect* self = AudioEffect::fromAeffect(e);
    return self ? self->getParameter(index) : 0.0f;
}

// Text answers are written into a scratch buffer first and handed over cut
// to what the request allows: always terminated, never inside a UTF-8
// character, so a host's buffer sized by the interface is never overrun.
struct TextAnswer {
    char scratch[256] = {};  // answers write at most 64 bytes
    // Nothing is written when the host passed no buffer or the opcode allows 0 bytes. Example with
    // limit 7 and scratch "abcdeü" (ü is 0xC3 0xBC at bytes 5 and 6, length 7): min(7, 6) = 6,
    // byte 6 is a continuation byte, so the cut steps back to 5. The host then gets "abcde" and a
    // terminator in 6 bytes.
    void deliver(void* ptr, Int32 opcode) const {
        const size_t limit = size_t(textBytes(opcode));
        if (!ptr || limit == 0) return;
        // strnlen is capped at 255, so the scratch text always counts as terminated. The cut
        // position is never past the text's end, so cutAtCharacter reads only initialised bytes.
        const size_t kept = cutAtCharacter(scratch, std::min(strnlen(scratch, sizeof scratch - 1), limit - 1));
        std::memcpy(ptr, scratch, kept);
        static_cast<char*>(ptr)[kept] = 0;
    }
};

}  // namespace

// Precondition: text[bytes] is readable, for instance because bytes is at most the text's length.
// A lead byte (11xxxxxx) or an ASCII byte at the cut stops the loop, so the character before it is
// kept whole.
size_t cutAtCharacter(const char* text, size_t bytes) {
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character that would be cut, unless it ends exactly at the cut.
    size_t end = bytes;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Registering here sets the owner's has-editor flag; a null owner is allowed and leaves nothing
// registered.
AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner) {
    if (effect) effect->setEditor(this);
}

// The default has no size to report: the pointer is cleared and the dispatcher answers 0 for
// effEditGetRect.
bool AEffEditor::getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
}

// The parent window is kept for systemWindow() even though this default reports failure, which
// makes the dispatcher answer 0 to effEditOpen.
bool AEffEditor::open(void* parentWindow) {
    parent = parentWindow;
    return false;
}

void AEffEditor::close() { parent = nullptr; }
bool AEffEditor::onKeyDown(Int32, IntPtr, float) { return false; }
bool AEffEditor::onKeyUp(Int32, IntPtr, float) { return false; }
bool AEffEditor::setKnobMode(Int32) { return false; }

// These are defaults for the record: one input, two outputs, version 1 and a fixed identifier. The
// plug-in's constructor changes them through setNumInputs, setNumOutputs and setUniqueID. No flags
// are set here; canProcessReplacing and isSynth add them.
AudioEffect::AudioEffect(HostCallback host, Int32 programs, Int32 params)
    : hostCallback(host), numPrograms(programs), numParams(params) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // fromAeffect follows this back-pointer, so the object must not move or be copied while the
    // host holds the record.
    cEffect.object = this;
    cEffect.uniqueID = fourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleEntry;
}

// The editor is owned by the effect and dies with it.
AudioEffect::~AudioEffect() { delete editor; }

// Null is returned for a null record and for one whose magic number does not match.
AudioEffect* AudioEffect::fromAeffect(AEffect* e) {
    return (e && e->magic == kEffectMagic) ? static_cast<AudioEffect*>(e->object) : nullptr;
}

void AudioEffect::setFlag(Int32 flag, bool on) {
    if (on)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* e) {
    editor = e;
    setFlag(effFlagsHasEditor, e != nullptr);
}

Int32 AudioEffect::getChunk(void** data, bool) {
    if (data) *data = nullptr;
    return 0;
}

Int32 AudioEffect::setChunk(void*, Int32, bool) { return 0; }

IntPtr AudioEffect::callHost(Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    return hostCallback ? hostCallback(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// A zero answer, which is also what callHost gives without a host, is reported as version 1.
Int32 AudioEffect::getMasterVersion() {
    Int32 version = Int32(callHost(audioMasterVersion));
    return version ? version : 1;
}

// The plug-in's own value changes first. The host is then told, with the value passed in the opt
// argument.
void AudioEffect::setParameterAutomated(Int32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

IntPtr AudioEffect::dispatcher(Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    // Out-of-range program numbers are ignored. With numPrograms 16, value 16 or -1 never reaches
    // setProgram.
    case effSetProgram:
        if (value >= 0 && value < numPrograms) setProgram(Int32(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (text) setProgramName(text);
        return 0;
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
        if (!text) return 0;
        TextAnswer answer;
        if (opcode == effGetProgramName) getProgramName(answer.scratch);
        else if (opcode == effGetParamLabel) getParameterLabel(index, answer.scratch);
        else if (opcode == effGetParamDisplay) getParameterDisplay(index, answer.scratch);
        else getParameterName(index, answer.scratch);
        answer.deliver(text, opcode);
        return 0;
    }
    // The sample rate arrives in opt, while the block size arrives in value.
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(Int32(value)); return 0;
    // A non-zero value means processing is switched on (resume); zero means it is switched off
    // (suspend).
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen: return (editor && editor->open(ptr)) ? 1 : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        if (editor) editor->idle();
        return 0;
    // This is a fixed four-character code, independent of the plug-in's unique ID.
    case effIdentify: return fourCC('N', 'v', 'E', 'f');
    // A non-zero index tells getChunk and setChunk that the chunk is a single preset rather than
    // the whole bank. setChunk is only called with a positive size.
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return (ptr && value > 0) ? setChunk(ptr, Int32(value), index != 0) : 0;
    default: return 0;
    }
}

// Only the extended opcodes are handled here. Anything else, including the core text requests,
// falls through to AudioEffect::dispatcher at the end.
IntPtr AudioEffectX::dispatcher(Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: return text ? string2parameter(index, text) : 0;
    // value and index go to getProgramNameIndexed in that order. The host's buffer is only
    // written, and 1 answered, when the override reports success.
    case effGetProgramNameIndexed: {
        TextAnswer answer;
        if (!text || !getProgramNameIndexed(Int32(value), index, answer.scratch)) return 0;
        answer.deliver(text, opcode);
        return 1;
    }
    case effGetInputProperties:
        return (ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetOutputProperties:
        return (ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr))) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString: {
        if (!text) return 0;
        TextAnswer answer;
        // The scratch text is delivered even when the getter reports failure. The default getters
        // write an empty string, so the host then receives an empty, terminated name.
        bool ok = opcode == effGetEffectName     ? getEffectName(answer.scratch)
                  : opcode == effGetVendorString ? getVendorString(answer.scratch)
                                                 : getProductString(answer.scratch);
        answer.deliver(text, opcode);
        return ok ? 1 : 0;
    }
    case effGetVendorVersion: return getVendorVersion();
    case effCanDo: return text ? canDo(text) : 0;
    case effGetTailSize: return getTailSize();
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown: return (editor && editor->onKeyDown(index, value, opt)) ? 1 : 0;
    case effEditKeyUp: return (editor && editor->onKeyUp(index, value, opt)) ? 1 : 0;
    case effSetEditKnobMode: return (editor && editor->setKnobMode(Int32(value))) ? 1 : 0;
    case effGetMidiProgramName: return ptr ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr)) : 0;
    case effGetCurrentMidiProgram:
        // Without a buffer the answer is -1, matching the default getCurrentMidiProgram.
        return ptr ? getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr)) : -1;
    case effGetMidiProgramCategory: return ptr ? getMidiProgramCategory(index, ptr) : 0;
    case effHasMidiProgramsChanged: return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName: return (ptr && getMidiKeyName(index, ptr)) ? 1 : 0;
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    // The requested total is echoed back unchanged.
    case effSetTotalSampleToProcess: return value;
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// A synth asks the host for MIDI events each time processing resumes, with the default filter 1.
void AudioEffectX::resume() {
    if (cEffect.flags & effFlagsIsSynth) wantEvents();
}

Int32 AudioEffectX::getPlugCategory() { return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : 0; }

bool AudioEffectX::wantEvents(Int32 filter) { return callHost(audioMasterWantMidi, 0, filter) != 0; }

// The host's integer answer is reinterpreted as a pointer. Without a host, callHost answers 0, so
// this is nullptr.
VstTimeInfo* AudioEffectX::getTimeInfo(Int32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

// The buffer is cleared first, so it holds an empty string when the host does not answer. The
// caller's buffer must be large enough for the host's text.
bool AudioEffectX::getHostVendorString(char* text) {
    text[0] = 0;
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    text[0] = 0;
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }
