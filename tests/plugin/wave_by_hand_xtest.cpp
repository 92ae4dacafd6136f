// The band editor on the plug-in's window, by hand: on the spectrum page a
// right click resets the breath-noise curve, then the pointer (xdotool)
// paints its upper bands down while a breathy note holds, and the noise in
// those bands falls in the output while the lower bands keep their level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/ui_wave_editor.h"
#include "engine/fft.h"
#include "engine/voice_entries.h"
#include "params/master_entries.h"
#include "score/sequencer.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/midi_events.h"

using namespace editor_by_hand;

namespace {

constexpr int kRate = 44100;
// Painted down: bands 32..47, from bandHz(32) = 3.47 kHz up.
constexpr int kFirstPainted = 32;

struct WaveByHand : EditorByHand {
    CUIWaveEditor* breath = nullptr;
    void SetUp() override {
        EditorByHand::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        synth->resume();
        // One sung vowel, "a", for the key to sing while it is held.
        CSQEventList& list = synth->getSequencer()->lists[0];
        CSQEvent* a = list.append(true, 0, 57, 100);
        list.append(false, 1920, 57, 0);
        a->phonemes[0] = 0;  // AA
        a->setLyric("a");
        ASSERT_TRUE(synth->getVSTEditor()->showPage(21));
        breath = dynamic_cast<CUIWaveEditor*>(control("WEDT", 21, 0));
        ASSERT_TRUE(breath);
        ASSERT_EQ(breath->base(), CUIWaveEditor::kBreathBase);
        ASSERT_TRUE(idleUntil([&] { return head->currentPage() == 21; }));
    }
    std::vector<float> process(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* out[2] = {left.data(), right.data()};
        synth->processReplacing(nullptr, out, frames);
        return left;
    }
    void events(const std::vector<MidiEventList::Message>& list) {
        MidiEventList events(list);
        synth->processEvents(events.get());
    }
    float band(int b) { return synth->getParameters().getVoiceValue(0, CUIWaveEditor::kBreathBase + b); }
    int x(int b) const { return int(breath->area().left + (b + 0.5f) * breath->area().bandWidth); }
    // Below the area, inside the control: level 0.
    int bottom() const { return int(breath->area().top + breath->area().height) + 3; }
};

// Mean power (dB) of the 512-point Hann-windowed spectra of the audio
// between lo and hi Hz, averaged over every half-overlapping frame.
double bandPower(const std::vector<float>& x, double lo, double hi) {
    const CFFT fft;
    float frame[CFFT::kSize], re[CFFT::kBins], im[CFFT::kBins];
    double sum = 0;
    int count = 0;
    for (size_t start = 0; start + CFFT::kSize <= x.size(); start += CFFT::kSize / 2) {
        for (int n = 0; n < CFFT::kSize; ++n)
            frame[n] = x[start + size_t(n)] * float(0.5 - 0.5 * std::cos(2 * M_PI * n / CFFT::kSize));
        fft.forward(frame, re, im);
        for (int k = 0; k < CFFT::kBins; ++k) {
            const double hz = double(k) * kRate / CFFT::kSize;
            if (hz < lo || hz >= hi) continue;
            sum += double(re[k]) * re[k] + double(im[k]) * im[k];
            ++count;
        }
    }
    return count ? 10 * std::log10(sum / count + 1e-30) : -300;
}

// LYRENA_WAVE_WAV=DIR keeps the audio for a second opinion (Praat).
void keep(const std::vector<float>& x, const char* name) {
    const char* dir = std::getenv("LYRENA_WAVE_WAV");
    if (!dir) return;
    const std::string path = std::string(dir) + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = uint32_t(x.size() * 4);
    std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16), u16(3), u16(1), u32(kRate), u32(kRate * 4), u16(4), u16(32);
    std::fwrite("data", 1, 4, f), u32(bytes), std::fwrite(x.data(), 4, x.size(), f);
    std::fclose(f);
}

TEST_F(WaveByHand, PaintingTheBreathCurveDownSilencesTheNoiseInThoseBands) {
    // Right click, "Reset": every band of the breath noise at 0 dB.
    ASSERT_TRUE(at(x(20), bottom() - 40, "click 3"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); }));
    ASSERT_TRUE(pickEntry(CUIMenuResource::kBandMenu, "Reset"));
    ASSERT_TRUE(idleUntil([&] { return !head->menuIsOpen() && band(0) == 1 && band(47) == 1; }));

    // Much breath: the part's breathiness noise through the curve. The
    // master level keeps the voice well under the output stage's soft
    // saturator, which would otherwise trade loudness between the bands.
    e->setParameter(e, kVoiceBreath, 1.0f);
    synth->getParameters().setMasterValue(kMasterLevel, 40.0f / 127);
    events({{0, {0x90, 57, 110}}});
    process(kRate / 2);  // the attack
    const std::vector<float> before = process(kRate);
    keep(before, "breath_before.wav");

    automated.clear();
    // Press on band 32 at the bottom, drag to past the last band, release.
    ASSERT_TRUE(at(x(kFirstPainted), bottom(), "mousedown 1"));
    ASSERT_TRUE(idleUntil([&] { return band(kFirstPainted) == 0; }));
    for (int b = kFirstPainted + 3; b <= 50; b += 3) ASSERT_TRUE(at(x(b), bottom(), ""));
    ASSERT_TRUE(at(breath->rect.right - 2, bottom(), "mouseup 1"));
    ASSERT_TRUE(idleUntil([&] { return band(47) == 0; }));
    for (int b = 0; b < CUIWaveEditor::kBands; ++b) EXPECT_EQ(band(b), b < kFirstPainted ? 1.0f : 0.0f) << b;
    EXPECT_TRUE(automated.empty()) << "bands are no host parameters";

    process(kRate / 4);  // the change reaches the next blocks
    const std::vector<float> after = process(kRate);
    keep(after, "breath_after.wav");
    events({{0, {0x80, 57, 0}}});

    const double highBefore = bandPower(before, 4500, 15000), highAfter = bandPower(after, 4500, 15000);
    const double lowBefore = bandPower(before, 100, 2500), lowAfter = bandPower(after, 100, 2500);
    std::printf("breath noise 4.5..15 kHz: %.1f -> %.1f dB; 0.1..2.5 kHz: %.1f -> %.1f dB\n", highBefore, highAfter,
                lowBefore, lowAfter);
    EXPECT_LT(highAfter, highBefore - 20) << "the painted bands' noise falls";
    EXPECT_NEAR(lowAfter, lowBefore, 1.5) << "the bands below keep their level";
}

}  // namespace
