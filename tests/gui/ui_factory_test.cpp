#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gui/ui_factory.h"
#include "gui/ui_head.h"
#include "gui/ui_object.h"

namespace {

const char* const kCodes[] = {"BKGD", "ABOX", "WBOX", "DLOG", "RECT", "KNOB", "SKNB", "MKNB", "MWHL", "SLDR", "SPIN",
                              "BTTN", "BTN1", "BTN2", "BTN3", "BTN4", "BTN0", "BTN6", "BTN7", "BTN8", "SBTN", "CBTN",
                              "OPBT", "SPBT", "SGBT", "MOBN", "SLCT", "SLC2", "SLC3", "EDIT", "EDTB", "EDTS", "IFLD",
                              "BIFL", "LMTR", "KEYB", "TBTN", "SCOR", "PEDT", "FEDI", "WEDT"};

TEST(LayoutFactory, EveryCodeMakesAControlThatReportsItAndNothingElseDoes) {
    for (const char* code : kCodes) {
        std::unique_ptr<CUIObject> c(createControl(code));
        ASSERT_TRUE(c) << code;
        EXPECT_STREQ(c->typeCode(), code);
        EXPECT_EQ(c->isTextField(), !std::strcmp(code, "EDIT") || !std::strcmp(code, "EDTB") || !std::strcmp(code, "EDTS"))
            << code;
    }
    // Codes the registry knows of but no layout line creates, a code in the
    // wrong case, one cut short by a line feed.
    for (const char* code : {"UDLG", "PICT", "knob", "KNO\n", "    ", ""})
        EXPECT_EQ(createControl(code), nullptr) << code;
}

TEST(LayoutFactory, ControlsOfHigherLayersComeFromTheirRegisteredMaker) {
    struct Made : CUIObject {
        Made() : CUIObject(2, 0, 0, 0) {}
        const char* typeCode() const override { return "SCOR"; }
    };
    const ControlMaker make = [] { return static_cast<CUIObject*>(new Made); };
    setControlMaker("SCOR", make);
    setControlMaker("KNOB", make);  // a code with its own class keeps it
    std::unique_ptr<CUIObject> score(createControl("SCOR")), knob(createControl("KNOB"));
    EXPECT_TRUE(dynamic_cast<Made*>(score.get()));
    EXPECT_FALSE(dynamic_cast<Made*>(knob.get()));
    setControlMaker("SCOR", nullptr);
    setControlMaker("KNOB", nullptr);
    score.reset(createControl("SCOR"));
    ASSERT_TRUE(score);
    EXPECT_FALSE(dynamic_cast<Made*>(score.get()));  // a placeholder again
}

TEST(LayoutFactory, KnobsStartAtTheSizeOfTheirImage) {
    const struct { const char* code; int width, height; } sizes[] = {
        {"KNOB", 42, 42}, {"SKNB", 32, 32}, {"MKNB", 21, 21}, {"MWHL", 12, 50}, {"SLDR", 42, 144}};
    for (const auto& s : sizes) {
        std::unique_ptr<CUIObject> c(createControl(s.code));
        EXPECT_EQ(c->rect.left, 0);
        EXPECT_EQ(c->rect.top, 0);
        EXPECT_EQ(c->rect.right, s.width) << s.code;
        EXPECT_EQ(c->rect.bottom, s.height) << s.code;
    }
}

struct Fields {
    int read, left, top, right, bottom, posX, posY, space, index, extra, page, dialog, layer;
    const char* label;
};

TEST(LayoutFactory, ReadsALineAndKeepsDefaultsAfterTheFirstMismatch) {
    const struct {
        const char* line;
        Fields want;
    } cases[] = {
        {" TLBR   91  133  116  433 POS   13    5 PAR    0   57    0 PG    3 DLG    0 LAY    1 L$DISTORTION$\n",
         {13, 133, 91, 433, 116, 13, 5, 0, 57, 0, 3, 0, 1, "DISTORTION"}},
        // Negative fields, an empty label (the label keeps its default).
        {" TLBR   10   20   30   40 POS   -4   -6 PAR    9   -1    7 PG   -1 DLG  500 LAY    0 L$$\n",
         {12, 20, 10, 40, 30, -4, -6, 9, -1, 7, -1, 500, 0, ""}},
        // The rectangle the wrong way round is put right.
        {" TLBR   30   40   10   20 POS 0 0 PAR 1 2 0 PG 0 DLG 0 LAY 2 L$x$\n",
         {13, 20, 10, 40, 30, 0, 0, 1, 2, 0, 0, 0, 2, "x"}},
        // A mismatch after the space: index, extra, page, dialog and layer
        // keep the control's defaults.
        {" TLBR   10   20   30   40 POS    1    2 PAR    5  abc    0 PG 4 DLG 0 LAY 1 L$y$\n",
         {7, 20, 10, 40, 30, 1, 2, 5, 0, 0, 0, 0, 2, ""}},
        // A line cut short.
        {" TLBR   10   20\n", {2, 20, 10, 32, 32, 0, 0, 0, 0, 0, 0, 0, 2, ""}},
        // A label too long is cut to 31 characters.
        {" TLBR 0 0 10 10 POS 0 0 PAR 0 0 0 PG 0 DLG 0 LAY 2 L$0123456789012345678901234567890123456789$\n",
         {13, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 2, "0123456789012345678901234567890"}},
    };
    for (const auto& k : cases) {
        std::unique_ptr<CUIObject> c(createControl("SKNB"));
        const Fields& w = k.want;
        EXPECT_EQ(readLayoutLine(*c, k.line), w.read) << k.line;
        EXPECT_EQ(c->rect.left, w.left) << k.line;
        EXPECT_EQ(c->rect.top, w.top) << k.line;
        EXPECT_EQ(c->rect.right, w.right) << k.line;
        EXPECT_EQ(c->rect.bottom, w.bottom) << k.line;
        EXPECT_EQ(c->dialogX, w.posX) << k.line;
        EXPECT_EQ(c->dialogY, w.posY) << k.line;
        EXPECT_EQ(c->space, w.space) << k.line;
        EXPECT_EQ(c->index, w.index) << k.line;
        EXPECT_EQ(c->extra, w.extra) << k.line;
        EXPECT_EQ(c->page, w.page) << k.line;
        EXPECT_EQ(c->dialog, w.dialog) << k.line;
        EXPECT_EQ(c->layer, w.layer) << k.line;
        EXPECT_STREQ(c->label, w.label) << k.line;
    }
}

std::string codes(const CUIHead& head) {
    std::string s;
    for (CUIObject* c = head.head(); c; c = c->next) s += std::string(c->typeCode()) + " ";
    return s;
}

TEST(LayoutFactory, UnknownCodesAndShortTailsAddNothing) {
    const std::string line1 = "SKNB TLBR   10   20   42   52 POS    0    0 PAR    0   12    0 PG    0 DLG    0 LAY    2 L$$\n";
    const std::string line2 = "KNOB TLBR   60   20  102   62 POS    0    0 PAR    0   13    0 PG    1 DLG    0 LAY    2 L$Pan$\n";
    const struct {
        std::string text;
        const char* want;
    } cases[] = {
        {line1 + "XXXX TLBR   10   20   42   52 POS    0    0 PAR    0   14    0 PG    0 DLG    0 LAY    2 L$$\n" + line2,
         "SKNB KNOB "},
        // An unknown code whose line is shorter than four characters, and
        // one whose line ends in the middle of a four-character read.
        {line1 + "AB\n" + "PICT TLB\n" + line2, "SKNB KNOB "},
        // A known code among the unknown line's four-character reads is
        // only seen where the reads fall on it.
        {line1 + "ZZZZKNOB TLBR 1 1 2 2 POS 0 0 PAR 0 0 0 PG 0 DLG 0 LAY 2 L$$\n" + line2, "SKNB KNOB KNOB "},
        // Fewer than five bytes left end the reading.
        {line1 + "KNOB", "SKNB "},
        {"", ""},
    };
    for (const auto& k : cases) {
        CUIHead head(nullptr, nullptr);
        // Read from a copy without a terminator, so a reader running past
        // the text shows under the sanitizers.
        std::unique_ptr<char[]> copy(new char[k.text.size() + 1]);
        std::memcpy(copy.get(), k.text.data(), k.text.size());
        head.loadText(copy.get(), k.text.size());
        EXPECT_EQ(codes(head), k.want) << k.text;
    }
    CUIHead head(nullptr, nullptr);
    const std::string text = line1 + "XXXX TLBR\n" + line2;
    head.loadText(text.data(), text.size());
    ASSERT_EQ(head.count(), 2);
    const CUIObject* pan = head.head()->next;
    EXPECT_EQ(pan->index, 13);
    EXPECT_EQ(pan->page, 1);
    EXPECT_STREQ(pan->label, "Pan");
    EXPECT_EQ(pan->rect.top, 60);
    EXPECT_EQ(pan->rect.right, 62);
}

TEST(LayoutFactory, ATruncatedLastLineIsReadUpToTheEndOfTheText) {
    const std::string text = "SKNB TLBR   10   20   42   52 POS    3";
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    CUIHead head(nullptr, nullptr);
    head.loadText(copy.get(), text.size());
    ASSERT_EQ(head.count(), 1);
    EXPECT_EQ(head.head()->rect.right, 52);
    EXPECT_EQ(head.head()->dialogX, 3);
}

}  // namespace
