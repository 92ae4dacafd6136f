// Typing on the score: lyrics converted by the installed dictionaries as
// they are typed, phonemes typed by hand, and the dictionary services the
// editor draws with (known words, vowel onset, converting a note again).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editors/score_state.h"
#include "editors/score_typing.h"
#include "files/global_data.h"
#include "score/sequencer.h"
#include "voice/dictionary.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

constexpr int kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kEscape = 0x1B, kLeft = 0x25, kDelete = 0x2E;

class FakeHost : public CScoreHost {
public:
    CSequencer seq;
    std::unique_ptr<CPhoneme> models[2];
    int language[CSequencer::kParts] = {};
    int changes = 0;

    CSequencer* sequencer() override { return &seq; }
    CDictionary* dictionary() override { return ::dictionary(); }
    const CPhoneme* phonemeModel(int part) override { return models[languageIndex(language[part & 7])].get(); }
    int voiceLanguage(int part) override { return language[part & 7]; }
    int automationLane() override { return 0; }
    void scoreChanged(int) override { ++changes; }
};

class ScoreTyping : public testing::Test {
protected:
    void SetUp() override {
        // The process's dictionary and the factory sets read the tests'
        // installation folder.
        if (!globalData().installFolder[0]) {
            const char* home = std::getenv("LYRENA_HOME");
            ASSERT_NE(home, nullptr);
            std::snprintf(globalData().installFolder, sizeof globalData().installFolder, "%s", home);
        }
        dict = ::dictionary();
        ASSERT_NE(dict, nullptr);
        ASSERT_GT(dict->entries(kLanguageEnglish), 0) << "no dictionary in " << globalData().installFolder;
        ASSERT_GT(dict->entries(kLanguageGerman), 0);
        // Tables of cases run SetUp again for a fresh score.
        typing = CScoreTyping();
        s = CScoreState();
        host = std::make_unique<FakeHost>();
        for (int l = 0; l < 2; ++l) {
            host->models[l] = std::make_unique<CPhoneme>();
            ASSERT_TRUE(host->models[l]->loadSet(l == kLanguageEnglish ? 24 : 26));
            ASSERT_EQ(host->models[l]->language, l);
        }
        s.host = host.get();
    }

    CSQEventList& list() { return host->seq.lists[0]; }

    // Notes of 7680 ticks every 15360 ticks (legato-free), with lyrics.
    void addNotes(std::vector<const char*> lyrics, float step = 15360) {
        for (size_t i = 0; i < lyrics.size(); ++i) {
            CSQEvent* n = list().insertSpan(float(i) * step, float(i) * step + step / 2, 60);
            ASSERT_NE(n, nullptr);
            n->setLyric(lyrics[i]);
        }
    }
    CSQEvent* note(int index) {
        for (CSQEvent* e = list().head(); e; e = e->next)
            if (!e->isEnd() && index-- == 0) return e;
        return nullptr;
    }

    // Keys as the window passes them: letters with their upper-case key
    // code, "-" with its own, other characters with none.
    bool typeChar(unsigned char c) {
        int code = std::isalpha(c) ? std::toupper(c) : c == ' ' ? 0x20 : c == '-' ? 0xBD : 0;
        return typing.key(s, code, c, 0);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) ASSERT_TRUE(typeChar((unsigned char)*c)) << "at " << c;
    }
    bool press(int code) { return typing.key(s, code, 0, 0); }

    static std::vector<int> numbers(const CSQEvent& n) {
        std::vector<int> v;
        for (int i = 0; i < kNotePhonemes && n.phonemes[i] < kNoPhonemeId; ++i) v.push_back(n.phonemes[i] / 2);
        return v;
    }
    std::vector<int> word(int language, const char* text) {
        dict->setLanguage(language);
        CDictionary::Phonemes p;
        EXPECT_TRUE(dict->lookupWord(text, false, p)) << text;
        return std::vector<int>(p.numbers, p.numbers + p.count());
    }
    static std::vector<int> joined(std::vector<const CSQEvent*> notes) {
        std::vector<int> v;
        for (const CSQEvent* n : notes)
            for (int x : numbers(*n)) v.push_back(x);
        return v;
    }

    CDictionary* dict = nullptr;
    std::unique_ptr<FakeHost> host;
    CScoreState s;
    CScoreTyping typing;
};

