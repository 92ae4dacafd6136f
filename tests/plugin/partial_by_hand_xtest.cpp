// The partial editor used by hand on a real X display: on the spectrum page
// a held vowel sings, the pointer (xdotool) pulls harmonics 2..6 down to the
// bottom of the editor, and the same note, still held, sounds those
// harmonics many decibels lower while the others stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/partial_shapes.h"
#include "editors/ui_partial_editor.h"
#include "engine/voice_entries.h"
#include "files/wave_io.h"
#include "score/sequencer.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/midi_events.h"

using namespace editor_by_hand;

namespace {

constexpr int kRate = 44100, kBlock = 512, kKey = 57;  // A3, 220 Hz
constexpr double kF0 = 220.0;
constexpr int kSpectrumPage = 20;
constexpr int kMeasured = 10;  // harmonics 1..10

// The strongest level (dB) near frequency f in a Hann-windowed stretch: the
// voice's vibrato and drift move a harmonic by a few per cent.
double peakNear(const std::vector<float>& x, double f) {
    const double kPi = 3.14159265358979323846;
    double best = 0;
    for (double g = f * 0.97; g <= f * 1.03; g += 2) {
        const double w = 2 * kPi * g / kRate;
        double re = 0, im = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(x.size() - 1));
            re += hann * x[i] * std::cos(w * double(i));
            im -= hann * x[i] * std::sin(w * double(i));
        }
        best = std::max(best, std::hypot(re, im));
    }
    return 20 * std::log10(best / double(x.size()) + 1e-12);
}

struct PartialByHand : EditorByHand {
    CUIPartialEditor* editor = nullptr;

    void SetUp() override {
        EditorByHand::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        synth->resume();
        ASSERT_TRUE(synth->getVSTEditor()->showPage(kSpectrumPage));
        editor = dynamic_cast<CUIPartialEditor*>(control("PEDT", kSpectrumPage));
        ASSERT_TRUE(editor) << "no partial editor on the spectrum page";
        // One long "ah" for the key to sing.
        CSQEventList& list = synth->getSequencer()->lists[0];
        CSQEvent* ah = list.append(true, 0, kKey, 100);
        list.append(false, 96 * 64, kKey, 0);
        ah->phonemes[0] = 0;  // AA
        ah->setLyric("ah");
    }
    std::vector<float> process(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        for (int done = 0; done < frames; done += kBlock) {
            float* at[2] = {left.data() + done, right.data() + done};
            synth->processReplacing(nullptr, at, std::min(kBlock, frames - done));
        }
        return left;
    }
    std::vector<double> harmonics(const std::vector<float>& x) {
        std::vector<double> db;
        for (int k = 1; k <= kMeasured; ++k) db.push_back(peakNear(x, k * kF0));
        return db;
    }
    float band(int b) { return synth->getParameters().getVoiceValue(0, kVoicePhonemeLevels + b); }
    int x(int harmonic) const { return int(std::lround(editor->xOf(float(harmonic)))); }
};

// LYRENA_PARTIAL_WAV=DIR keeps both stretches as WAV files (before.wav,
// after.wav) for a second opinion (scripts/measure/harmonics.praat).
void keep(const std::vector<float>& x, const char* name) {
    const char* dir = std::getenv("LYRENA_PARTIAL_WAV");
    if (!dir) return;
    CWaveFile wav;
    wav.channels = 1;
    if (!wav.open((std::string(dir) + "/" + name).c_str(), kRate)) return;
    std::vector<int16_t> pcm;
    for (float s : x) pcm.push_back(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
    wav.write(pcm.data(), pcm.size());
    wav.close();
}

TEST_F(PartialByHand, PullingHarmonicsDownLowersThemInTheHeldVowel) {
    for (int b = 0; b < 6; ++b) ASSERT_GT(band(b), 0.5f) << "the start-up voice sings its low partials";
    MidiEventList on({{0, {0x90, kKey, 100}}});
    synth->processEvents(on.get());
    process(kRate);  // the attack and the vowel settle
    const std::vector<float> before = process(kRate / 2);

    // Press on harmonic 2 at the bottom of the area, drag to harmonic 6.
    const int bottom = editor->area().bottom - 1;
    std::string moves = "mousedown 1";
    for (int n : {3, 4, 5, 6})
        moves += " mousemove --window " + window + " " + std::to_string(x(n)) + " " + std::to_string(bottom);
    ASSERT_TRUE(at(x(2), bottom, moves + " mouseup 1"));
    ASSERT_TRUE(idleUntil([&] { return band(5) < 0.01f; })) << "harmonic 6's band stays at " << band(5);
    for (int b = 1; b <= 5; ++b) EXPECT_LT(band(b), 0.01f) << "band " << b;
    EXPECT_GT(band(0), 0.5f) << "harmonic 1 untouched";
    EXPECT_GT(band(6), 0.5f) << "harmonic 7 untouched";
    EXPECT_NE(std::string(editor->infoText()).find("Partial 006:"), std::string::npos) << editor->infoText();

    process(kRate / 4);  // the change reaches the voice at the next blocks
    const std::vector<float> after = process(kRate / 2);
    keep(before, "before.wav");
    keep(after, "after.wav");
    const std::vector<double> a = harmonics(before), b = harmonics(after);
    for (int k = 1; k <= kMeasured; ++k) {
        const double drop = a[size_t(k - 1)] - b[size_t(k - 1)];
        std::printf("harmonic %2d: %6.1f dB -> %6.1f dB\n", k, a[size_t(k - 1)], b[size_t(k - 1)]);
        if (k >= 2 && k <= 6)
            EXPECT_GT(drop, 30.0) << "harmonic " << k << " pulled down";
        else
            EXPECT_LT(std::fabs(drop), 3.0) << "harmonic " << k << " left as it was";
    }
    MidiEventList off({{0, {0x80, kKey, 0}}});
    synth->processEvents(off.get());
}

}  // namespace
