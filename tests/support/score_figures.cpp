// The score editor's figures, measured from outside as a host sees them.
//
//   key:    lyric typing on a note of the score; a real key press (xdotool)
//           and idle calls every millisecond until the note's lyric label on
//           the screen changed. Reported: from the end of the xdotool call
//           to the end of the idle call that showed it (the wait for the
//           50 ms tick included), and that idle call alone.
//   follow: the song playing (an audio thread calls processReplacing at the
//           pace of real time, 256 frames a block) while the editor shows
//           the score on page 0 and follows the song position; processor
//           time of this (the user-interface) thread over SECONDS with an
//           idle call every 20 ms, as a share of one core.
//
//   score_figures [KEYS] [SECONDS]   (defaults 20, 12)
// Run on an X display with xdotool installed, with LYRENA_HOME at an
// installation folder holding the default project (scripts/measure/score_figures.sh).
#include <atomic>

#include "editors/ui_score.h"
#include "score/sequencer.h"
#include "tests/support/editor_window_figures.h"

using namespace figures;

int main(int argc, char** argv) {
    const int keys = count(argc > 1 ? argv[1] : nullptr, 20);
    const int seconds = count(argc > 2 ? argv[2] : nullptr, 12);
    Figures f;
    if (!f.open()) {
        std::fprintf(stderr, "score_figures: no X display or the editor did not open\n");
        return 1;
    }
    auto* score = dynamic_cast<CUIScore*>(f.firstOf("SCOR", 0));
    CSequencer* seq = f.synth->getSequencer();
    if (!score || !seq) {
        std::fprintf(stderr, "score_figures: no score editor\n");
        return 1;
    }
    CSQEvent* first = nullptr;
    for (CSQEvent* e = seq->lists[0].head(); e && !first; e = e->next)
        if (!e->isEnd() && e->end() < score->state().view.windowEnd()) first = e;
    if (!first) {
        std::fprintf(stderr, "score_figures: part 1 has no note in the window (is the default project there?)\n");
        return 1;
    }

    // ---- Lyric typing: a click on the label starts it, every key redraws.
    const std::string id = std::to_string(f.window);
    auto xdotool = [&](const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; };
    const CUIRectangle label = first->isValid() ? score->lyricLabelRect(*first) : CUIRectangle{};
    if (label.empty() ||
        !xdotool("mousemove --window " + id + " " + std::to_string((label.left + label.right) / 2) + " " +
                 std::to_string((label.top + label.bottom) / 2) + " click 1")) {
        std::fprintf(stderr, "score_figures: no lyric label to click\n");
        return 1;
    }
    f.settle(200);
    if (!score->typer().active()) {
        std::fprintf(stderr, "score_figures: the click did not start typing\n");
        return 1;
    }
    // The label grows with the text: the strip to its right is watched too.
    const CUIRectangle watched = {label.left, label.top, label.right + 120, label.bottom};
    std::vector<double> shown, redraw;
    int missed = 0;
    for (int i = 0; i < keys; ++i) {
        const std::vector<unsigned long> before = f.picture(watched);
        // Letters while the label has room, then Backspace, alternating.
        const bool erase = i % 8 >= 4;
        if (!xdotool(std::string("key ") + (erase ? "BackSpace" : "o"))) return 1;
        XSync(f.display, False);
        const Clock::time_point pressed = Clock::now();
        bool seen = false;
        while (!seen && Clock::now() - pressed < std::chrono::milliseconds(500)) {
            const Clock::time_point from = Clock::now();
            f.idle();
            const Clock::time_point to = Clock::now();
            if (f.picture(watched) != before) {
                shown.push_back(ms(to - pressed));
                redraw.push_back(ms(to - from));
                seen = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        missed += !seen;
        f.settle(60 + i * 17 % 50);
    }
    xdotool("key Escape");
    f.settle(100);
    report("key: key press -> the lyric redrawn on the screen", shown);
    report("key: the idle call that redrew and presented it", redraw);
    if (missed) std::printf("key: %d keys never showed\n", missed);

    // ---- Following the song while it plays.
    std::atomic<bool> running{true};
    f.synth->setSampleRate(44100);
    f.synth->setBlockSize(256);
    f.e->dispatcher(f.e, effMainsChanged, 0, 1, nullptr, 0);
    seq->start(0);
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outs[2] = {left.data(), right.data()};
        const auto block = std::chrono::microseconds(256 * 1000000 / 44100);
        Clock::time_point next = Clock::now();
        while (running.load()) {
            f.e->processReplacing(f.e, nullptr, outs, 256);
            next += block;
            std::this_thread::sleep_until(next);
        }
    });
    f.settle(300);
    const float startTicks = seq->playTicks();
    const float windowAtStart = score->state().view.windowStart;
    const IdleCost cost = idleCost(f, seconds);
    const double wall = cost.wall, cpu = cost.cpu;
    const int calls = cost.calls;
    running.store(false);
    audio.join();
    std::printf("follow: %.1f ms of processor time in %.1f s, %d idle calls every 20 ms (%.3f %% of a core); "
                "the song moved %.0f ticks, the window %.0f ticks\n",
                cpu * 1e3, wall, calls, 100 * cpu / wall, seq->playTicks() - startTicks,
                score->state().view.windowStart - windowAtStart);
    return 0;
}
