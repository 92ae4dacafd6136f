// The block engine: renders the eight parts of the choir into one stereo
// output in fixed blocks of 256 frames. Everything it touches while
// rendering is allocated at construction; the control and render steps
// never allocate, lock, do I/O or throw.
//
// Values flow in through plain fields, written between blocks on the audio
// thread (or as whole floats/ints from the editor thread):
//  - per part (`part[p]`): target/current parameter blocks (512 floats in
//    engine units), mixer strip (levelTarget, panTarget, reverbSendTarget,
//    chorusSend, outputBus, voiceCount, mute, solo), eqUpdate[3] band
//    rebuild requests, harmonicPower/noisePower exponents, bandLevel[96],
//    busy, the source spectrum, and from the sequencer the effective
//    gender/balance/breathAmount, formantScale, lane[5], pitchCurve;
//  - master: globalGainTarget, masterPanTarget, masterReverbTarget and the
//    reverb settings (`reverb`, then requestReverbRebuild());
//  - voice slots: allocate() after a voice count changes; note starts,
//    fade-outs and the phoneme targets through the functions below.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/engine_part.h"
#include "engine/fft.h"
#include "engine/harmonic_levels.h"
#include "engine/gen/tl_lfo_waves.h"
#include "engine/gen/tl_parameter.h"
#include "engine/gen/tl_shapes.h"
#include "engine/noise_synth.h"
#include "engine/spectral_model.h"
#include "engine/synth_engine.h"
#include "engine/voice_slot.h"

// Sample rates the engine renders at: below 8 kHz the upper vowel formants
// (3.5 kHz and above) no longer fit under the Nyquist frequency, and no host
// runs faster than 384 kHz. The plug-in refuses other rates.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 384000;
// Tempos the tempo-synced effects and the sequencer follow (beats per
// minute); a positive tempo outside is taken as the nearest end.
constexpr float kMinTempo = 1;
constexpr float kMaxTempo = 1000;
constexpr int kEngineParts = 8;
constexpr int kEngineParams = kPartParams;
constexpr int kVoiceSlots = 8;
constexpr int kRenderListCapacity = 2048;
constexpr int kPartialBands = 80;

class CEngine {
public:
    // The output rate the tables are built for; the plug-in gives the one
    // its host set (44.1 kHz until a host sets one).
    explicit CEngine(int sampleRate = 44100);
    ~CEngine() = default;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // Engine data back to the start: voice count 1 per part, all slots free,
    // parameter blocks zero, buffers and filters cleared.
    void init();
    // The output rate and with it the block time; regenerates the
    // rate-dependent tables. Rates that are not positive change nothing.
    void setSampleRate(int rate);
    int sampleRate() const { return outputRate; }
    // Length of an engine block in milliseconds at the output rate.
    float blockMilliseconds() const { return blockMs; }

    // One engine block: the control step, then 256 interleaved stereo frames.
    void renderBlock(float* out) {
        controlStep();
        render(out);
    }
    void controlStep();
    void render(float* out);
    // Advances time without sound (muted output).
    void skipBlocks(int n) { blockCounter += uint32_t(n); }
    uint32_t blocks() const { return blockCounter; }

    // Clears a part's filters, effects and voice records (-1: all parts);
    // the next control step jumps every smoothed value to its target.
    void resetPart(int p);

    // ---- voice slots ----
    // Rebuilds the slot table from the parts' requested voice counts.
    void allocate();
    bool isSilenced(int p) const;
    // Starts a note on a slot: note number, velocity 0..127, pitch value of
    // the note (1/192 per semitone, 0 at A4), legato flag (a legato start on
    // a slot that has sounded glides there over the part's glide time). Fails
    // (false) for a free slot or a silenced part.
    bool noteStart(int slot, int note, int velocity, float notePitch, bool legato = false);
    // Ramps a slot's sound to 0 over about 80 ms (a note cut off).
    void fadeOut(int slot);
    // The effective settings of a part's note (note values: gender offset,
    // balance offset, brightness) as playback refreshes them before each
    // formant target.
    void setNoteSettings(int p, float noteGender, float noteBalance, float noteBrightness);

    // ---- phoneme targets of a part, for the slot that sings its note ----
    // The slot of the part's latest note start while the part still owns
    // it, else the part's first slot; -1 when the part owns none. With one
    // voice per part that is the slot numbered like the part.
    int targetSlot(int p) const;
    void setFormantTarget(int p, const CXFormantTarget& t);
    void setSpectralTarget(int p, const float* levels48, int flag);
    // Mode 0 voicing (level, ramp time); 1 noise, 2 noise with a click
    // (level, attack, decay, sustain), times in seconds.
    void setSourceEnvelope(int p, int mode, float v0, float v1, float v2 = 0, float v3 = 0);

