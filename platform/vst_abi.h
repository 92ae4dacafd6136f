// The VST 2.4 binary interface between a host and a plug-in, written from the
// published facts of the interface (opcode numbers, record layouts, flag bits).
// Layouts are the natural C layouts with 8-byte packing; static_asserts pin
// the sizes and offsets for 64-bit and 32-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

using Int32 = std::int32_t;
using IntPtr = std::intptr_t;

// Declared ahead because the callback types below take an AEffect pointer before its fields are
// laid out.
struct AEffect;

using HostCallback = IntPtr (*)(AEffect* effect, Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt);
using DispatcherProc = IntPtr (*)(AEffect* effect, Int32 opcode, Int32 index, IntPtr value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, Int32 frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, Int32 frames);
using SetParameterProc = void (*)(AEffect* effect, Int32 index, float value);
using GetParameterProc = float (*)(AEffect* effect, Int32 index);
using PluginEntry = AEffect* (*)(HostCallback host);

// Puts the first character in the top byte, so the value depends only on the characters and not on
// the machine's byte order.
constexpr Int32 fourCC(char a, char b, char c, char d) {
    return Int32((std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
                 (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d)));
}

// The value a host expects in AEffect::magic before it treats the record as a plug-in.
constexpr Int32 kEffectMagic = fourCC('V', 's', 't', 'P');

// The record a plug-in hands the host; each field's place is fixed by the interface, so none may
// be moved, added or removed, and the checks at the end pin the offsets.
struct AEffect {
    Int32 magic;
    // One entry for every host request: the opcode is an EffectOpcode, and index, value, ptr and
    // opt carry its arguments.
    DispatcherProc dispatcher;
    ProcessProc process;  // deprecated accumulating entry
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    Int32 numPrograms;
    Int32 numParams;
    Int32 numInputs;
    Int32 numOutputs;
    // A combination of EffectFlags bits.
    Int32 flags;
    IntPtr resvd1;  // belongs to the host
    IntPtr resvd2;
    Int32 initialDelay;
    Int32 realQualities;
    Int32 offQualities;
    float ioRatio;
    void* object;  // the plug-in's own object
    void* user;
    Int32 uniqueID;
    Int32 version;
    // The process call whose output overwrites the buffers instead of adding to them.
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    // Padding that keeps the record at its fixed size.
    char future[56];
};

enum EffectFlags : Int32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests from the host to the plug-in (dispatcher opcodes).
enum EffectOpcode : Int32 {
    // Numbered from 0 with no gaps: inserting or dropping an entry shifts every later opcode,
    // which the check after the list catches.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,  // 10
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,  // 20
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,  // 30
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,  // 40
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,  // 50
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,  // 60
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,  // 70
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,  // 79
};
// Pins the last opcode, so a missing or extra entry above fails to compile.
static_assert(effGetNumMidiOutputChannels == 79);

