// The score editor used by hand on a real X display: notes drawn with the
// pen, a phrase typed under them, the project saved through the editor's
// browser and sung by `lyrena render` at the pitches drawn; a moved note
// undone; a phrase copied into another part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editors/ui_score.h"
#include "files/global_data.h"
#include "gui/ui_background.h"
#include "gui/ui_file_browser.h"
#include "plugin/editor_routing.h"
#include "score/sequencer.h"
#include "tests/plugin/editor_by_hand.h"
#include "tests/support/pitch_track.h"
#include "voice/dictionary.h"

using namespace vst;
using namespace editor_by_hand;

namespace {

struct ScoreByHand : EditorByHand {
    CUIScore* score = nullptr;

    void SetUp() override {
        EditorByHand::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        score = dynamic_cast<CUIScore*>(control("SCOR", 0));
        ASSERT_TRUE(score) << "no score editor on page 0";
        ASSERT_EQ(synth->getSequencer()->lists[0].noteCount(), 0) << "the test starts from an empty score";
    }

    CSQEventList& list(int part) { return synth->getSequencer()->lists[part]; }
    const CScoreView& view() { return score->state().view; }
    // Client coordinates of a tick and of the middle of a pitch's row.
    int xOf(float tick) { return score->rect.left + int(std::lround(view().xAt(tick))); }
    int yOf(int pitch) { return score->rect.top + int(view().rowBottom(float(pitch))) - view().rowHeight / 2; }
    // The toolbar's button k (0 select, 1 pen, 2 eraser, 3 copy, 4 paste, 5 undo).
    bool tool(int k) {
        return at(score->rect.left + CScoreView::kToolLeft + CScoreView::kToolWidth * k + 10,
                  score->rect.top + CScoreView::kToolTop + 10, "click 1");
    }
    // A drag from (x0, y0) to (x1, y1) in a few steps.
    bool dragFrom(int x0, int y0, int x1, int y1) {
        std::string moves = "mousedown 1";
        for (int i = 1; i <= 4; ++i)
            moves += " mousemove --window " + window + " " + std::to_string(x0 + (x1 - x0) * i / 4) + " " +
                     std::to_string(y0 + (y1 - y0) * i / 4);
        return at(x0, y0, moves + " mouseup 1");
    }
    std::vector<std::string> lyrics(int part) {
        std::vector<std::string> out;
        for (CSQEvent* e = list(part).head(); e; e = e->next)
            if (!e->isEnd()) out.emplace_back(e->lyric);
        return out;
    }
    CSQEvent* note(int part, int k) {
        for (CSQEvent* e = list(part).head(); e; e = e->next)
            if (!e->isEnd() && k-- == 0) return e;
        return nullptr;
    }
    // Opens the score's context menu at (x, y) and picks an entry.
    bool contextPick(int x, int y, const char* label) {
        if (!at(x, y, "click 3") || !idleUntil([&] { return head->menuIsOpen(); })) return false;
        if (!pickEntry(CUIScore::kContextMenu, label)) return false;
        return idleUntil([&] { return !head->menuIsOpen(); });
    }
};

// A 16-bit stereo wave file as `lyrena render` writes it, both channels
// summed; false when it is not one.
bool readMono(const std::string& path, std::vector<float>& out, double& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    };
    auto s16 = [&](size_t at) { return float(int16_t(uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8))) / 32767; };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(36, 4, "data")) return false;
    rate = u32(24);
    for (size_t i = 44; i + 3 < b.size(); i += 4) out.push_back(s16(i) + s16(i + 2));
    return rate > 0 && !out.empty();
}

constexpr float kQuarter = 15360;
constexpr int kPitches[4] = {57, 64, 60, 67};  // leaps up and down
const char* const kTyped[4] = {"Hel-", "lo", "world", "now"};

