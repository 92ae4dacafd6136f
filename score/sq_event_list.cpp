/*
 * Keeps a score's events as a singly linked list in start order, where each note is normally
 * followed directly by its end marker; linkAfter and makeEnd insert such pairs. Every edit runs
 * inside an EditScope, which raises editing and waits out a walk in progress. A reader brackets
 * each walk with tryBeginRead and endRead and skips the walk while an edit runs. Removed events
 * are retired, not deleted, until two more walks have ended. After each edit updateLegato
 * recomputes glidePartner for the whole list. The list also carries drag state, a cached tail for
 * fast appending, and a stored form of markers and events.
 */
#include "score/sq_event_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "files/cu_file.h"
#include "voice/phoneme_inventory.h"

namespace {

// Every stored event is preceded by kItem, and kEnd closes the list.
constexpr int kItem = 98;
constexpr int kEnd = 99;
constexpr int kMaxReadEvents = 1 << 18;  // far beyond any score; bounds a garbled stream
// Stands for an unbounded limit in clamps.
constexpr float kFar = std::numeric_limits<float>::max();

// An end marker has type 1 and endFlag 1, and its partner points back at the note it closes.
CSQEvent* makeEnd(CSQEvent* start, float tick) {
    CSQEvent* e = new CSQEvent;
    e->type = 1;
    e->endFlag = 1;
    e->start = tick;
    e->partner = start;
    return e;
}

}  // namespace

CSQEventList::~CSQEventList() {
    for (CSQEvent* e = first; e;) {
        CSQEvent* n = e->next;
        delete e;
        e = n;
    }
    // Retired events are deleted regardless of walk counts.
    releaseRetired(true);
}

// ---- sharing with the audio thread ----

CSQEventList::EditScope::EditScope(CSQEventList& l) : list(l) {
    // The append cache is cleared on every scope, nested ones too. append therefore reads the
    // cache before opening its own scope.
    list.appendTail = list.appendLastStart = nullptr;  // any edit may move the tail
    // Scopes nest. Only the outermost one raises editing and waits.
    if (list.editDepth++ > 0) return;
    // editing is stored before reading is checked, and tryBeginRead does the reverse, so with
    // these sequentially consistent operations at least one side sees the other.
    list.editing.store(true);
    while (list.reading.load()) std::this_thread::yield();  // at most one block's walk
}

CSQEventList::EditScope::~EditScope() {
    if (--list.editDepth > 0) return;
    // Retired events are freed while editing is still set, before a new walk can start.
    list.releaseRetired(false);
    list.editing.store(false);
}

// A false result means an edit is running and the walk must be skipped. After a true result,
// endRead must follow.
bool CSQEventList::tryBeginRead() {
    reading.store(true);
    if (editing.load()) {
        reading.store(false);
        return false;
    }
    return true;
}

void CSQEventList::endRead() {
    // The walk is counted before reading drops, and releaseRetired uses that count to age retired
    // events.
    walks.fetch_add(1);
    reading.store(false);
}

void CSQEventList::releaseRetired(bool force) {
    uint32_t now = walks.load();
    size_t kept = 0;
    for (const Retired& r : retired) {
        // An event retired at walk count w is freed once the count reaches w+2. Unsigned
        // subtraction keeps this right when the counter wraps.
        if (force || now - r.walk >= 2)
            delete r.event;
        else
            retired[kept++] = r;
    }
    retired.resize(kept);
}

void CSQEventList::retire(CSQEvent* e) {
    // next is cleared so the retired event no longer reaches into the list.
    e->tag = 0;
    e->next = nullptr;
    retired.push_back({e, walks.load()});
}

// ---- reading ----

CSQEvent* CSQEventList::findStart(float t, bool includeEnds) const {
    // Start order makes the first match the earliest event at or after t.
    for (CSQEvent* e = first; e; e = e->next)
        if (e->start >= t && (includeEnds || !e->isEnd())) return e;
    return nullptr;
}

CSQEvent* CSQEventList::findAt(float t) const {
    for (CSQEvent* e = first; e; e = e->next)
        if (!e->isEnd() && e->start == t) return e;
    return nullptr;
}