    // Meter: a part's level as the last block left it, the larger of its
    // recent peak and its follower; 0 for a part outside 0..7. Any thread may
    // read it; reading changes nothing the render uses.
    float meterLevel(int p) const;
    void requestReverbRebuild() { reverbRebuild = 1; }
    // Samples per sync tick and the LFO increment per tick of the tempo-synced
    // effects; the MIDI layer may also write `effectClock` directly. A tempo
    // that is not positive and finite changes nothing; others are held to
    // kMinTempo..kMaxTempo.
    void setTempo(float bpm);

    // Engine-unit values of a new program for a part: lets tools and tests
    // drive the engine before the parameter interface delivers a program.
    void loadNeutralVoice(int p);
    void loadNeutralMaster();

    // ---- data ----
    CXPart part[kEngineParts];
    CXVoiceSlot slot[kVoiceSlots];
    int voiceCount = 0;  // slots 0 .. voiceCount-1 are in use

    float globalGainTarget = 0, globalGain = 0;
    float masterPanTarget = 0.5f, masterPan = 0.5f;
    float masterReverbTarget = 0, masterReverb = 0;
    CXReverbSettings reverb;
    int reverbRebuild = 0;
    float masterSmoothing = 1;  // 1 after init or a full reset: master values jump

    // Generated tables and transforms, shared by all parts.
    CTLParameter curves;
    CTLLFOWaves waves;
    CTLShapes shapes;
    CFFT fft;
    int bandOfHarmonic[kHarmonics + 1];
    float defaultBandWeight[kPartialBands];

    // The render list: groups of four partial records, each group of one part.
    CXPartial* listRecord[kRenderListCapacity];
    int listSlot[kRenderListCapacity];
    int listPart[kRenderListCapacity];
    int listCount = 0;
    CXPartial silentPartial;
    int partSings[kEngineParts] = {};  // harmonics sung this block, rendered or not

    // SSE renderer (default) or the scalar reference.
    bool useSSE = true;
    bool useAVX = partialRendererHasAVX();  // with useSSE: the AVX renderer where the CPU has it
    bool useAVX512 = partialRendererHasAVX512();  // with useAVX: eight groups at once where the CPU has it
    // Harmonics too quiet to reach the output's resolution are not rendered
    // (false: every sung harmonic is, the reference).
    bool skipInaudible = true;
    // With useAVX512: a part's harmonics are summed in mono and panned in
    // the mixer (false: in stereo as by the other renderers).
    bool monoPartials = true;
    bool rendersMono() const { return monoPartials && useAVX512 && useAVX && useSSE; }
    // With useSSE: lanes of the Spectral model's harmonic loop (4, 8 or 16),
    // the widest the CPU runs.
    int harmonicWidth = harmonicLevelsHasAVX512() ? 16 : harmonicLevelsHasAVX2() ? 8 : 4;

    CXSpectralModel spectral;
    CXNoiseSynth noise;
    CXMasterEffects masterEffects;
    CXEffectClock effectClock;
    float effectTempo = 120;  // beats per minute of effectClock
    // The Time model of each part and the slot it sings this block (-1:
    // none). A part has one oscillator and one set of resonators, so of its
    // voice slots only the newest note's is rendered through them.
    CXSynthEngine synth[kEngineParts];
    int timeSlot[kEngineParts] = {-1, -1, -1, -1, -1, -1, -1, -1};

    // Master and send buses of the block, interleaved stereo.
    alignas(16) float masterBus[2 * kEngineBlock];
    alignas(16) float reverbBus[2 * kEngineBlock];
    alignas(16) float chorusBus[2 * kEngineBlock];

    // A fresh uniform random number in [0, 1) (spectral target, humanize).
    float random01();

    // Whether a slot is rendered this block.
    bool slotRenders(int s) const;
    // Clears a part's buffers once per block.
    void clearPartBuffers(int p);

private:
    void smoothParameters();
    void updateEqualiser(int p);
    void advanceModulators(int s);
    // The Spectral model's harmonics of slot s (part p) onto the render
    // list, padded to whole groups of four.
    void appendPartials(int p, int s);
    // The partial gain under which a harmonic of part p cannot change the
    // output by half a step of 24 bits; 0 when every harmonic must sound.
    float inaudibleGain(int p) const;
    void renderList();
    // Up to `size` records of the part of list entry i (from i, before n),
    // the rest of `size` filled with the silent record; returns how many
    // are the part's.
    int partRecords(int i, int n, CXPartial** records, int size);
    // Whether the render list's `groups` groups from entry i are all of part p.
    bool groupsOfPart(int i, int groups, int p) const;

    void setRate(int rate);

    int outputRate = 44100;
    float blockMs = kEngineBlock * 1000.0f / 44100;
    uint32_t blockCounter = 0;
    // Each part's meter level, written once per block by the render.
    std::atomic<float> meter[kEngineParts] = {};
    uint32_t noteCounter = 0;  // note starts so far (wraps): which slot is newest
    uint32_t randomState = 22222;
};