// Requests from the plug-in to the host (host callback opcodes).
enum HostOpcode : Int32 {
    // Only the opcodes in use are listed, each with its number given, so the gaps are expected.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Character counts without the terminator; textBytes adds one for it.
constexpr int kMaxProgNameLen = 24;
constexpr int kMaxParamStrLen = 8;
constexpr int kMaxVendorStrLen = 64;
constexpr int kMaxProductStrLen = 64;
constexpr int kMaxEffectNameLen = 32;
constexpr int kMaxLabelLen = 64;
constexpr int kMaxShortLabelLen = 8;

// Parameter names and display texts: the interface grants 8 characters, but
// "-100 dB" style texts lose their meaning there; hosts commonly grant 32 bytes.
constexpr int kExtendedParamStrBytes = 32;

// Bytes (terminator included) a plug-in may write for a text request; 0 for
// requests that carry no text back.
constexpr int textBytes(Int32 opcode) {
    // effGetProgramName, for example, gives kMaxProgNameLen + 1 = 25 bytes: 24 characters and the
    // terminator.
    switch (opcode) {
    case effGetParamLabel: return kMaxParamStrLen + 1;
    case effGetParamDisplay:
    // Names and display texts get the 32 extended bytes, not 8 + 1.
    case effGetParamName: return kExtendedParamStrBytes;
    case effGetProgramName:
    case effGetProgramNameIndexed: return kMaxProgNameLen + 1;
    case effGetEffectName: return kMaxEffectNameLen + 1;
    case effGetVendorString: return kMaxVendorStrLen + 1;
    case effGetProductString: return kMaxProductStrLen + 1;
    default: return 0;
    }
}

constexpr Int32 kPlugCategSynth = 2;

// Events.
enum EventType : Int32 { kVstMidiType = 1, kVstSysExType = 6 };
enum MidiEventFlags : Int32 { kVstMidiEventIsRealtime = 1 };

// The header every event begins with; type tells which record it is (kVstMidiType a VstMidiEvent,
// kVstSysExType a VstMidiSysexEvent).
struct VstEvent {
    Int32 type;
    Int32 byteSize;
    Int32 deltaFrames;
    Int32 flags;
    char data[16];
};

struct VstMidiEvent {
    Int32 type;
    Int32 byteSize;
    Int32 deltaFrames;
    Int32 flags;
    Int32 noteLength;
    Int32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent {
    Int32 type;
    Int32 byteSize;
    Int32 deltaFrames;
    Int32 flags;
    Int32 dumpBytes;
    IntPtr resvd1;
    // Points to dumpBytes bytes of system-exclusive data.
    char* sysexDump;
    IntPtr resvd2;
};

// A list of events; hosts allocate more than two entries behind the header.
struct VstEvents {
    Int32 numEvents;
    IntPtr reserved;
    // Entries are read up to numEvents, past the two declared here.
    VstEvent* events[2];
};

// Time information.
enum TimeInfoFlags : Int32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    Int32 timeSigNumerator;
    Int32 timeSigDenominator;
    Int32 smpteOffset;
    Int32 smpteFrameRate;
    Int32 samplesToNextClock;
    // Its *Valid bits say which of the fields above hold meaningful values.
    Int32 flags;
};

// The order is top, left, bottom, right, not left first.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

enum PinFlags : Int32 { kVstPinIsActive = 1, kVstPinIsStereo = 1 << 1, kVstPinUseSpeaker = 1 << 2 };

struct VstPinProperties {
    char label[kMaxLabelLen];
    Int32 flags;
    Int32 arrangementType;
    char shortLabel[kMaxShortLabelLen];
    char future[48];
};

struct MidiProgramName {
    Int32 thisProgramIndex;
    char name[kMaxLabelLen];
    char midiProgram;
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    Int32 parentCategoryIndex;
    Int32 flags;
};

// Layout checks: the same record must be seen by any VST 2.4 host.
constexpr std::size_t P = sizeof(void*);
// Offsets below are written as multiples of the pointer size P or as 64-bit and 32-bit pairs.
static_assert(P == 8 || P == 4);
// magic takes 4 bytes and is padded to pointer alignment, so dispatcher starts at 8 on 64-bit and
// 4 on 32-bit.
static_assert(offsetof(AEffect, dispatcher) == P);
static_assert(offsetof(AEffect, numPrograms) == 5 * P);
// numPrograms, numParams, numInputs and numOutputs take 16 bytes before flags.
static_assert(offsetof(AEffect, flags) == 5 * P + 16);
// flags ends at 60 on 64-bit and is padded to 64; on 32-bit it ends at 40.
static_assert(offsetof(AEffect, resvd1) == (P == 8 ? 64 : 40));
// Two IntPtr fields: 64 + 16 = 80 and 40 + 8 = 48.
static_assert(offsetof(AEffect, initialDelay) == (P == 8 ? 80 : 48));
// Three Int32 fields: 80 + 12 = 92 and 48 + 12 = 60.
static_assert(offsetof(AEffect, ioRatio) == (P == 8 ? 92 : 60));
// After the 4-byte ioRatio, 96 is already 8-aligned, as 64 is 4-aligned.
static_assert(offsetof(AEffect, object) == (P == 8 ? 96 : 64));
// object and user: 96 + 16 = 112 and 64 + 8 = 72.
static_assert(offsetof(AEffect, uniqueID) == (P == 8 ? 112 : 72));
// uniqueID and version add 8 bytes on both widths.
static_assert(offsetof(AEffect, processReplacing) == (P == 8 ? 120 : 80));
// Two process pointers: 120 + 16 = 136 and 80 + 8 = 88.
static_assert(offsetof(AEffect, future) == (P == 8 ? 136 : 88));
// future adds 56: 192 and 144.
static_assert(sizeof(AEffect) == (P == 8 ? 192 : 144));
static_assert(sizeof(VstEvent) == 32);
// Six Int32 fields take 24 bytes, and eight chars bring it to 32, the same size as VstEvent.
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
// Five Int32 fields take 20 bytes, padded to 24 on 64-bit, plus three 8-byte fields give 48; on
// 32-bit 20 + 12 = 32.
static_assert(sizeof(VstMidiSysexEvent) == (P == 8 ? 48 : 32));
// numEvents is padded to pointer size, so reserved sits at P and the array at 2P.
static_assert(offsetof(VstEvents, events) == 2 * P);
// Eight doubles take 64 bytes and six Int32 fields 24, so flags, the last one, sits at 84.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(ERect) == 8);
// 64 + 4 + 4 + 8 + 48 = 128.
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(MidiProgramName) == 80);
// 4 + 64 + four chars = 72.
static_assert(offsetof(MidiProgramName, parentCategoryIndex) == 72);

}  // namespace vst