CSQEvent* CSQEventList::findNote(float t) const {
    for (CSQEvent* e = first; e; e = e->next)
        if (e->isEnd() && e->start >= t && e->partner && e->partner->start <= t) return e->partner;
    return nullptr;
}

int CSQEventList::noteCount() const {
    int n = 0;
    for (CSQEvent* e = first; e; e = e->next) n += !e->isEnd();
    return n;
}

CSQEvent* CSQEventList::lastEndAtOrBefore(float t) const {
    CSQEvent* found = nullptr;
    // Relies on start order to stop at the first event after t. A null result means insertion at
    // the head.
    for (CSQEvent* e = first; e && e->start <= t; e = e->next)
        if (e->isEnd()) found = e;
    return found;
}

CSQEvent* CSQEventList::previousNote(const CSQEvent* note) const {
    CSQEvent* prev = nullptr;
    // Walks from the head. If note is not in the list, the last note is returned.
    for (CSQEvent* e = first; e && e != note; e = e->next)
        if (!e->isEnd()) prev = e;
    return prev;
}

CSQEvent* CSQEventList::nextNote(const CSQEvent* note) const {
    for (CSQEvent* e = note ? note->next : nullptr; e; e = e->next)
        if (!e->isEnd()) return e;
    return nullptr;
}

// Touching notes are allowed: a note may begin where the previous one ends.
bool CSQEventList::insideNote(float t) const {
    for (CSQEvent* e = first; e; e = e->next)
        if (!e->isEnd() && e->start <= t && t < e->end()) return true;
    return false;
}

CSQEvent* CSQEventList::nextSelected(CSQEvent* after) const {
    for (CSQEvent* e = after ? after->next : first; e; e = e->next)
        if (!e->isEnd() && e->selected) return e;
    return nullptr;
}

// ---- editing ----

void CSQEventList::linkAfter(CSQEvent* after, CSQEvent* s, CSQEvent* e) {
    // slot is the link to rewrite: either the head or after's next. The pair is placed between it
    // and what followed.
    CSQEvent*& slot = after ? after->next : first;
    e->next = slot;
    s->next = e;
    e->partner = s;
    slot = s;
}

void CSQEventList::updateLegato() {
    CSQEvent* prev = nullptr;
    for (CSQEvent* e = first; e; e = e->next) {
        if (e->isEnd()) continue;
        // A type-0 note glides from the previous type-0 note when the gap from that note's end is
        // under kLegatoGapTicks.
        bool legato = e->type == 0 && prev && prev->type == 0 && e->start - prev->end() < kLegatoGapTicks;
        e->glidePartner = legato ? prev : nullptr;
        prev = e;
    }
}

bool CSQEventList::insertNote(float t0, float t, int pitch) {
    if (!(t >= 0 && t < 1e9f) || !(t0 >= 0 && t0 < 1e9f)) return false;
    // Both t0 and t must lie outside every note, and the next note must start at least
    // kMinNoteTicks after t.
    if (insideNote(t0) || insideNote(t)) return false;
    CSQEvent* next = findStart(t);
    if (next && next->start - t < kMinNoteTicks) return false;
    EditScope edit(*this);
    CSQEvent* s = new CSQEvent;
    s->pitch = std::clamp(pitch, 0, 127);
    s->start = t;
    s->setLyric("La");
    // The new note gets the minimum length; extendLastInserted stretches it afterwards.
    linkAfter(lastEndAtOrBefore(t), s, makeEnd(s, t + kMinNoteTicks));
    // The new note becomes the only selected event.
    for (CSQEvent* e = first; e; e = e->next) e->selected = false;
    s->selected = true;
    cursor = lastNote = s;
    updateLegato();
    return true;
}

bool CSQEventList::extendLastInserted(float t) {
    CSQEvent* note = lastNote;
    if (!note || !note->next || !note->next->isEnd()) return false;
    // The end is clamped to the next note's start, so the note never overlaps it.
    if (CSQEvent* n = nextNote(note); n && t > n->start) t = n->start;
    // Written with ! so a NaN t also fails.
    if (!(t - note->start >= kMinNoteTicks)) return false;
    EditScope edit(*this);
    note->next->start = t;
    updateLegato();
    return true;
}