TEST_F(ScoreTyping, WordsTypedAcrossNotesGetTheirPhonemes) {
    // Space and Tab both move on; a trailing "-" carries the word over.
    for (int separator : {int(' '), kTab}) {
        SCOPED_TRACE(separator);
        SetUp();
        addNotes({"La", "La", "La", "La", "La"});
        typing.startLyric(s, note(0));
        for (const char* syllable : {"Hel-", "lo", "world", "now"}) {
            type(syllable);
            if (separator == ' ')
                typeChar(' ');
            else
                press(kTab);
        }
        ASSERT_TRUE(typing.active());
        EXPECT_EQ(typing.note(), note(4));
        EXPECT_TRUE(note(4)->selected);
        EXPECT_FALSE(note(3)->selected);
        EXPECT_TRUE(press(kEscape));  // the untouched fifth note stays as it was
        EXPECT_FALSE(typing.active());

        const char* lyrics[] = {"Hel-", "lo", "world", "now", "La"};
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(note(i)->lyric, lyrics[i]);
        EXPECT_FALSE(numbers(*note(0)).empty());
        EXPECT_FALSE(numbers(*note(1)).empty());
        EXPECT_EQ(joined({note(0), note(1)}), word(kLanguageEnglish, "HELLO"));
        EXPECT_EQ(numbers(*note(2)), word(kLanguageEnglish, "WORLD"));
        EXPECT_EQ(numbers(*note(3)), word(kLanguageEnglish, "NOW"));
        EXPECT_TRUE(numbers(*note(4)).empty());
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(note(i)->timingValid) << i;
            EXPECT_EQ(note(i)->handEdited, 0) << i;
        }
        EXPECT_GT(host->changes, 0);
    }
}

TEST_F(ScoreTyping, GermanUmlautTypedAsLatin1) {
    host->language[0] = kLanguageGerman;
    addNotes({"La"});
    typing.startLyric(s, note(0));
    type("T\xFCr");
    EXPECT_TRUE(press(kEnter));
    EXPECT_STREQ(note(0)->lyric, "T\xFCr");
    EXPECT_EQ(numbers(*note(0)), word(kLanguageGerman, "TUER"));
    EXPECT_TRUE(CScoreTyping::known(s, *note(0)));
}

TEST_F(ScoreTyping, EditingKeysAndTheMark) {
    addNotes({"sing"});
    CSQEvent* n = note(0);
    typing.startLyric(s, n);
    EXPECT_STREQ(typing.text(), "sing");
    EXPECT_TRUE(typing.marked());
    EXPECT_EQ(typing.caret(), 4);
    EXPECT_TRUE(press(0x10));  // Shift keeps the mark
    EXPECT_TRUE(typing.marked());
    type("now");  // the first character replaces the marked text
    EXPECT_STREQ(n->lyric, "now");
    press(kLeft);
    press(kLeft);
    press(kBackspace);  // "ow"
    press(kDelete);     // "w"
    type("lo");
    EXPECT_STREQ(typing.text(), "low");
    EXPECT_STREQ(n->lyric, "low");
    EXPECT_EQ(numbers(*n), word(kLanguageEnglish, "LOW"));
    EXPECT_TRUE(press(kEnter));
    EXPECT_FALSE(s.changed);  // committed as an undo step

    // Not typing: keys belong to the host.
    EXPECT_FALSE(typeChar('a'));
    EXPECT_FALSE(press(kEnter));
    EXPECT_STREQ(n->lyric, "low");

    // Marked text and Backspace: emptied.
    typing.startLyric(s, n);
    press(kBackspace);
    EXPECT_STREQ(typing.text(), "");
}

