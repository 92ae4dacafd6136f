// The transport bar and the level meters on the plug-in's window, by hand:
// real presses (xdotool) on play, stop and loop drive the sequencer, and the
// meters move while a note sounds and fall back to their lowest frame after.
#include <gtest/gtest.h>

#include <vector>

#include "gui/ui_level_meter.h"
#include "gui/ui_transport.h"
#include "score/sequencer.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/midi_events.h"

using namespace editor_by_hand;

namespace {

struct TransportByHand : EditorByHand {
    CUITransport* bar = nullptr;
    void SetUp() override {
        EditorByHand::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bar = dynamic_cast<CUITransport*>(control("TBTN", -1));
        ASSERT_TRUE(bar);
        synth->resume();
        // One sung syllable, "la", for a key to sing.
        CSQEventList& list = synth->getSequencer()->lists[0];
        CSQEvent* la = list.append(true, 0, 60, 100);
        list.append(false, 1920, 60, 0);
        la->phonemes[0] = 40;  // L
        la->phonemes[1] = 0;   // AA
        la->setLyric("la");
    }
    bool press(int button) {
        const int x = bar->rect.left + button * CUITransport::kButtonWidth + CUITransport::kButtonWidth / 2;
        const int before = head->buttonDownCount();
        return at(x, centreY(*bar), "click 1") && idleUntil([&] { return head->buttonDownCount() > before; });
    }
    void process(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* out[2] = {left.data(), right.data()};
        synth->processReplacing(nullptr, out, frames);
    }
    void events(const std::vector<MidiEventList::Message>& list) {
        MidiEventList events(list);
        synth->processEvents(events.get());
    }
};

TEST_F(TransportByHand, PlayStopAndLoopPressedOnTheBarDriveTheSequencer) {
    CSequencer* seq = synth->getSequencer();
    ASSERT_FALSE(seq->isHostSynced());
    ASSERT_FALSE(seq->isPlaying());
    const std::vector<unsigned long> stopped = picture(*bar);

    ASSERT_TRUE(press(CUITransport::kPlay));
    EXPECT_TRUE(seq->isPlaying());
    EXPECT_TRUE(idleUntil([&] { return bar->lit(CUITransport::kPlay) && picture(*bar) != stopped; }));
    EXPECT_FALSE(bar->lit(CUITransport::kStop));

    ASSERT_TRUE(press(CUITransport::kStop));
    EXPECT_FALSE(seq->isPlaying());
    EXPECT_TRUE(idleUntil([&] { return picture(*bar) == stopped; })) << "stop shows lit again, play unlit";

    const bool loop = seq->loopEnabled;
    ASSERT_TRUE(press(CUITransport::kLoop));
    EXPECT_EQ(seq->loopEnabled, !loop);
    EXPECT_EQ(bar->lit(CUITransport::kLoop), !loop);
    ASSERT_TRUE(press(CUITransport::kLoop));
    EXPECT_EQ(seq->loopEnabled, loop);

    // Winding lasts while the button is held and ends with the release,
    // also when the pointer is let go away from the bar.
    const int x = bar->rect.left + CUITransport::kForward * CUITransport::kButtonWidth + 16;
    const int downs = head->buttonDownCount();
    ASSERT_TRUE(at(x, centreY(*bar), "mousedown 1"));
    ASSERT_TRUE(idleUntil([&] { return head->buttonDownCount() > downs; }));
    EXPECT_TRUE(seq->windForward);
    ASSERT_TRUE(at(450, 300, "mouseup 1"));
    EXPECT_TRUE(idleUntil([&] { return !seq->windForward; }));
    EXPECT_FALSE(seq->windBack);
}

TEST_F(TransportByHand, MetersMoveWhileANoteSoundsAndFallBackAfter) {
    CUILMeter* meter = dynamic_cast<CUILMeter*>(control("LMTR", 0));
    ASSERT_TRUE(meter);
    ASSERT_TRUE(idleUntil([&] { return meter->shownStep() == 0; }));
    const std::vector<unsigned long> silent = picture(*meter);

    events({{0, {0x90, 60, 110}}});
    process(256 * 40);
    EXPECT_TRUE(idleUntil([&] { return meter->shownStep() > 0 && picture(*meter) != silent; }))
        << "the meter stays at " << meter->shownStep() << " while a note sounds";

    events({{0, {0x80, 60, 0}}});
    bool fell = false;
    // Release, the follower's fall: a few seconds of audio at most.
    for (int i = 0; i < 40 && !fell; ++i) {
        process(256 * 25);
        fell = idleUntil([&] { return meter->shownStep() == 0; }, 0.05);
    }
    EXPECT_TRUE(fell) << "the meter stays at " << meter->shownStep() << " after the note";
    EXPECT_TRUE(idleUntil([&] { return picture(*meter) == silent; }));
}

}  // namespace