CSQEvent* CSQEventList::insertSpan(float t, float end, int pitch) {
    if (!(t >= 0 && end > t && end < 1e9f) || insideNote(t)) return nullptr;
    // Fails if any note starts inside [t, end).
    if (CSQEvent* next = findStart(t); next && next->start < end) return nullptr;
    EditScope edit(*this);
    CSQEvent* s = new CSQEvent;
    s->pitch = std::clamp(pitch, 0, 127);
    s->start = t;
    linkAfter(lastEndAtOrBefore(t), s, makeEnd(s, end));
    cursor = lastNote = s;
    updateLegato();
    return s;
}

CSQEvent* CSQEventList::append(bool isStart, float tick, int pitch, int velocity) {
    // Import and recording append event after event: the tail and the last
    // start stay known from the previous append unless another edit came
    // between, so a song of n notes is built in n steps, not n^2.
    CSQEvent* tail = appendTail;
    CSQEvent* lastStart = appendLastStart;
    // The scope clears the cache, which is why it was copied just above.
    EditScope edit(*this);
    if (!tail) {
        lastStart = nullptr;
        for (CSQEvent* e = first; e; e = e->next) {
            tail = e;
            if (!e->isEnd()) lastStart = e;
        }
    }
    // Nothing here sorts or checks order. Callers append in time order, and each end marker's
    // partner is the event appended just before it.
    CSQEvent* e = new CSQEvent;
    e->start = std::isfinite(tick) ? tick : 0;
    if (isStart) {
        e->pitch = std::clamp(pitch, 0, 127);
        e->setLyric("a");
        e->phonemes[0] = language == kLanguageGerman ? 78 : 0;
        // Velocity is scaled to [0,1], so 127 gives 1.0 and 64 gives about 0.504.
        e->values[0] = float(std::clamp(velocity, 0, 127)) / 127;
        lastNote = e;
        // Only the new note's legato can change: what it follows is fixed.
        const CSQEvent* prev = lastStart;
        bool legato = e->type == 0 && prev && prev->type == 0 && e->start - prev->end() < kLegatoGapTicks;
        e->glidePartner = legato ? lastStart : nullptr;
        lastStart = e;
    } else {
        e->type = 1;
        e->endFlag = 1;
        e->partner = tail;
    }
    (tail ? tail->next : first) = e;
    cursor = e;
    appendTail = e;
    appendLastStart = lastStart;
    return e;
}

void CSQEventList::deleteNote(CSQEvent* note) {
    if (!note) return;
    // An end marker stands for its note.
    if (note->isEnd()) note = note->partner;
    CSQEvent* before = nullptr;
    CSQEvent* e = first;
    while (e && e != note) {
        before = e;
        e = e->next;
    }
    // Membership is checked before opening a scope, so a foreign event changes nothing.
    if (!e) return;  // not in this list
    EditScope edit(*this);
    CSQEvent* end = (note->next && note->next->isEnd()) ? note->next : nullptr;
    CSQEvent* after = end ? end->next : note->next;
    (before ? before->next : first) = after;
    // Fields left pointing at a removed event are cleared.
    for (CSQEvent** p : {&cursor, &lastNote, &dragNote})
        if (*p == note || (end && *p == end)) *p = nullptr;
    // Retired, not deleted, so the memory stays valid for two more walks.
    retire(note);
    if (end) retire(end);
    updateLegato();
}

void CSQEventList::selectAll(bool on) {
    // End markers are never selected.
    for (CSQEvent* e = first; e; e = e->next) e->selected = on && !e->isEnd();
}

// The caller owns the block. Copies shift so the first selected note starts at 0 and the gaps are
// kept: notes at 1000–1200 and 1500–1600 become 0–200 and 500–600. Each copy gets a fresh end
// marker.
CSQEventList* CSQEventList::copySelected() const {
    CSQEventList* block = new CSQEventList;
    block->language = language;
    CSQEvent* s = nextSelected(nullptr);
    if (!s) return block;
    float origin = s->start;
    CSQEvent* tail = nullptr;
    for (; s; s = nextSelected(s)) {
        CSQEvent* copy = s->clone();
        copy->start -= origin;
        CSQEvent* end = makeEnd(copy, s->end() - origin);
        block->linkAfter(tail, copy, end);
        tail = end;
    }
    block->updateLegato();
    return block;
}

