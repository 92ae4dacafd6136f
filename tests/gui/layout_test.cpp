// The layout built into the plug-in: every line makes its control, the
// controls sit inside the window and their panels without covering each
// other, and every value a musician can change has a control.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/ui_factory.h"
#include "gui/ui_head.h"
#include "gui/ui_object.h"
#include "params/descriptors.h"
#include "platform/resources.h"

namespace {

// Each test gets its own fixture: the built-in layout text is split into lines, and the same text
// is loaded through the head. The controls are then collected in list order, by following next
// from head(). The tests compare the two views against each other.
struct Layout : ::testing::Test {
    CUIHead head{nullptr, nullptr};
    std::vector<CUIObject*> controls;
    // Each entry keeps its trailing line feed, so the size checked below counts it.
    std::vector<std::string> lines;

    void SetUp() override {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        // If the layout resource cannot be found, every test in this fixture fails here, before
        // any line is read.
        ASSERT_TRUE(findResource(ResourceType::kText, kLayoutResource, &data, &size));
        const std::string text(reinterpret_cast<const char*>(data), size);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            // The split requires every line to end in a line feed. Text after the last feed would
            // fail here instead of being lost without notice.
            ASSERT_NE(end, std::string::npos) << "the last line ends in a line feed";
            lines.push_back(text.substr(at, end - at + 1));
            at = end + 1;
        }
        // The controls can only be collected after load() succeeds, because head() and next give
        // the order that the controls test compares with the lines.
        ASSERT_TRUE(head.load());
        for (CUIObject* c = head.head(); c; c = c->next) controls.push_back(c);
    }

    // Backgrounds, panels and dialog boxes are meant to hold other controls. The overlap test
    // exempts these five codes from its check.
    static bool isFrame(const CUIObject* c) {
        for (const char* code : {"BKGD", "RECT", "DLOG", "ABOX", "WBOX"})
            if (!std::strcmp(c->typeCode(), code)) return true;
        return false;
    }
    // Whether two controls can show at the same time.
    static bool together(const CUIObject* a, const CUIObject* b) {
        // A control inside a dialog (dialog > 0) only shows with controls of that same dialog.
        // Main-window controls show together when their pages match, and page -1 shows with every
        // page. For example, pages 2 and -1 are together, but pages 2 and 3 are not.
        if (a->dialog > 0 || b->dialog > 0) return a->dialog == b->dialog;
        return a->page == b->page || a->page == -1 || b->page == -1;
    }
    // The edges are compared inclusively, so a rectangle equal to its container still counts as
    // inside it.
    static bool inside(const CUIRectangle& in, const CUIRectangle& out) {
        return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
    }
    // Builds the label used in failure messages, so a failing control can be found by its type,
    // binding, position, page and dialog.
    static std::string name(const CUIObject* c) {
        return std::string(c->typeCode()) + " " + std::to_string(c->space) + "/" + std::to_string(c->index) + " at " +
               std::to_string(c->rect.left) + "," + std::to_string(c->rect.top) + " page " + std::to_string(c->page) +
               " dialog " + std::to_string(c->dialog);
    }
};

TEST_F(Layout, EveryLineReadsCompletelyIntoOneControl) {
    // Equal counts mean load() turned each line into exactly one control.
    EXPECT_EQ(controls.size(), lines.size());
    for (const std::string& line : lines) {
        CUIObject* c = createControl(line.c_str());
        ASSERT_NE(c, nullptr) << line;
        const bool labelled = line.find("L$$") == std::string::npos;
        // Parsing starts after the four-character type code. A line that contains "L$$" is
        // expected to yield one field fewer (12 instead of 13).
        EXPECT_EQ(readLayoutLine(*c, line.c_str() + 4), labelled ? 13 : 12) << line;
        EXPECT_LE(line.size(), 4u + 255u) << line;
        EXPECT_EQ(c->extra, 0) << line;
        // createControl hands back an object this test owns, so the test deletes it.
        delete c;
    }
}

TEST_F(Layout, PagesDialogsAndPanelsAreThere) {
    std::set<int> pages, dialogs;
    std::set<std::string> titles;
    for (const CUIObject* c : controls) {
        // Only main-window controls contribute pages, so pages used inside dialogs do not count
        // here.
        if (c->dialog == 0) pages.insert(c->page);
        if (!std::strcmp(c->typeCode(), "DLOG") || !std::strcmp(c->typeCode(), "ABOX") ||
            !std::strcmp(c->typeCode(), "WBOX"))
            dialogs.insert(c->dialog);
        if (!std::strcmp(c->typeCode(), "RECT") || !std::strcmp(c->typeCode(), "DLOG")) titles.insert(c->label);
    }
    EXPECT_EQ(pages, (std::set<int>{-1, 0, 1, 2, 3, 4, 10, 20, 21}));
    EXPECT_EQ(dialogs, (std::set<int>{1, 3, 99, 500, 501}));
    for (const char* t : {"DISTORTION", "ECHO/DELAY", "CHORUS", "REVERB", "Choir settings", "MIDI import", "Master",
                          "Initial", "Final", "Partials", "Breath noise", "Glottal filter", "PROPERTIES"})
        EXPECT_TRUE(titles.count(t)) << t;
    // Checked before front(), because front() on an empty vector would be undefined.
    ASSERT_FALSE(controls.empty());
    EXPECT_STREQ(controls.front()->typeCode(), "BKGD");
}

