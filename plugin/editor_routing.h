// The editor's switchboard: every control names its value by group and
// address, and this routes a normalized value to the voice, the mixer, the
// master section, the sequencer's transport and settings, the MIDI input,
// the wave recorder and the system commands; it answers the values back
// and their display texts.
//
// Part-scoped groups (voice and mixer) carry the part in the address:
// address = entry + part x 1024. Where a value is a count or a list item,
// b = x x 127 + 0.1 truncated, and it reads back as b / 127 + 0.000001 so
// that the control's own truncation finds b again.
//
// Runs on the user-interface thread; it changes the parameters, mixer,
// sequencer and MIDI state directly, as the controls always have.
#pragma once

#include <cstddef>
#include <string>

#include "files/wave_io.h"

class CEditorActions;
class CVSTSynth;

enum EditorGroup : int {
    kEditorVoice = 0,
    kEditorMixer = 1,
    kEditorMaster = 2,
    kEditorPhonemeDetail = 3,
    kEditorSystem = 9,
    kEditorTempo = 13,
    kEditorKeyDisplay = 24,
    kEditorLoop = 29,
    kEditorStop = 32,
    kEditorPlay = 33,
    kEditorWindForward = 34,
    kEditorWindBack = 35,
    kEditorRewind = 36,
    kEditorToEnd = 37,
    kEditorShuffle = 38,
    kEditorExtSync = 42,
    kEditorSustainMode = 43,
    kEditorTransportMode = 44,
    kEditorNumerator = 45,
    kEditorDenominator = 46,
    kEditorNoteValue = 47,
    kEditorStopIfPlaying = 48,
    kEditorLoopToggle = 49,
    kEditorKeyboard = 50,
    kEditorRegistry = 53,
    kEditorRecorder = 54,
    kEditorPhonemeEditor = 55,
};

// Kinds of the wave recorder's group.
enum RecorderKind : int {
    kRecorderChoose = 0,  // choose file; its text is the recorded time
    kRecorderRecord = 1,
    kRecorderStop = 2,
    kRecorderPause = 3,
    kRecorderWithPlayback = 5,
    kRecorderChoir = 10,
};

// Kinds of the on-screen keyboard's group.
enum KeyboardKind : int { kKeyboardOff = 0, kKeyboardOn = 1, kKeyboardAllOff = 3 };

class CEditorRouting {
public:
    static constexpr int kPartStride = 1024;
    static constexpr float kMinTempo = 40, kTempoSpan = 260;
    // The automation lane the score editor shows at first: the phonemes.
    static constexpr int kDefaultLane = 9;

    // The plug-in's MIDI input and sequencer are looked up at each call:
    // the editor that owns this is built before them.
    explicit CEditorRouting(CVSTSynth& synth, CEditorActions* actions = nullptr);
    // A recording still running ends with what the ring holds.
    ~CEditorRouting();
    CEditorRouting(const CEditorRouting&) = delete;
    CEditorRouting& operator=(const CEditorRouting&) = delete;

    void setActions(CEditorActions* a) { actions = a; }

    void set(int group, int address, float x);
    float get(int group, int address);
    // Writes a NUL-terminated text of at most size - 1 characters; "" where
    // a value has no text.
    void text(int group, int address, char* out, size_t size);

    // The recorder the editor's idle step drains. The owner hands it to the
    // plug-in (CVSTSynth::setWaveRecorder) for the processing path to feed,
    // and takes it back before the routing goes.
    CWaveIO& recorder() { return wave; }
    // The idle step's share: what the processing path recorded goes to the
    // file. A write the disk refuses ends the recording, keeping what was
    // written, and says so in the wait box. A recording with playback is
    // stopped once the loop has played.
    void recorderIdle();

    // Editor state kept here for the score and phoneme editors.
    int automationLane() const { return lane; }
    // The channel a MIDI file is imported from: 0 automatic, 1..16.
    int midiFileChannel() const { return midiChannelMode; }
    const std::string& projectPath() const { return lastProjectPath; }

private:
    void setSystem(int command, float x);
    float getSystem(int command);
    void systemText(int command, char* out, size_t size);
    void setRecorder(int kind);
    // The wait box says why the recorder could not start (stopped false)
    // or why a recording ended early; chosen is the file asked for when it
    // is not the recorder's own.
    void recorderFailed(bool stopped, const char* chosen = nullptr);
    void setVoice(int part, int entry, float x);
    void setMixer(int part, int entry, float x);

    // partChanged of the selected part, a refresh and a host display update.
    void updateHost();
    void refresh();
    void reprogram();  // setProgram of the selected part's own program
    bool choose(int dialog, const char* suggestion, std::string& path);
    void importMidiFile();
    void loadPhonemeFile(int part);
    void loadTuningFile();
    int sampleRate() const;

    CVSTSynth& synth;
    CEditorActions* actions;
    CWaveIO wave;
    bool withPlayback = false;  // the recording ends with the loop's playing
    int lane = kDefaultLane;
    int midiChannelMode = 0;
    std::string lastProjectPath;
};