bool CSQEventList::paste(const CSQEventList& block, float t) {
    if (!block.first || !(t >= 0 && t < 1e9f) || insideNote(t)) return false;
    float blockEnd = 0;
    // The largest start, which includes the end markers, is where the block ends.
    for (CSQEvent* e = block.first; e; e = e->next) blockEnd = std::max(blockEnd, e->start);
    // The whole block must end before the next note after t starts.
    if (CSQEvent* next = findStart(t); next && blockEnd > next->start - t) return false;
    EditScope edit(*this);
    // The pasted notes become the selection.
    selectAll(false);
    CSQEvent* after = lastEndAtOrBefore(t);
    for (CSQEvent* e = block.first; e; e = e->next) {
        if (e->isEnd()) continue;
        CSQEvent* copy = e->clone();
        copy->start = e->start + t;
        copy->selected = true;
        CSQEvent* end = makeEnd(copy, e->end() + t);
        linkAfter(after, copy, end);
        after = end;
    }
    updateLegato();
    return true;
}

bool CSQEventList::moveSelection(float dt, int dp) {
    if (!std::isfinite(dt)) return false;
    float lo = -kFar, hi = kFar;
    int minPitch = 127, maxPitch = 0;
    bool any = false;
    // Bounds dt so that no selected note crosses an unselected neighbour, and a selected first
    // note does not go below tick 0. Selected neighbours move along and set no bound.
    for (CSQEvent* s = nextSelected(nullptr); s; s = nextSelected(s)) {
        any = true;
        CSQEvent* prev = previousNote(s);
        if (!prev)
            lo = std::max(lo, -s->start);
        else if (!prev->selected)
            lo = std::max(lo, prev->end() - s->start);
        CSQEvent* next = nextNote(s);
        if (next && !next->selected) hi = std::min(hi, next->start - s->end());
        minPitch = std::min(minPitch, s->pitch);
        maxPitch = std::max(maxPitch, s->pitch);
    }
    if (!any) return false;
    // Conflicting bounds cancel the time move.
    dt = lo > hi ? 0 : std::clamp(dt, lo, hi);
    // For pitches 60 to 70, pitchLo is -60 and pitchHi is 25, so dp stays within [-60, 25] and the
    // notes stay within 0..95.
    int pitchLo = -minPitch, pitchHi = std::max(95 - maxPitch, std::min(0, pitchLo));
    dp = std::clamp(dp, std::min(pitchLo, pitchHi), pitchHi);
    if (dt == 0 && dp == 0) return false;
    EditScope edit(*this);
    for (CSQEvent* s = nextSelected(nullptr); s; s = nextSelected(s)) {
        s->start += dt;
        if (s->next && s->next->isEnd()) s->next->start += dt;
        s->pitch += dp;
    }
    updateLegato();
    return true;
}

bool CSQEventList::grab(float t, int pitch) {
    dragModeValue = kDragNone;
    dragNote = findNote(t);
    if (!dragNote) return false;
    selectAll(false);
    dragNote->selected = true;
    dragGrabTick = t;
    dragStart = dragNote->start;
    dragEnd = dragNote->end();
    float length = dragEnd - dragStart;
    // A different pitch means a pitch drag. Otherwise the half of the note that was hit picks
    // start or end. A note shorter than kMinNoteTicks at the grabbed pitch gives no drag.
    if (pitch != dragNote->pitch)
        dragModeValue = kDragPitch;
    else if (length >= kMinNoteTicks)
        dragModeValue = t < dragStart + length / 2 ? kDragStart : kDragEnd;
    return dragModeValue != kDragNone;
}

void CSQEventList::setDragMoveMode() {
    if (dragNote) dragModeValue = kDragMove;
}

void CSQEventList::releaseDrag() {
    dragModeValue = kDragNone;
    dragNote = nullptr;
}