TEST_F(ScoreTyping, TextLimits) {
    addNotes({"La"});
    const struct {
        bool phonemes;
        size_t kept;
    } cases[] = {{false, kLyricLen - 1}, {true, CScoreTyping::kMaxText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phonemes);
        if (c.phonemes)
            typing.startPhonemes(s, note(0));
        else
            typing.startLyric(s, note(0));
        for (int i = 0; i < 70; ++i) typeChar(c.phonemes && i % 3 == 2 ? ' ' : 'a');
        EXPECT_EQ(std::strlen(typing.text()), c.kept);
        if (!c.phonemes) {
            EXPECT_EQ(std::strlen(note(0)->lyric), c.kept);
        }
        press(kEscape);
    }

    // A note's phoneme text longer than the buffer is cut after a whole token.
    for (int i = 0; i < kNotePhonemes; ++i) {
        note(0)->phonemes[i] = uint8_t(2 * parsePhonemeToken(kLanguageEnglish, "AH", 2));
        note(0)->phonemeBytes[i] = 1;
    }
    typing.startPhonemes(s, note(0));
    const std::string text = typing.text();
    EXPECT_LE(text.size(), size_t(CScoreTyping::kMaxText));
    EXPECT_EQ(text.size() % 4, 3u) << text;  // "AH1 AH1 ... AH1"
    EXPECT_EQ(text.substr(text.size() - 3), "AH1");
}

TEST_F(ScoreTyping, EscapeRestoresTheWord) {
    addNotes({"Hel-", "lo"});
    typing.startLyric(s, note(1));
    type("lo");
    press(kEnter);
    ASSERT_EQ(joined({note(0), note(1)}), word(kLanguageEnglish, "HELLO"));
    // Hand-typed phonemes on the second note must survive too.
    note(1)->phonemes[0] = uint8_t(2 * parsePhonemeToken(kLanguageEnglish, "UW", 2));
    note(1)->handEdited = 1;
    const std::vector<int> first = numbers(*note(0)), second = numbers(*note(1));

    typing.startLyric(s, note(1));
    type("p");  // "HELP" changes both syllables
    EXPECT_NE(numbers(*note(0)), first);
    EXPECT_TRUE(press(kEscape));
    EXPECT_FALSE(typing.active());
    EXPECT_STREQ(note(0)->lyric, "Hel-");
    EXPECT_STREQ(note(1)->lyric, "lo");
    EXPECT_EQ(numbers(*note(0)), first);
    EXPECT_EQ(numbers(*note(1)), second);
    EXPECT_EQ(note(1)->handEdited, 1);
    EXPECT_FALSE(s.changed);  // nothing left to undo
}

TEST_F(ScoreTyping, UnknownWordKeepsItsPhonemes) {
    addNotes({"now", "Hel-", "lo"});
    CScoreTyping::rebuildWord(s, note(0));
    CScoreTyping::rebuildWord(s, note(2));
    const std::vector<int> before = numbers(*note(0));
    ASSERT_FALSE(before.empty());
    for (int i : {0, 1, 2}) EXPECT_TRUE(CScoreTyping::known(s, *note(i))) << i;

    typing.startLyric(s, note(0));
    press(0x27);  // Right: the mark goes, the text stays
    type("qxzjw");
    EXPECT_STREQ(note(0)->lyric, "nowqxzjw");
    EXPECT_EQ(numbers(*note(0)), before);
    EXPECT_FALSE(CScoreTyping::known(s, *note(0)));
    EXPECT_FALSE(CScoreTyping::known(s, *note(0)));  // remembered, same answer
    press(kEnter);

    // The word before counts: "lo" after "Hel-" is known, after "Qxz-" not.
    note(1)->setLyric("Qxz-");
    EXPECT_FALSE(CScoreTyping::known(s, *note(2)));
    note(2)->setLyric("-");  // a held vowel of a known word
    note(1)->setLyric("now-");
    EXPECT_TRUE(CScoreTyping::known(s, *note(2)));
    note(0)->setLyric("");  // nothing to look up, nothing to mark
    EXPECT_TRUE(CScoreTyping::known(s, *note(0)));
}

