// The editor's timing figures, measured from outside as a host sees them:
// the plug-in's editor opens in a window of ours on the X display, and the
// screen is read back through our own connection after each idle call.
//
//   knob:  the host sets a knob's parameter; idle calls follow every
//          millisecond until the knob's rectangle on the screen changed.
//          Reported: set -> end of the idle call that showed it (the wait for
//          the 50 ms tick included), and that idle call alone (the redraw).
//   page:  a real click on a page tab (xdotool); reported: the idle call in
//          which the registry took the click, drew the page and presented it
//          (the window's event pump syncs with the server at its end).
//   idle:  processor time of this thread over SECONDS with an idle call
//          every 20 ms and nothing changing.
//
//   editor_figures [CHANGES] [SWITCHES] [SECONDS]   (defaults 60, 25, 12)
// Run on an X display with xdotool installed (scripts/measure/editor_figures.sh).
#include "tests/support/editor_window_figures.h"

using namespace figures;

int main(int argc, char** argv) {
    const int changes = count(argc > 1 ? argv[1] : nullptr, 60);
    const int switches = count(argc > 2 ? argv[2] : nullptr, 25);
    const int seconds = count(argc > 3 ? argv[3] : nullptr, 12);
    Figures f;
    if (!f.open()) {
        std::fprintf(stderr, "editor_figures: no X display or the editor did not open\n");
        return 1;
    }

    // ---- One knob after a change by the host.
    CUIObject* knob = f.firstOf("SKNB", 0);
    if (!knob) return 1;
    std::vector<double> shown, redraw;
    int missed = 0;
    // The first change must show too.
    f.e->setParameter(f.e, knob->index, 0.25f);
    f.settle(100);
    for (int i = 0; i < changes; ++i) {
        const std::vector<unsigned long> before = f.picture(knob->rect);
        const Clock::time_point set = Clock::now();
        f.e->setParameter(f.e, knob->index, i % 2 ? 0.25f : 0.75f);
        bool seen = false;
        while (!seen && Clock::now() - set < std::chrono::milliseconds(500)) {
            const Clock::time_point from = Clock::now();
            f.idle();
            const Clock::time_point to = Clock::now();
            if (f.picture(knob->rect) != before) {
                shown.push_back(ms(to - set));
                redraw.push_back(ms(to - from));
                seen = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        missed += !seen;
        // The next change at another point of the tick's 50 ms period.
        f.settle(60 + i * 17 % 50);
    }
    report("knob: host's setParameter -> shown on the screen", shown);
    report("knob: the idle call that redrew and presented it", redraw);
    if (missed) std::printf("knob: %d changes never showed\n", missed);

    // ---- Page switches by a click on the tabs.
    std::vector<double> switched;
    const std::string id = std::to_string(f.window);
    missed = 0;
    for (int i = 0; i < switches; ++i) {
        const int page = (i + 1) % 5;
        CUIObject* probe = f.controlOfPage(page);
        const std::vector<unsigned long> before = probe ? f.picture(probe->rect) : std::vector<unsigned long>();
        const std::string click = "xdotool mousemove --window " + id + " 18 " + std::to_string(116 + 75 * page + 30) +
                                  " click 1";
        if (std::system(click.c_str()) != 0) {
            std::fprintf(stderr, "editor_figures: xdotool failed\n");
            return 1;
        }
        XSync(f.display, False);
        const Clock::time_point start = Clock::now();
        bool taken = false;
        while (!taken && Clock::now() - start < std::chrono::seconds(2)) {
            const Clock::time_point from = Clock::now();
            f.idle();
            const Clock::time_point to = Clock::now();
            if (f.head->currentPage() == page) {
                taken = true;
                if (probe && f.picture(probe->rect) != before) switched.push_back(ms(to - from));
                else ++missed;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!taken) ++missed;
        f.settle(80);
    }
    report("page: the idle call that took the tab click, drew the page and presented it", switched);
    if (missed) std::printf("page: %d switches not taken or not shown\n", missed);

    // ---- Idle cost with nothing changing.
    f.settle(200);
    const IdleCost cost = idleCost(f, seconds);
    const double wall = cost.wall, cpu = cost.cpu;
    const int calls = cost.calls;
    std::printf("idle: %.1f ms of processor time in %.1f s, %d idle calls every 20 ms (%.3f %% of a core)\n",
                cpu * 1e3, wall, calls, 100 * cpu / wall);
    return 0;
}
