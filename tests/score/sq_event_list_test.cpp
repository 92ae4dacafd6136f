// Editing a part's notes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "files/cu_file.h"
#include "score/sq_event_list.h"

namespace {

// Notes as (start, end, pitch) for compact checks.
std::string notes(const CSQEventList& list) {
    std::string s;
    // Walks from the head through next and writes each note as start-end:pitch plus a trailing
    // space, so an empty list gives "" and even the last entry ends in a space.
    for (CSQEvent* e = list.head(); e; e = e->next) {
        // End events are skipped because the start event's end() already gives the span.
        if (e->isEnd()) continue;
        // int() truncates fractional ticks, so 1920.7 would show as 1920.
        s += std::to_string(int(e->start)) + "-" + std::to_string(int(e->end())) + ":" + std::to_string(e->pitch) + " ";
    }
    return s;
}

// A list of notes at the given (start, end) ticks, pitch 60.
void build(CSQEventList& list, std::initializer_list<std::pair<float, float>> spans) {
    // Each span appends a start event and then its end event, in the order given, so callers list
    // spans in ascending time.
    for (auto [s, e] : spans) {
        list.append(true, s, 60, 100);
        list.append(false, e, 0, 0);
    }
}

}  // namespace

TEST(EventList, InsertAndExtend) {
    CSQEventList list;
    ASSERT_TRUE(list.insertNote(0, 0, 60));
    CSQEvent* n = list.head();
    EXPECT_EQ(notes(list), "0-1920:60 ");
    EXPECT_STREQ(n->lyric, "La");
    EXPECT_TRUE(n->selected);
    EXPECT_EQ(list.lastInserted(), n);
    // A new note is 1920 ticks long, and extending refuses an end that would shorten it: 1000 is
    // below 1920 and fails, while 5000 succeeds.
    EXPECT_FALSE(list.extendLastInserted(1000)) << "shorter than 1920";
    EXPECT_TRUE(list.extendLastInserted(5000));
    EXPECT_EQ(notes(list), "0-5000:60 ");

    EXPECT_FALSE(list.insertNote(100, 100, 62)) << "inside a note";
    EXPECT_FALSE(list.insertNote(6000, 2000, 62)) << "t inside";
    ASSERT_TRUE(list.insertNote(9000, 9000, 64));
    // From 7500 to the next start at 9000 there are only 1500 ticks, too few for a 1920-tick note.
    EXPECT_FALSE(list.insertNote(7500, 7500, 62)) << "next note less than 1920 after";
    // The note at 5000 fills 5000-6920 and so ends before 9000.
    ASSERT_TRUE(list.insertNote(5000, 5000, 62)) << "a note may begin where another ends";
    EXPECT_EQ(notes(list), "0-5000:60 5000-6920:62 9000-10920:64 ");
    // Asking for an end at 20000 stops at the next start, 9000.
    EXPECT_TRUE(list.extendLastInserted(20000)) << "limited to the next start";
    EXPECT_EQ(notes(list), "0-5000:60 5000-9000:62 9000-10920:64 ");
    // At 9000 the note 5000-9000 ends and the note 9000-10920 begins; findNote counts the end,
    // findAt picks the note starting there, and findStart(5001) gives the next start after 5001.
    EXPECT_EQ(list.findNote(9000)->pitch, 62) << "span includes its end";
    EXPECT_EQ(list.findAt(9000)->pitch, 64);
    EXPECT_EQ(list.findStart(5001)->pitch, 64);
    EXPECT_EQ(list.findNote(20000), nullptr);
}

TEST(EventList, LegatoBelow768TicksGap) {
    CSQEventList list;
    // Gaps from each end to the next start: 2687-1920=767, which is below 768, so b glides from a;
    // 5768-5000=768, which is not below 768, so c gets no partner.
    build(list, {{0, 1920}, {1920 + 767, 5000}, {5000 + 768, 8000}});
    CSQEvent* a = list.head();
    CSQEvent* b = a->next->next;
    CSQEvent* c = b->next->next;
    EXPECT_EQ(a->glidePartner, nullptr);
    EXPECT_EQ(b->glidePartner, a);
    EXPECT_EQ(c->glidePartner, nullptr);
    b->type = 2;  // a start of another kind is never legato
    // Any edit recomputes glidePartner over the whole list, so b, now of type 2, loses its
    // partner.
    ASSERT_TRUE(list.insertNote(9000, 9000, 60));  // an edit gives every note its legato again
    EXPECT_EQ(b->glidePartner, nullptr);
    list.lastInserted()->type = 2;  // nor does an appended note glide from one
    CSQEvent* d = list.append(true, 11000, 60, 1);
    list.append(false, 12000, 0, 0);
    EXPECT_EQ(d->glidePartner, nullptr);
}

