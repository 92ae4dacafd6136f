// The plug-in object: one per instance, owning every subsystem of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "params/pi_base.h"
#include "platform/audio_effect.h"
#include "plugin/dlg_file.h"
#include "plugin/perf_meter.h"
#include "plugin/vst_program.h"
#include "score/plugin_requests.h"

class CMIDI;
class CUFile;
class CSequencer;
class CVSTEditor;
class CWaveIO;

enum HostKind { kHostOther = 0, kHostSteinberg = 1, kHostEmagic = 2, kHostAbleton = 3 };

struct ChoirRenderSettings {
    int voices = 8;
    float detune = 0, jitter = 0, gender = 0, pan = 0;
};

class CVSTSynth : public AudioEffectX, public CPluginRequests {
public:
    static constexpr int kRenderFrames = 16384;
    static constexpr int kResidualFrames = 512;

    explicit CVSTSynth(vst::HostCallback host);
    ~CVSTSynth() override;

    // Lifecycle.
    void open() override {}
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    float getSampleRate() override;
    void setBlockSize(vst::Int32 size) override { AudioEffect::setBlockSize(size); }

    // Programs.
    void setProgram(vst::Int32 program) override;
    // The selected part's program: a MIDI program change or another
    // selected part changes it as much as the host's own setProgram.
    vst::Int32 getProgram() override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(vst::Int32 category, vst::Int32 index, char* text) override;
    bool beginSetProgram() override;
    bool endSetProgram() override;
    vst::Int32 getMidiProgramName(vst::Int32 channel, vst::MidiProgramName* name) override;
    vst::Int32 getCurrentMidiProgram(vst::Int32 channel, vst::MidiProgramName* name) override;
    bool hasMidiProgramsChanged(vst::Int32 channel) override;
    vst::Int32 getChunk(void** data, bool isPreset) override;
    vst::Int32 setChunk(void* data, vst::Int32 size, bool isPreset) override;

    // Program operations of the editor and of program changes.
    void assignProgramWithEffect(int part, int program);
    void assignProgram(int part, int program) override { assignProgramWithEffect(part, program); }
    void copyProgram();
    void pasteProgram();
    void initProgram();
    void nextProgram(int step);
    // Applies what a bank head brought: every part's program, the selected
    // part's program, every mixer and master value.
    void applyBank();
    // A whole bank chunk: its head, the eight phoneme models when
    // modelsVersion is above 3 and withModels is set, and the score; then
    // applied. A bank damaged anywhere changes nothing and answers false.
    bool loadBank(const uint8_t* data, size_t size, int modelsVersion, bool withModels);
    // A preset chunk: the selected part's program and, when the chunk holds
    // one, its phoneme model; refused whole when any of it does not read.
    bool loadPreset(const uint8_t* data, size_t size);
    void setOutputMuted(bool on) { outputMuted = on; }

    // The wave recorder the processing path feeds with every block it outputs
    // while recording is on and not paused (the editor's; none without one).
    void setWaveRecorder(CWaveIO* recorder) { waveRecorder = recorder; }
    // Render choir to file: the loop region played once per choir voice on
    // this thread, each copy with its own pan, gender, detune and start
    // offset, mixed, normalised and written to path through recorder. The
    // processing path renders silence meanwhile. False when the file could
    // not be written or the loop is longer than kMaxChoirSeconds.
    static constexpr int kMaxChoirSeconds = 2 * 3600;
    bool renderChoirToFile(CWaveIO& recorder, const char* path);
    ChoirRenderSettings& choirSettings() { return choir; }

    // Parameters.
    void setParameter(vst::Int32 index, float value) override;
    float getParameter(vst::Int32 index) override;
    void getParameterName(vst::Int32 index, char* text) override;
    void getParameterDisplay(vst::Int32 index, char* text) override;
    bool canParameterBeAutomated(vst::Int32 index) override { return isHostParameter(index); }
    static bool isHostParameter(vst::Int32 index) { return index >= 0 && index < kHostParameters; }
    // Text answers are written into the dispatcher's scratch buffer, which
    // holds at least this much; the dispatcher cuts them to the request.
    static constexpr int kAnswerBytes = 64;

    // Processing.
    void processReplacing(float** inputs, float** outputs, vst::Int32 frames) override;
    vst::Int32 processEvents(vst::VstEvents* events) override;

    // Identity.
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst::Int32 getVendorVersion() override { return 1; }
    vst::Int32 canDo(const char* text) override;
    bool getOutputProperties(vst::Int32 index, vst::VstPinProperties* pin) override;
    // Our own host's requests (plugin/vendor_requests.h).
    vst::IntPtr vendorSpecific(vst::Int32 request, vst::IntPtr value, void* ptr, float opt) override;

    // Read access for tests, the editor and the engine's neighbours.
    int hostKind() const { return hostKindValue; }
    int hostVersion() const { return hostVersionValue; }
    bool isOutputMuted() const { return outputMuted; }
    bool isRateRefused() const { return rateRefused; }
    bool isBulkProgramLoad() const { return bulkProgramLoad; }
    CEngine& getEngine() { return engine; }
    CPIBase& getParameters() { return parameters; }
    CVSTProgram& getPrograms() { return programs; }
    CSequencer* getSequencer() { return sequencer; }
    CMIDI* getMidi() { return midi; }
    CVSTEditor* getVSTEditor();
    void markPartChanged(int part);
    CPerfMeter& getPerfMeter() { return perfMeter; }
    // The plug-in's file dialogs (one open at a time).
    CDlgFile& fileDialogs() { return dialogs; }
    int residualFrames() const { return residualCount; }

private:
    void renderFrames(int frames);
    void renderBlock(float* out);
    void applyHostTime(const vst::VstTimeInfo* t);
    void checkVoiceCount(int part);

    CEngine engine;
    CPIBase parameters;
    CVSTProgram programs;
    ChoirRenderSettings choir;
    CMIDI* midi = nullptr;
    CSequencer* sequencer = nullptr;

    bool outputMuted = true;
    bool rateRefused = false;  // the host's sample rate is outside what the engine renders
    bool inSetProgram = false;
    bool inProcess = false;
    bool choirRendering = false;  // the editor's thread runs the score: the host's transport waits
    bool bulkProgramLoad = false;
    bool partChanged[kParts] = {};
    vst::VstTimeInfo* lastTimeInfo = nullptr;
    CWaveIO* waveRecorder = nullptr;
    uint32_t choirSeed = 1;
    int hostKindValue = kHostOther;
    int hostVersionValue = 0;

    CPerfMeter perfMeter;
    CDlgFile dialogs;
    int residualCount = 0;
    float residualBuffer[kResidualFrames * 2] = {};
    float renderBuffer[kRenderFrames * 2] = {};
};