void CSQEventList::drag(float t, int pitch, bool link) {
    CSQEvent* note = dragNote;
    // The dragged note must still be followed by its own end marker.
    if (!note || !std::isfinite(t) || !note->next || !note->next->isEnd()) return;
    CSQEvent* end = note->next;
    CSQEvent* prev = previousNote(note);
    CSQEvent* next = nextNote(note);
    EditScope edit(*this);
    switch (dragModeValue) {
    case kDragPitch: note->pitch = std::clamp(pitch, 0, 127); break;
    case kDragStart: {
        // With link set, a neighbour whose end lies within 1 tick of this start moves along,
        // keeping at least kMinNoteTicks itself. prev->next is that neighbour's end marker.
        bool together = link && prev && std::fabs(prev->end() - note->start) <= 1;
        float lo = !prev ? 0 : together ? prev->start + kMinNoteTicks : prev->end();
        float hi = end->start - kMinNoteTicks;
        if (lo > hi) break;
        note->start = std::clamp(t, lo, hi);
        if (together) prev->next->start = note->start;
        break;
    }
    case kDragEnd: {
        // Same linking rule at the end side, with the next note's start following the end marker.
        bool together = link && next && std::fabs(next->start - end->start) <= 1;
        float lo = note->start + kMinNoteTicks;
        float hi = !next ? kFar : together ? next->end() - kMinNoteTicks : next->start;
        if (lo > hi) break;
        end->start = std::clamp(t, lo, hi);
        if (together) next->start = end->start;
        break;
    }
    case kDragMove: {
        float length = dragEnd - dragStart;
        float lo = prev ? prev->end() : 0;
        float hi = next ? next->start - length : kFar;
        if (lo > hi) break;
        // Keeps the length and the offset from the grab tick. For example, a note 1000–1200
        // grabbed at 1100 and moved to 1300 becomes 1200–1400 if the neighbours allow.
        note->start = std::clamp(dragStart + (t - dragGrabTick), lo, hi);
        end->start = note->start + length;
        break;
    }
    case kDragNone: break;
    }
    updateLegato();
}

bool CSQEventList::setLyricAndPhonemes(float t, const char* lyric, const uint8_t* numbers, const uint8_t* bytes) {
    CSQEvent* note = findAt(t);
    if (!note) return false;
    EditScope edit(*this);
    note->setLyric(lyric);
    bool ended = false;
    for (int i = 0; i < kNotePhonemes; ++i) {
        int n = numbers ? numbers[i] : kNoPhoneme;
        // The first number at or beyond kPhonemeNumbers ends the list. That slot and every later
        // one get kNoPhonemeId and byte 0, and the ones before store the id 2·n.
        ended = ended || n >= kPhonemeNumbers;
        note->phonemes[i] = ended ? kNoPhonemeId : uint8_t(2 * n);
        note->phonemeBytes[i] = ended || !bytes ? 0 : bytes[i];
    }
    // The phoneme timing is marked invalid and the hand-edit mark is reset.
    note->handEdited = 0;
    note->timingValid = false;
    return true;
}

int CSQEventList::collectWordBefore(const char* syllables[16]) const {
    CSQEvent* notes[16];
    // The word is collected before the first selected note.
    int count = collectWordBefore(nextSelected(nullptr), notes);
    for (int i = 0; i < count; ++i) syllables[i] = notes[i]->lyric;
    return count;
}

int CSQEventList::collectWordBefore(const CSQEvent* note, CSQEvent* notes[16]) const {
    if (!note) return 0;
    int count = 0;
    for (CSQEvent* e = first; e && e != note; e = e->next) {
        if (e->isEnd()) continue;
        // A note without a trailing hyphen closes the word in progress, so only the run directly
        // before note is kept. At most 16 notes of it are stored.
        if (!e->wordContinues()) {
            count = 0;
            continue;
        }
        if (count < 16) notes[count++] = e;
    }
    // A run ending in a bare "-" counts only if note itself begins with a hyphen.
    if (count > 0 && std::strcmp(notes[count - 1]->lyric, "-") == 0 && !note->startsWithHyphen()) return 0;
    return count;
}