TEST(EventList, AppendDeleteAndLanguageDefault) {
    CSQEventList list;
    list.language = 1;
    CSQEvent* s = list.append(true, 0, 70, 127);
    CSQEvent* e = list.append(false, 3000, 0, 0);
    EXPECT_STREQ(s->lyric, "a");
    EXPECT_EQ(s->phonemes[0], 78);
    EXPECT_FLOAT_EQ(s->values[0], 1.0f);
    EXPECT_EQ(e->partner, s);
    build(list, {{4000, 6000}});
    // Passing the end event removes the whole note; both of its events stay in a retired store,
    // which counts 2, and keep tag 0 until releaseRetired frees them.
    list.deleteNote(e);  // by its end event
    EXPECT_EQ(notes(list), "4000-6000:60 ");
    EXPECT_EQ(s->tag, 0u) << "a deleted note says so until it is freed";
    EXPECT_EQ(list.retiredCount(), 2);
    list.releaseRetired(true);
    EXPECT_EQ(list.retiredCount(), 0);
}

TEST(EventList, CopyPasteAndMove) {
    CSQEventList list;
    build(list, {{0, 2000}, {3000, 5000}, {10000, 12000}});
    list.head()->selected = true;
    list.head()->next->next->selected = true;
    // copySelected returns a new list that the caller owns, and the copy keeps the original ticks.
    std::unique_ptr<CSQEventList> block(list.copySelected());
    EXPECT_EQ(notes(*block), "0-2000:60 3000-5000:60 ");
    // Pasting at 6000 gives 6000-8000 and 9000-11000, which overlaps 10000; at 1000 the first note
    // lands inside 0-2000; at 5000 the notes fill 5000-7000 and 8000-10000 exactly.
    EXPECT_FALSE(list.paste(*block, 6000)) << "would run into the note at 10000";
    EXPECT_FALSE(list.paste(*block, 1000)) << "inside a note";
    ASSERT_TRUE(list.paste(*block, 5000));
    EXPECT_EQ(notes(list), "0-2000:60 3000-5000:60 5000-7000:60 8000-10000:60 10000-12000:60 ");
    EXPECT_EQ(list.nextSelected(nullptr)->start, 5000) << "pasted notes are the selection";

    // The pasted pair sits between 5000 and 10000: it can move neither way.
    EXPECT_FALSE(list.moveSelection(500, 0));
    list.selectAll(false);
    list.findAt(10000)->selected = true;
    // Start 9500 is clamped to the previous end, 10000, and pitch 60+40=100 is clamped to 95.
    EXPECT_TRUE(list.moveSelection(-500, 40));
    EXPECT_EQ(notes(list), "0-2000:60 3000-5000:60 5000-7000:60 8000-10000:60 10000-12000:95 ")
        << "clamped to the previous end and to pitch 95";
    // No note follows, so the note moves to 1010000, and pitch 95-200 is clamped to 0.
    EXPECT_TRUE(list.moveSelection(1e6f, -200));
    EXPECT_EQ(list.findAt(1010000)->pitch, 0);
}