// Four notes drawn with the pen, one after the other.
void drawFourNotes(ScoreByHand& t) {
    ASSERT_TRUE(t.tool(1));
    ASSERT_TRUE(t.idleUntil([&] { return t.score->state().tool == CScoreState::kPen; })) << "the pen was not chosen";
    for (int k = 0; k < 4; ++k) {
        const float start = kQuarter * k;
        const int y = t.yOf(kPitches[k]);
        ASSERT_TRUE(t.dragFrom(t.xOf(start + 300), y, t.xOf(start + kQuarter - 1500), y));
        ASSERT_TRUE(t.idleUntil([&] { return t.list(0).noteCount() == k + 1; })) << "note " << k << " was not drawn";
    }
    for (int k = 0; k < 4; ++k) {
        CSQEvent* n = t.note(0, k);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->pitch, kPitches[k]) << "note " << k;
        EXPECT_FLOAT_EQ(n->start, kQuarter * k) << "note " << k << " snapped to the grid";
        EXPECT_GT(n->length(), kQuarter / 2) << "note " << k << " was drawn longer by the drag";
    }
}

// Types "Hel- lo world now" from the first note's lyric on.
void typePhrase(ScoreByHand& t) {
    const CUIRectangle label = t.score->lyricLabelRect(*t.note(0, 0));
    ASSERT_LT(label.left, label.right) << "the first note shows no lyric label";
    ASSERT_TRUE(t.at((label.left + label.right) / 2, (label.top + label.bottom) / 2, "click 1"));
    ASSERT_TRUE(t.idleUntil([&] { return t.score->typer().active() && t.score->typer().note() == t.note(0, 0); }))
        << "clicking the lyric did not start typing on it";
    ASSERT_TRUE(xtest::xdotool("type --delay 20 'Hel- lo world now'"));
    ASSERT_TRUE(xtest::xdotool("key Return"));
    const std::vector<std::string> want(kTyped, kTyped + 4);
    ASSERT_TRUE(t.idleUntil([&] { return !t.score->typer().active() && t.lyrics(0) == want; }))
        << "lyrics typed: " << ::testing::PrintToString(t.lyrics(0));
}