void CSQEventList::pasteAutomation(const CSQEvent& source, int selector) {
    // 16 copies the pitch curve and every lane, 17 only the pitch curve, and 18 to 22 one lane
    // each. Other selectors do nothing.
    if (selector < 16 || selector > 22) return;
    EditScope edit(*this);
    auto copyLane = [&](CSQEvent* to, int lane) { std::memcpy(to->lanes[lane], source.lanes[lane], sizeof to->lanes[lane]); };
    for (CSQEvent* s = nextSelected(nullptr); s; s = nextSelected(s)) {
        // The source is skipped when it is itself selected.
        if (s == &source) continue;
        switch (selector) {
        case 16:
            std::memcpy(s->pitchCurve, source.pitchCurve, sizeof s->pitchCurve);
            for (int l = 0; l < kNoteLanes; ++l) copyLane(s, l);
            break;
        case 17: std::memcpy(s->pitchCurve, source.pitchCurve, sizeof s->pitchCurve); break;
        case 18: copyLane(s, kNoteLaneVibrato); break;
        case 19: copyLane(s, kNoteLaneVolume); break;
        case 20: copyLane(s, kNoteLaneTension); break;
        case 21: copyLane(s, kNoteLaneOpen); break;
        case 22: copyLane(s, kNoteLaneBreath); break;
        }
    }
}

void CSQEventList::clear() {
    EditScope edit(*this);
    // Every event is retired, so a walk may still see them.
    for (CSQEvent* e = first; e;) {
        CSQEvent* n = e->next;
        retire(e);
        e = n;
    }
    first = cursor = lastNote = dragNote = nullptr;
    dragModeValue = kDragNone;
}

void CSQEventList::replaceWith(CSQEventList& other) {
    if (&other == this) return;
    EditScope edit(*this);
    // The nested clear retires this list's events first, and then this list takes over other's
    // chain. other's retired events stay with other.
    clear();
    first = other.first;
    other.first = other.cursor = other.lastNote = other.dragNote = nullptr;
    other.dragModeValue = kDragNone;
    other.appendTail = other.appendLastStart = nullptr;
    updateLegato();
}

// ---- stored form ----

void CSQEventList::write(CUFile& f) const {
    for (CSQEvent* e = first; e; e = e->next) {
        // An event with no successor that is not an end marker is left out.
        if (!e->next && !e->isEnd()) break;  // a note still being recorded has no end yet
        f.writeInt(kItem);
        e->write(f);
    }
    f.writeInt(kEnd);
}

uint32_t CSQEventList::storedSize() const {
    uint32_t size = 4;
    for (CSQEvent* e = first; e; e = e->next)
        if (e->next || e->isEnd()) size += 4 + CSQEvent::storedSize(*e);
    return size;
}

bool CSQEventList::read(CUFile& f) {
    // Read into a chain of its own so a broken stream leaves the list alone.
    std::vector<CSQEvent*> events;
    bool ok = true;
    for (int n = 0;; ++n) {
        int marker = f.readInt();
        if (f.readFailed() || f.status() != CUFile::kStatusReady) {
            ok = false;
            break;
        }
        if (marker != kItem) {
            ok = marker == kEnd;  // anything else is a damaged stream, not the end of the list
            break;
        }
        CSQEvent* e = new CSQEvent;
        events.push_back(e);
        // The event is pushed before the limit check, so it is deleted with the rest on failure.
        if (n >= kMaxReadEvents || !e->read(f, f.version)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (CSQEvent* e : events) delete e;
        return false;
    }

    // Keep whole notes only (a start directly followed by its end), in order
    // of their starts, whatever the stored bytes said.
    struct Pair {
        CSQEvent* start;
        CSQEvent* end;
    };
    std::vector<Pair> notes;
    for (size_t i = 0; i < events.size(); ++i) {
        CSQEvent* e = events[i];
        if (!e->isEnd() && i + 1 < events.size() && events[i + 1]->isEnd()) {
            // A lone end marker, or a start not directly followed by an end, is deleted. The end's
            // start is raised to at least the note's start.
            CSQEvent* end = events[++i];
            e->pitch = std::clamp(e->pitch, 0, 127);
            end->pitch = 0;
            end->start = std::max(end->start, e->start);
            notes.push_back({e, end});
        } else {
            delete e;
        }
    }
    // A stable sort keeps the stored order between notes with equal starts.
    std::stable_sort(notes.begin(), notes.end(), [](const Pair& a, const Pair& b) { return a.start->start < b.start->start; });

    EditScope edit(*this);
    // The old events are replaced only once the whole stream has been read and checked.
    clear();
    CSQEvent* tail = nullptr;
    for (const Pair& p : notes) {
        linkAfter(tail, p.start, p.end);
        tail = p.end;
    }
    updateLegato();
    return true;
}