TEST(EventList, Drag) {
    CSQEventList list;
    build(list, {{0, 1920}, {1920, 5000}, {8000, 12000}});
    // End of a 1920-tick note dragged before its start: still 1920 long.
    ASSERT_TRUE(list.grab(1500, 60));
    EXPECT_EQ(list.dragMode(), CSQEventList::kDragEnd);
    list.drag(-3000, 60, false);
    EXPECT_EQ(notes(list), "0-1920:60 1920-5000:60 8000-12000:60 ");
    list.releaseDrag();

    // Start mode with link moves the touching neighbour's end along.
    ASSERT_TRUE(list.grab(2000, 60));
    EXPECT_EQ(list.dragMode(), CSQEventList::kDragStart);
    list.drag(2500, 60, false);
    EXPECT_EQ(notes(list), "0-1920:60 2500-5000:60 8000-12000:60 ");
    // Dragging to 1000 is clamped at the previous note's end, 1920.
    list.drag(2000, 60, false);
    list.drag(1000, 60, false);
    EXPECT_EQ(notes(list), "0-1920:60 1920-5000:60 8000-12000:60 ") << "stays after the previous end";
    // With link set, the touching previous end follows the start to 2100; the drag to 2400 without
    // link leaves that end behind.
    list.drag(2100, 60, true);
    EXPECT_EQ(notes(list), "0-2100:60 2100-5000:60 8000-12000:60 ") << "the touching end moves along";
    list.drag(2400, 60, false);
    EXPECT_EQ(notes(list), "0-2100:60 2400-5000:60 8000-12000:60 ");
    list.releaseDrag();

    // End mode: before the next start; pitch mode; move mode.
    ASSERT_TRUE(list.grab(11000, 60));
    list.drag(20000, 60, false);
    EXPECT_EQ(notes(list), "0-2100:60 2400-5000:60 8000-20000:60 ");
    ASSERT_TRUE(list.grab(4900, 60));
    // A drag to 9000 stops at the next start, 8000.
    list.drag(9000, 60, false);
    EXPECT_EQ(notes(list), "0-2100:60 2400-8000:60 8000-20000:60 ");
    list.drag(6000, 60, true);  // touching the next note: both edges move
    EXPECT_EQ(notes(list), "0-2100:60 2400-6000:60 6000-20000:60 ");
    // Grabbing at a pitch other than the note's own 60 gives pitch mode.
    ASSERT_TRUE(list.grab(3000, 72));
    EXPECT_EQ(list.dragMode(), CSQEventList::kDragPitch);
    list.drag(3000, 72, false);
    list.setDragMoveMode();
    // In move mode the 3600-tick note 2400-6000 keeps its length while its start is stopped at
    // 2100, giving 2100-5700.
    list.drag(1000, 72, false);
    EXPECT_EQ(notes(list), "0-2100:60 2100-5700:72 6000-20000:60 ") << "moved, stopped by the previous end";
    list.releaseDrag();

    CSQEventList shortNotes;
    build(shortNotes, {{0, 1000}});
    EXPECT_FALSE(shortNotes.grab(100, 60)) << "too short to grab by an edge";
    EXPECT_TRUE(shortNotes.grab(100, 61));
}

TEST(EventList, LyricsPhonemesAndWords) {
    CSQEventList list;
    build(list, {{0, 2000}, {2000, 4000}, {4000, 6000}, {6000, 8000}});
    const uint8_t numbers[32] = {28, 16, 23, 99, 5};
    const uint8_t bytes[32] = {0, 1, 0, 0, 7};
    CSQEvent* first = list.head();
    first->timingValid = true;
    first->handEdited = 1;
    // The lyric is set on the note starting at tick 0; setting phonemes also clears timingValid
    // and handEdited.
    ASSERT_TRUE(list.setLyricAndPhonemes(0, "sing-", numbers, bytes));
    EXPECT_STREQ(first->lyric, "sing-");
    EXPECT_EQ(first->phonemes[0], 56);
    EXPECT_EQ(first->phonemes[2], 46);
    EXPECT_EQ(first->phonemes[3], 198);
    EXPECT_EQ(first->phonemes[4], 198) << "the list ends at the first 99";
    EXPECT_EQ(first->phonemeBytes[1], 1);
    EXPECT_FALSE(first->timingValid);
    EXPECT_EQ(first->handEdited, 0);
    EXPECT_EQ(first->phonemeCount(), 3);
    // Tick 100 is inside the first note but is not a note start, so the call fails.
    EXPECT_FALSE(list.setLyricAndPhonemes(100, "x", numbers, bytes));

    struct Case {
        const char* lyrics[3];
        const char* selected;
        int count;
    } cases[] = {
        {{"sing-", "ing-", "song"}, "x", 0},      // the word ended before
        {{"a-", "ma-", "zing-"}, "grace", 3},   // three syllables continue into it
        {{"la", "la-", "-"}, "la", 0},           // a held vowel that the next note does not continue
        {{"la", "la-", "-"}, "-", 2},
    };
    // Each case writes lyrics on the first three notes, stepping start to start by next->next,
    // then sets the fourth note's lyric and selects only that note.
    for (const Case& c : cases) {
        CSQEvent* e = list.head();
        for (const char* l : c.lyrics) {
            e->setLyric(l);
            e = e->next->next;
        }
        e->setLyric(c.selected);
        list.selectAll(false);
        e->selected = true;
        const char* syllables[16];
        EXPECT_EQ(list.collectWordBefore(syllables), c.count) << c.lyrics[0] << c.lyrics[1] << c.lyrics[2];
    }
}