TEST_F(ScoreTyping, PhonemeTyping) {
    const struct {
        int language;
        const char* typed;
        const char* token;  // the one phoneme stored
    } cases[] = {
        {kLanguageEnglish, "ah", "AH"},  // lower case typed as upper case
        {kLanguageGerman, "a:", "a:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        host->language[0] = c.language;
        addNotes({"La", "La"});
        CScoreTyping::rebuildWord(s, note(0));
        CScoreTyping::rebuildWord(s, note(1));
        const std::vector<int> second = numbers(*note(1));
        char shown[64];
        CScoreTyping::phonemeText(s, *note(1), shown, sizeof shown);

        typing.startPhonemes(s, note(0));
        EXPECT_TRUE(typing.marked());
        type(c.typed);
        EXPECT_EQ(numbers(*note(0)), word(c.language, "LA"));  // applied only at the end
        EXPECT_TRUE(press(kTab));
        EXPECT_EQ(typing.typingMode(), CScoreTyping::kPhonemes);
        EXPECT_STREQ(typing.text(), shown);
        const int stored = parsePhonemeToken(c.language, c.token, int(std::strlen(c.token)));
        EXPECT_EQ(numbers(*note(0)), std::vector<int>{stored});
        EXPECT_EQ(note(0)->handEdited, 1);
        EXPECT_TRUE(note(0)->timingValid);
        EXPECT_STREQ(note(0)->lyric, "La");

        // Escape leaves the note alone; Enter without a change marks nothing.
        type("N");
        press(kEscape);
        EXPECT_EQ(numbers(*note(1)), second);
        typing.startPhonemes(s, note(1));
        press(kEnter);
        EXPECT_EQ(note(1)->handEdited, 0);
    }
}

TEST_F(ScoreTyping, TabMovesTheWindowWhenTheNextNoteEndsBeyondIt) {
    addNotes({"a", "b", "c"}, 60000);  // the third note ends at 150000
    s.view.windowStart = 0;
    typing.startLyric(s, note(0));
    press(kTab);
    EXPECT_EQ(s.view.windowStart, 0);  // ends at 90000, inside the window
    press(kTab);
    EXPECT_EQ(s.view.windowStart, CScoreView::kDefaultWindow / 2);
    EXPECT_EQ(typing.note(), note(2));
    press(kTab);  // no next note: typing ends
    EXPECT_FALSE(typing.active());
}

TEST_F(ScoreTyping, ReconvertSetsTheLengthFromThePhonemes) {
    // HELLO: HH AH L OW, two vowels and two other phonemes.
    const struct {
        float nextStart;
        float end;
    } cases[] = {{100000, 14000}, {10000, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nextStart);
        SetUp();
        ASSERT_NE(list().insertSpan(0, 3000, 60), nullptr);
        ASSERT_NE(list().insertSpan(c.nextStart, c.nextStart + 3000, 62), nullptr);
        note(0)->setLyric("hello");
        CScoreTyping::reconvert(s, note(0));
        EXPECT_EQ(numbers(*note(0)), word(kLanguageEnglish, "HELLO"));
        EXPECT_EQ(note(0)->end(), c.end);
        EXPECT_EQ(note(1)->start, c.nextStart);
        EXPECT_TRUE(note(0)->timingValid);
        EXPECT_TRUE(s.changed);
    }
}

TEST_F(ScoreTyping, VowelsAndTheVowelOnset) {
    auto id = [](int language, const char* token) {
        return 2 * parsePhonemeToken(language, token, int(std::strlen(token)));
    };
    EXPECT_TRUE(CScoreTyping::isVowel(s, id(kLanguageEnglish, "AH")));
    EXPECT_TRUE(CScoreTyping::isVowel(s, id(kLanguageEnglish, "OW")));
    EXPECT_FALSE(CScoreTyping::isVowel(s, id(kLanguageEnglish, "N")));
    EXPECT_FALSE(CScoreTyping::isVowel(s, id(kLanguageEnglish, "HH")));
    EXPECT_TRUE(CScoreTyping::isVowel(s, id(kLanguageGerman, "a:")));  // sung as AA by an English set

    addNotes({"strong", "oh"});
    CScoreTyping::rebuildWord(s, note(0));
    CScoreTyping::rebuildWord(s, note(1));
    const CSQEvent& n = *note(0);  // S T R AO NG
    ASSERT_TRUE(n.timingValid);
    float consonants = n.fractions[0] + n.fractions[1] + n.fractions[2];
    EXPECT_GT(consonants, 0);
    EXPECT_NEAR(CScoreTyping::vowelOnset(s, *note(0)), consonants, 1e-6);
    EXPECT_EQ(CScoreTyping::vowelOnset(s, *note(1)), 0);  // starts on its vowel
}

}  // namespace