TEST_F(ScoreByHand, APhraseDrawnAndTypedIsSavedAndSungAtItsPitches) {
    drawFourNotes(*this);
    if (HasFatalFailure()) return;
    typePhrase(*this);
    if (HasFatalFailure()) return;

    // Each note holds the dictionary's phonemes for its share of the word.
    CDictionary* dict = dictionary();
    ASSERT_TRUE(dict);
    dict->setLanguage(0);
    CDictionary::Phonemes hello[2], world[1], now[1];
    const char* helloSyllables[2] = {"Hel-", "lo"};
    ASSERT_TRUE(dict->lookupSyllables(2, helloSyllables, hello));
    ASSERT_TRUE(dict->lookupSyllables(1, &kTyped[2], world));
    ASSERT_TRUE(dict->lookupSyllables(1, &kTyped[3], now));
    const CDictionary::Phonemes* want[4] = {&hello[0], &hello[1], &world[0], &now[0]};
    for (int k = 0; k < 4; ++k) {
        const CSQEvent* n = note(0, k);
        for (int i = 0; i < want[k]->count(); ++i)
            EXPECT_EQ(n->phonemes[i], 2 * want[k]->numbers[i]) << "note " << k << " phoneme " << i;
        EXPECT_GE(n->phonemes[want[k]->count()], 198) << "note " << k << " has more phonemes than its syllable";
        EXPECT_TRUE(n->timingValid) << "note " << k;
    }

    // Saved through the editor's browser into a fresh folder.
    struct Kept {
        std::string folder = globalData().projectFolder;
        std::string scratch;
        ~Kept() {
            std::snprintf(globalData().projectFolder, CGlobalData::kPathLen + 1, "%s", folder.c_str());
            ::unsetenv("LYRENA_FILE_DIALOG");
            if (!scratch.empty()) std::filesystem::remove_all(scratch);
        }
    } kept;
    char folder[] = "/tmp/lyrena-score-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    kept.scratch = folder;
    std::snprintf(globalData().projectFolder, CGlobalData::kPathLen + 1, "%s", folder);
    ::setenv("LYRENA_FILE_DIALOG", "builtin", 1);
    CUIObject* fileButton = control("SGBT", -1);
    ASSERT_TRUE(fileButton);
    ASSERT_TRUE(at(centreX(*fileButton), centreY(*fileButton), "click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->menuIsOpen(); }));
    ASSERT_TRUE(pickFileMenuEntry(*this, "Save project as..."));
    ASSERT_TRUE(idleUntil([&] { return !head->menuIsOpen() && head->fileBrowser(); }));
    std::string erase;
    for (size_t i = 0; i < head->fileBrowser()->name().size(); ++i) erase += " BackSpace";
    if (!erase.empty()) ASSERT_TRUE(xtest::xdotool("key" + erase));
    ASSERT_TRUE(xtest::xdotool("type hello-world"));
    ASSERT_TRUE(xtest::xdotool("key Return"));
    const std::string file = std::string(folder) + "/hello-world.qlp";
    ASSERT_TRUE(idleUntil([&] { return !head->fileBrowser() && synth->getVSTEditor()->routing().projectPath() == file; }));
    ASSERT_TRUE(looksLikeAProject(file));

    // Sung: every note's middle at the pitch drawn.
    const std::string wav = std::string(folder) + "/hello-world.wav";
    const std::string cli = std::getenv("LYRENA_CLI");
    const std::string err = std::string(folder) + "/stderr.txt";
    ASSERT_EQ(std::system((cli + " render '" + file + "' --rate 22050 -o '" + wav + "' 2>'" + err + "'").c_str()), 0);
    std::ifstream errors(err);
    const std::string said((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("unknown"), std::string::npos) << said;
    std::vector<float> mono;
    double rate = 0;
    ASSERT_TRUE(readMono(wav, mono, rate));
    const double secondsPerTick = 60.0 / (synth->getSequencer()->getTempo() * kQuarter);
    for (int k = 0; k < 4; ++k) {
        const CSQEvent* n = note(0, k);
        const double from = n->start + 0.3 * n->length(), to = n->start + 0.8 * n->length();
        const double hz = pitch::median(mono, rate, size_t(from * secondsPerTick * rate),
                                        size_t(to * secondsPerTick * rate), size_t(0.03 * rate));
        ASSERT_GT(hz, 0) << "note " << k << " is not sung";
        EXPECT_LT(std::abs(pitch::cents(hz, pitch::keyHz(kPitches[k]))), 50)
            << "note " << k << " sung at " << hz << " Hz";
    }
}

TEST_F(ScoreByHand, AMovedNoteComesBackWithUndoAndAPhrasePastesIntoAnotherPart) {
    drawFourNotes(*this);
    if (HasFatalFailure()) return;
    // The select tool; the press ends the typing the last note started.
    ASSERT_TRUE(tool(0));
    ASSERT_TRUE(idleUntil([&] { return score->state().tool == CScoreState::kSelect && !score->typer().active(); }));

    // The last note moved a quarter note later, then undone from the toolbar.
    CSQEvent* last = note(0, 3);
    const float before = last->start;
    const int y = yOf(kPitches[3]);
    const int middle = xOf(last->start + last->length() / 2);
    ASSERT_TRUE(dragFrom(middle, y, middle + int(std::lround(view().xAt(kQuarter) - view().xAt(0))), y));
    ASSERT_TRUE(idleUntil([&] { return note(0, 3) && note(0, 3)->start != before; })) << "the note did not move";
    EXPECT_FLOAT_EQ(note(0, 3)->start, before + kQuarter);
    ASSERT_TRUE(tool(5));
    ASSERT_TRUE(idleUntil([&] { return note(0, 3) && note(0, 3)->start == before; }))
        << "undo left the note at " << note(0, 3)->start;
    EXPECT_EQ(list(0).noteCount(), 4);

    // All four copied, part 2 chosen by its tab, pasted at the song position
    // (the ruler's start).
    const int inside = xOf(kQuarter * 6), row = yOf(40);
    ASSERT_TRUE(contextPick(inside, row, "Copy all"));
    ASSERT_TRUE(at(883, 186, "click 1"));
    ASSERT_TRUE(idleUntil([&] { return head->selectedPart() == 1 && score->state().part == 1; }))
        << "the part tab did not choose part 2";
    ASSERT_TRUE(at(xOf(0) + 1, score->rect.top + (CScoreView::kRulerTop + CScoreView::kRulerBottom) / 2, "click 1"));
    ASSERT_TRUE(idleUntil([&] { return synth->getSequencer()->cursorTicks() == 0; }));
    ASSERT_TRUE(contextPick(inside, row, "Paste"));
    ASSERT_TRUE(idleUntil([&] { return list(1).noteCount() == 4; })) << "part 2 has " << list(1).noteCount() << " notes";
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(note(1, k)->pitch, note(0, k)->pitch);
        EXPECT_FLOAT_EQ(note(1, k)->start, note(0, k)->start);
        EXPECT_STREQ(note(1, k)->lyric, note(0, k)->lyric);
    }
    EXPECT_EQ(list(0).noteCount(), 4) << "part 1 keeps its notes";
}

// A long lyric typed syllable by syllable (Space goes on to the next note,
// each one an undo step), undone sixteen times: the history keeps its
// sixteen files while the editor works, and the instance leaves none behind
// when it closes.
TEST_F(ScoreByHand, TwoHundredSyllablesAndSixteenUndosLeaveNoFilesBehind) {
    constexpr int kSyllables = 200;
    CSequencer& seq = *synth->getSequencer();
    for (int k = 0; k < kSyllables; ++k)
        ASSERT_TRUE(list(0).insertSpan(kQuarter * k, kQuarter * k + 12000, 60 + k % 5));
    seq.undoHistory.loaded(seq.lists, CSequencer::kParts);
    const std::string folder = std::string(std::getenv("XDG_STATE_HOME")) + "/lyrena/Undo/";
    const std::string prefix = seq.undoHistory.prefix();
    ASSERT_FALSE(prefix.empty()) << "the undo history is not open";
    auto files = [&] {
        int n = 0;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            n += f.path().filename().string().rfind(prefix, 0) == 0;
        return n;
    };

    const CUIRectangle label = score->lyricLabelRect(*note(0, 0));
    ASSERT_TRUE(at((label.left + label.right) / 2, (label.top + label.bottom) / 2, "click 1"));
    ASSERT_TRUE(idleUntil([&] { return score->typer().active(); }));
    std::string phrase;
    for (int k = 0; k < kSyllables; ++k) phrase += k % 2 ? "lo " : "la ";
    phrase.pop_back();
    ASSERT_TRUE(xtest::xdotool("type --delay 4 '" + phrase + "'"));
    ASSERT_TRUE(xtest::xdotool("key Return"));
    ASSERT_TRUE(idleUntil([&] { return !score->typer().active() && std::string(note(0, kSyllables - 1)->lyric) == "lo"; },
                          30))
        << "the last note's lyric: " << note(0, kSyllables - 1)->lyric;
    for (int k = 0; k < kSyllables; ++k) ASSERT_STREQ(note(0, k)->lyric, k % 2 ? "lo" : "la") << "note " << k;
    EXPECT_EQ(seq.undoHistory.count(), CSQUndo::kSlots);
    EXPECT_EQ(files(), CSQUndo::kSlots + 1) << "sixteen snapshots and the instance's marker";

    // Sixteen presses of the undo button: fifteen steps back, the last finds
    // nothing older.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(tool(5));
        for (int j = 0; j < 3; ++j) dispatch(effEditIdle);
    }
    ASSERT_TRUE(idleUntil([&] { return seq.undoHistory.count() == 1; }));
    const int back = kSyllables - (CSQUndo::kSlots - 1);  // the notes typed when the oldest step was kept
    EXPECT_STREQ(note(0, back - 1)->lyric, back % 2 ? "la" : "lo");
    EXPECT_STREQ(note(0, back)->lyric, "") << "the syllables after the oldest step are undone";
    EXPECT_EQ(files(), 2) << "the oldest snapshot and the marker";

    // The editor closes, then the instance: nothing of it is left.
    dispatch(effEditClose);
    EXPECT_EQ(files(), 2) << "the editor's closing keeps the history of the open instance";
    synth.reset();
    e = nullptr;
    EXPECT_EQ(files(), 0);
}

}  // namespace