TEST(EventList, PasteAutomationSelectors) {
    CSQEventList list;
    build(list, {{0, 2000}, {2000, 4000}});
    CSQEvent& src = *list.head();
    CSQEvent& dst = *list.head()->next->next;
    // Source lane l holds 10+l at index 5, so a value found in the destination shows which lane
    // was copied, and 1.0 shows a lane left uncopied.
    for (int l = 0; l < kNoteLanes; ++l) src.lanes[l][5] = 10.0f + l;
    src.pitchCurve[7] = 3;
    dst.selected = true;
    list.pasteAutomation(src, 21);
    EXPECT_EQ(dst.lanes[kNoteLaneOpen][5], 13.0f);
    EXPECT_EQ(dst.lanes[kNoteLaneBreath][5], 1.0f);
    list.pasteAutomation(src, 22);
    EXPECT_EQ(dst.lanes[kNoteLaneBreath][5], 12.0f);
    EXPECT_EQ(dst.pitchCurve[7], 0.0f);
    list.pasteAutomation(src, 16);
    EXPECT_EQ(dst.pitchCurve[7], 3.0f);
    EXPECT_EQ(dst.lanes[kNoteLaneVibrato][5], 14.0f);
}

TEST(EventList, PositionText) {
    struct Case {
        float ticks;
        int num, den;
        const char* text;
    } cases[] = {{0, 4, 4, "1.01.01.000"},
                 {15360 * 4, 4, 4, "2.01.01.000"},
                 {15360 + 3840 + 80, 4, 4, "1.02.02.010"},
                 {15360 * 3, 3, 4, "2.01.01.000"},
                 {7680, 6, 8, "1.02.01.000"}};
    // In 4/4, 15360 ticks make one beat and 3840 one subdivision, so 15360+3840+80 reads as beat
    // 2, subdivision 2, with 010 in the last field; in 6/8, 7680 is one beat.
    for (const Case& c : cases) {
        char text[32];
        positionText(c.ticks, c.num, c.den, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.ticks;
    }
}

// Appending remembers the tail between appends; any other edit in between
// must not leave it pointing at a removed or an inner event, and each
// appended note's legato must be what a walk over the whole list gives.
TEST(EventList, AppendAfterOtherEditsKeepsOrderAndLegato) {
    CSQEventList list;
    // The 100-tick gap makes the second note legato, and the 2000-tick gap after it does not.
    build(list, {{0, 1000}, {1100, 2000}, {4000, 5000}});  // legato, then a gap
    // Deleting the tail means the next append must not link after a removed event.
    list.deleteNote(list.lastInserted());                     // the tail goes
    build(list, {{2500, 3000}});
    // Freeing the retired events means a stale tail pointer would point at freed memory.
    list.releaseRetired(true);
    ASSERT_TRUE(list.insertNote(20000, 20000, 62));           // a new tail by another edit
    // 21920 is exactly the inserted note's end (20000+1920), a zero gap; 30000 follows after a
    // 7000-tick gap.
    build(list, {{21920, 23000}, {30000, 31000}});
    // A start appended without its end shows as 31500-31500, and its 500-tick gap makes it legato.
    CSQEvent* last = list.append(true, 31500, 64, 90);       // a note still being recorded
    EXPECT_EQ(notes(list), "0-1000:60 1100-2000:60 2500-3000:60 20000-21920:62 21920-23000:60 30000-31000:60 "
                           "31500-31500:64 ");
    EXPECT_EQ(last->next, nullptr);

    // The stored form is read back with the legato of the whole list.
    std::vector<const CSQEvent*> partners;
    for (const CSQEvent* e = list.head(); e; e = e->next)
        if (!e->isEnd()) partners.push_back(e->glidePartner);
    list.append(false, 32000, 0, 0);
    // storedSize sizes the buffer; the list is written into memory and read back through CUFile.
    std::vector<uint8_t> stored(list.storedSize());
    CUFile out;
    out.attachMemory(stored.data(), stored.size());
    list.write(out);
    CSQEventList copy;
    CUFile in;
    in.attachMemory(static_cast<const void*>(stored.data()), stored.size());
    ASSERT_TRUE(copy.read(in));
    std::vector<bool> legato, expected;
    const CSQEvent* c = copy.head();
    // Both lists are walked in step and legato flags are compared, since the copy's partners are
    // different objects.
    for (const CSQEvent* e = list.head(); e && c; e = e->next, c = c->next)
        if (!e->isEnd()) {
            legato.push_back(e->glidePartner != nullptr);
            expected.push_back(c->glidePartner != nullptr);
        }
    EXPECT_EQ(legato, expected);
    // Gaps are none, 100, 500, 17000, 0, 7000 and 500 ticks; only the first note and the gaps of
    // 768 ticks or more give no legato.
    EXPECT_EQ(legato, (std::vector<bool>{false, true, true, false, true, false, true}));
    EXPECT_EQ(partners[1], list.head());
}
