// The formant filter page by hand: with AA selected and held on a key, the
// link mode is chosen from the link label's menu and F1 of the first half
// is dragged to the right with the pointer (xdotool). Both halves' F1 move
// in the model and the held vowel's F1, read from its harmonics, follows
// while the key stays down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/ui_flt_editor.h"
#include "score/sequencer.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/harmonic_envelope.h"
#include "tests/support/midi_events.h"
#include "voice/phoneme.h"

using namespace editor_by_hand;

namespace {

constexpr int kRate = 44100, kBlock = 512;
constexpr int kAuditionKey = 24;         // sings phoneme 0, AA
constexpr double kAuditionF0 = 65.406;   // the audition's pitch, C2

struct FltByHand : EditorByHand {
    CUIFltEditor* first = nullptr;
    CUIFltEditor* second = nullptr;
    std::vector<float> sound;

    void SetUp() override {
        EditorByHand::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        model().selectSlot(0);
        ASSERT_TRUE(synth->getVSTEditor()->showPage(10));
        first = dynamic_cast<CUIFltEditor*>(control("FEDI", 10, 0));
        second = dynamic_cast<CUIFltEditor*>(control("FEDI", 10, 1));
        ASSERT_TRUE(first && second);
        ASSERT_EQ(first->half(), 0);
        ASSERT_EQ(second->half(), 1);
        ASSERT_TRUE(idleUntil([&] { return first->visible() && second->visible(); }));
        synth->resume();
    }
    CPhoneme& model() { return synth->getParameters().phonemes[0]; }
    float f1(int slot) {
        float hz, level, width;
        model().formant(slot, 0, hz, level, width);
        return hz;
    }
    void process(double seconds) {
        std::vector<float> left(kBlock), right(kBlock);
        float* out[2] = {left.data(), right.data()};
        for (int done = 0; done < int(seconds * kRate); done += kBlock) {
            synth->processReplacing(nullptr, out, kBlock);
            sound.insert(sound.end(), left.begin(), left.end());
        }
    }
    // F1 of the last `seconds` of the sound.
    double measuredF1(double seconds) { return envelope::lastF1(sound, kRate, seconds, kAuditionF0); }
    void events(const std::vector<MidiEventList::Message>& list) {
        MidiEventList e(list);
        synth->processEvents(e.get());
    }
};

TEST_F(FltByHand, DraggingF1OfTheHeldVowelMovesItInTheSound) {
    const float startA = f1(0), startB = f1(1);
    ASSERT_GT(startA, 500);
    synth->getSequencer()->phonemeAudition = true;
    events({{0, {0x90, kAuditionKey, 100}}});
    process(0.7);
    const double before = measuredF1(0.3);
    EXPECT_NEAR(before, startA, 0.1 * startA) << "the held AA sings its F1";

    // The link label opens the link menu; "link diphone" moves both halves.
    const CUIRectangle label = first->linkLabel();
    ASSERT_TRUE(at(label.left + 20, (label.top + label.bottom) / 2, "click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); }));
    ASSERT_TRUE(pickEntry(CUIMenuResource::kFilterLinkMenu, "link diphone"));
    ASSERT_TRUE(idleUntil([&] { return first->linkMode() == CUIFltEditor::kLinkDiphone; }));

    // Band 0's handle, dragged 40 pixels right in a few steps.
    const CUIRectangle a = first->area();
    const int x0 = int(std::lround(first->xOf(startA))), y0 = (a.top + a.bottom) / 2, dx = 40;
    std::string moves = "mousedown 1";
    for (int i = 1; i <= 4; ++i)
        moves += " mousemove --window " + window + " " + std::to_string(x0 + dx * i / 4) + " " + std::to_string(y0);
    ASSERT_TRUE(at(x0, y0, moves + " mouseup 1"));
    const float factor = std::pow(160.0f, float(dx) / float(a.right - a.left));
    ASSERT_TRUE(idleUntil([&] { return std::fabs(f1(0) - startA * factor) < 0.01f * startA; }))
        << f1(0) << " for " << startA * factor;
    EXPECT_NEAR(f1(1), startB * factor, 0.01f * startB) << "link diphone: the second half too";

    // The key is still down: the vowel glides to the new F1.
    process(0.4);
    const double after = measuredF1(0.3);
    EXPECT_NEAR(after, f1(0), 0.1 * f1(0));
    EXPECT_GT(after - before, 0.6 * (f1(0) - startA));
    std::printf("F1 set %.0f -> %.0f Hz, sung %.0f -> %.0f Hz\n", double(startA), double(f1(0)), before, after);
    // LYRENA_FLT_WAV=FILE keeps the sound (32-bit float mono, 44.1 kHz) for
    // a second opinion.
    if (const char* path = std::getenv("LYRENA_FLT_WAV"))
        if (std::FILE* f = std::fopen(path, "wb")) {
            std::fwrite(sound.data(), sizeof(float), sound.size(), f);
            std::fclose(f);
        }
    events({{0, {0x80, kAuditionKey, 0}}});
}

}  // namespace