TEST_F(Layout, ControlsLieInsideTheWindowAndTheirPanels) {
    // The window is 900 by 600. Every control, including the background, must fit inside it.
    const CUIRectangle window{0, 0, 900, 600};
    for (const CUIObject* c : controls) {
        EXPECT_FALSE(c->rect.empty()) << name(c);
        EXPECT_TRUE(inside(c->rect, window)) << name(c);
        if (!std::strcmp(c->typeCode(), "BKGD")) continue;
        // Beside the page tabs, the part tabs and under the title bar,
        // except what the title bar itself holds.
        if (c->dialog == 0) {
            EXPECT_GE(c->rect.left, 36) << name(c);
            EXPECT_LE(c->rect.right, 868) << name(c);
        }
        for (const CUIObject* p : controls) {
            // A possible panel must show together with the control and belong to the same dialog.
            // It must also lie on a lower layer and touch the control; only then does the control
            // have to fit inside it.
            if (p == c || !together(c, p) || c->dialog != p->dialog) continue;
            const bool panel = !std::strcmp(p->typeCode(), "RECT") || !std::strcmp(p->typeCode(), "DLOG");
            if (panel && p->layer < c->layer && c->rect.meets(p->rect)) {
                EXPECT_TRUE(inside(c->rect, p->rect)) << name(c) << " leaves its panel " << p->label;
            }
        }
        // In every dialog, each control except the DLOG frame must lie inside its frame. Its
        // offset from the frame's top-left corner must equal dialogX and dialogY.
        if (c->dialog > 0 && std::strcmp(c->typeCode(), "DLOG")) {
            for (const CUIObject* f : controls)
                if (!std::strcmp(f->typeCode(), "DLOG") && f->dialog == c->dialog) {
                    EXPECT_TRUE(inside(c->rect, f->rect)) << name(c);
                    EXPECT_EQ(c->rect.left - f->rect.left, c->dialogX) << name(c);
                    EXPECT_EQ(c->rect.top - f->rect.top, c->dialogY) << name(c);
                }
        }
    }
}

TEST_F(Layout, NoTwoControlsShownTogetherOverlap) {
    // j starts after i, so each pair is checked once and no control is compared with itself.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const CUIObject* a = controls[i];
            const CUIObject* b = controls[j];
            // Frames may overlap anything, and controls that never show together may share space.
            if (isFrame(a) || isFrame(b) || !together(a, b)) continue;
            EXPECT_FALSE(a->rect.meets(b->rect)) << name(a) << " and " << name(b);
        }
}

// Bindings are collected as (space, index) pairs from every control. Each known value is then
// looked up, and the failure message lists every value that has no control.
TEST_F(Layout, EveryValueHasAControl) {
    std::set<std::pair<int, int>> bound;
    for (const CUIObject* c : controls) {
        bound.insert({c->space, c->index});
        // The transport bar is bound to no value and sends the loop, stop,
        // play, winding and positioning values itself.
        if (!std::strcmp(c->typeCode(), "TBTN"))
            for (int space : {29, 32, 33, 34, 35, 36, 37}) bound.insert({space, 0});
    }
    std::vector<std::string> missing;
    auto need = [&](int space, int index, const char* what) {
        if (!bound.count({space, index})) missing.push_back(std::string(what) + " " + std::to_string(space) + "/" + std::to_string(index));
    };
    for (int e = 0; e < kHostParameters; ++e)
        if (voiceEntryRow(e).name) need(0, e, "voice");
    for (int e = 0; e < kMixerEntries; ++e)
        if (std::strcmp(mixerDescriptors()[e].name, "n/a"))
            for (int part = 0; part < 8; ++part) need(1, e + 1024 * part, "mixer");
    for (int e = 0; e < kMasterEntries; ++e)
        if (std::strcmp(masterDescriptors()[e].name, "n/a")) need(2, e, "master");
    for (int e = 0; e < kSystemEntries; ++e)
        if (std::strcmp(systemDescriptors()[e].name, "n/a")) need(9, e, "system");
    // The transport, the tempo and the sequencer's settings.
    for (int space : {13, 29, 32, 33, 34, 35, 36, 37, 38, 42, 43, 44, 45, 46, 47}) need(space, 0, "space");
    std::string list;
    for (const std::string& m : missing) list += m + "; ";
    EXPECT_TRUE(missing.empty()) << list;
}

}  // namespace
