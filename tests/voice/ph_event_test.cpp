/*
 * Tests for the phoneme event builder and its queue, driven through a synthetic model and
 * hand-built note lists. makeModel gives each slot formants that encode the slot number, so
 * isFilter can tell which slot a formant block came from by its first frequency alone. Score links
 * start and end events the way a part's list does. Each render test fills a CSQPhonemeQueue from
 * renderNote or build, then drain copies its entries out in order, and assertions check each
 * entry's kind, level, ramp and time against values traced from the builder's formulas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "score/sq_event.h"
#include "score/sq_phoneme_queue.h"
#include "voice/ph_event.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

namespace {

// Phoneme ids (English).
constexpr int AA = 0, B = 12, D = 16, G = 28, K = 38, L = 40, S = 56, T = 60, UW = 66, Z = 74;

// A model whose formants tell their slot: F(k) of slot s = 100 s + 10 k + 200.
std::unique_ptr<CPhoneme> makeModel() {
    // Slot 0 gets F1 = 200 and F2 = 210, and slot 1 gets F1 = 300. Every timing row is the same:
    // levels 0.5/0.6/0.7, attacks 0.01, decays 0.02 and sustains 0.03, so expected ramps and
    // levels can be written as plain numbers.
    auto m = std::make_unique<CPhoneme>();
    for (int s = 0; s < kPhonemeSlots; ++s) {
        for (int k = 0; k < 10; ++k) {
            m->formants[s][k][0] = float(100 * s + 10 * k + 200);
            m->formants[s][k][1] = 1.0f;
            m->formants[s][k][2] = 50.0f + float(k);
        }
        for (int b = 0; b < 48; ++b) m->spectra[s][b] = 0.01f * float(b);
    }
    for (int n = 0; n < kPhonemeNumbers; ++n) {
        float* t = m->timeModel[n];
        t[CPhoneme::kLevel1] = 0.5f, t[CPhoneme::kLevel2] = 0.6f, t[CPhoneme::kLevel3] = 0.7f;
        t[CPhoneme::kAttack1] = t[CPhoneme::kAttack2] = t[CPhoneme::kAttack3] = 0.01f;
        t[CPhoneme::kDecay1] = t[CPhoneme::kDecay2] = t[CPhoneme::kDecay3] = 0.02f;
        t[CPhoneme::kSustain1] = t[CPhoneme::kSustain2] = t[CPhoneme::kSustain3] = 0.03f;
    }
    return m;
}

// A part's list: notes of (start, end, ids, lyric) linked start -> end -> next start.
struct Score {
    std::vector<std::unique_ptr<CSQEvent>> events;
    // Appends a start/end pair and links the previous tail's next to the new start. The returned
    // start stays valid because the unique_ptrs own it and moving them into the vector keeps the
    // object in place. At most 32 ids are copied. A timed note splits its length evenly, so {K,
    // AA} gets 0.5 each; untimed notes leave the fractions untouched and timingValid unset.
    CSQEvent* add(float start, float end, std::vector<int> ids, const char* lyric = "la", bool timed = true) {
        auto s = std::make_unique<CSQEvent>();
        auto e = std::make_unique<CSQEvent>();
        s->start = start;
        s->pitch = 60;
        e->start = end;
        e->endFlag = 1;
        e->type = 1;
        for (size_t i = 0; i < ids.size() && i < 32; ++i) s->phonemes[i] = uint8_t(ids[i]);
        s->setLyric(lyric);
        if (timed && !ids.empty()) {
            s->timingValid = true;
            for (size_t i = 0; i < ids.size() && i < 32; ++i) s->fractions[i] = 1.0f / float(ids.size());
        }
        s->next = e.get();
        e->partner = s.get();
        if (!events.empty()) events.back()->next = s.get();
        CSQEvent* r = s.get();
        events.push_back(std::move(s));
        events.push_back(std::move(e));
        return r;
    }
};

// Copies entries from head() until it returns null and consumes each one, so the queue is empty
// afterwards and the result keeps commit order.
std::vector<CPHEntry> drain(CPHEvent& q) {
    std::vector<CPHEntry> out;
    while (const CPHEntry* e = q.head()) {
        out.push_back(*e);
        q.consume();
    }
    return out;
}

// Matches a voiced source entry (mode 0) by level in source[0], ramp in source[2] and start time.
bool isVoice(const CPHEntry& e, float level, float ramp, float t) {
    return e.kind == kPHSource && e.mode == 0 && std::fabs(e.source[0] - level) < 1e-5f &&
           std::fabs(e.source[2] - ramp) < 1e-5f && std::fabs(e.time - t) < 1e-5f;
}
// Identifies the slot by F1 alone, using makeModel's rule 100 * slot + 200.
bool isFilter(const CPHEntry& e, int slot, float ramp, float t) {
    return e.kind == kPHFormant && std::fabs(e.frequency[0] - float(100 * slot + 200)) < 1e-3f &&
           std::fabs(e.ramp[0] - ramp) < 1e-5f && std::fabs(e.time - t) < 1e-5f;
}

// 100 commits leave 63 pending. The first 62 hold times 0 to 61 in order, and the 63rd holds 62,
// so later commits never displaced an unread entry.
TEST(PHEventQueue, RingKeepsUnreadEntriesAndOverwritesTheLastWhenFull) {
    CSQPhonemeQueue q;
    for (int i = 0; i < 100; ++i) {
        CPHEntry& e = q.writeEntry();
        e.kind = kPHSource;
        e.time = float(i);
        q.commit();
    }
    EXPECT_EQ(q.pending(), 63);
    std::vector<CPHEntry> all = drain(q);
    ASSERT_EQ(all.size(), 63u);
    for (int i = 0; i < 62; ++i) EXPECT_EQ(all[i].time, float(i));
    EXPECT_EQ(all[62].time, 62.0f);  // later commits were dropped, never an unread entry

    for (int i = 0; i < 5; ++i) {
        q.writeEntry().time = 1.0f + float(i);
        q.commit();
    }
    // makeDue sets the time of every pending entry to 0. discard then clears what was just
    // committed, so the queue ends up empty.
    q.makeDue();
    for (const CPHEntry& e : drain(q)) EXPECT_EQ(e.time, 0.0f);
    q.writeEntry().time = 3;
    q.commit();
    q.discard();
    EXPECT_TRUE(q.empty());
}

// Each case is (previous, current, next) classes and the builder expected for them. An affricate
// or an empty current class gives kNone. The last case shows that out-of-range neighbour values
// such as 9 and -3 choose the same builder as none, none.
TEST(PHEventQueue, DispatchTableChoosesBuilderByClasses) {
    const int none = kClassNone, vow = kClassVowel, liq = kClassLiquid, fri = kClassFricative,
              aff = kClassAffricative, plo = kClassPlosive, nas = kClassNasal;
    struct Case {
        int p, c, n, builder;
    } cases[] = {
        {none, vow, none, CPHEvent::kVowelIsolated},      {none, vow, plo, CPHEvent::kVowelAfterSilence},
        {vow, vow, none, CPHEvent::kVowelPhraseEnd},      {vow, vow, nas, CPHEvent::kVowelAfterVowel},
        {plo, vow, none, CPHEvent::kVowelAfterPlosiveEnd}, {plo, vow, fri, CPHEvent::kVowelAfterPlosive},
        {nas, vow, none, CPHEvent::kVowelPhraseEnd},      {fri, vow, liq, CPHEvent::kVowelBeforeVoiced},
        {aff, vow, plo, CPHEvent::kVowelBeforeObstruent}, {liq, vow, aff, CPHEvent::kVowelBeforeObstruent},
        {vow, plo, none, CPHEvent::kPlosivePhraseEnd},    {none, plo, vow, CPHEvent::kPlosiveAfterSilence},
        {fri, plo, plo, CPHEvent::kPlosiveAfterSound},    {none, nas, none, CPHEvent::kNasalPhraseEnd},
        {vow, nas, plo, CPHEvent::kNasalBeforePlosive},   {none, nas, fri, CPHEvent::kNasalAfterSilence},
        {liq, nas, vow, CPHEvent::kNasalAfterSound},      {vow, liq, none, CPHEvent::kLiquidPhraseEnd},
        {vow, liq, fri, CPHEvent::kLiquidBeforeFricative}, {vow, liq, plo, CPHEvent::kLiquidBeforePlosive},
        {nas, liq, aff, CPHEvent::kLiquidAfterVoiced},    {fri, liq, vow, CPHEvent::kLiquidAfterUnvoiced},
        {none, liq, nas, CPHEvent::kLiquidAfterUnvoiced}, {vow, fri, none, CPHEvent::kFricativePhraseEnd},
        {vow, fri, plo, CPHEvent::kFricativeBeforePlosive}, {none, fri, vow, CPHEvent::kFricativeSilenceVowel},
        {plo, fri, vow, CPHEvent::kFricativeBeforeVowel}, {none, fri, nas, CPHEvent::kFricativeAfterSilence},
        {vow, fri, aff, CPHEvent::kFricativeBetween},     {vow, aff, vow, CPHEvent::kNone},
        {vow, none, vow, CPHEvent::kNone},                {9, vow, -3, CPHEvent::kVowelIsolated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPHEvent::dispatch(c.p, c.c, c.n), c.builder) << c.p << " " << c.c << " " << c.n;
}

TEST(PHEventRender, IsolatedVowelGivesOnsetFilterGlideMarkerRelease) {
    auto m = makeModel();
    Score sc;
    CSQEvent* n = sc.add(0, 15360, {AA});  // one beat at 120 BPM: 0.5 s
    n->phonemeBytes[0] = 1;                // primary stress: V = 0.95
    CSQPhonemeQueue q;
    q.setArticulationSpeed(0);  // S = 1
    q.renderNote(*m, *n, nullptr, 120, false);
    std::vector<CPHEntry> e = drain(q);
    ASSERT_EQ(e.size(), 5u);
    const float Dur = 0.5f, g = std::min(0.7f * Dur, 0.8f), u = Dur - g - 0.02f, mk = std::max(u, Dur / 2);
    EXPECT_TRUE(isVoice(e[0], 0.95f, std::min(0.3f * Dur, 0.03f), 0));
    EXPECT_TRUE(isFilter(e[1], AA, 0, 0));
    EXPECT_TRUE(isFilter(e[2], AA + 1, g, u));
    EXPECT_EQ(e[3].kind, kPHMainVowel);
    EXPECT_NEAR(e[3].time, mk, 1e-5f);
    EXPECT_TRUE(isVoice(e[4], 0, 0.08f, std::max(mk, Dur - 0.08f)));
    EXPECT_EQ(e[1].phonemeClass, kClassVowel);
}

// An English model sings a German lyric: ä is a vowel and ch a fricative
// there too, sung from the model's own slots (the English tables alone class
// them as nothing, and the note was silent).
TEST(PHEventRender, EnglishModelSingsGermanOnlyPhonemes) {
    auto m = makeModel();
    // Fills slotClasses from the class of each slot's number (s / 2), so the render reads classes
    // from the model rather than from English tables alone.
    for (int s = 0; s < kPhonemeSlots; ++s) m->slotClasses[s] = m->phonemeClassOf(s / 2);  // as loading does
    ASSERT_EQ(m->language, kLanguageEnglish);
    const int eLong = 84, ach = 106;  // E: and x
    Score sc;
    CSQEvent* n = sc.add(0, 15360, {eLong, ach});
    CSQPhonemeQueue q;
    q.setArticulationSpeed(0);
    q.renderNote(*m, *n, nullptr, 120, false);
    std::vector<CPHEntry> e = drain(q);
    // Counts vowel formant blocks whose F1 is slot 84's 8600 Hz, and noise sources, which are
    // source entries with a nonzero mode.
    int vowelFilters = 0, noises = 0;
    for (const CPHEntry& x : e) {
        if (x.kind == kPHFormant && x.phonemeClass == kClassVowel)
            vowelFilters += std::fabs(x.frequency[0] - float(100 * eLong + 200)) < 1e-3f;
        if (x.kind == kPHSource && x.mode != 0) ++noises;
    }
    EXPECT_GE(vowelFilters, 1) << "E: sings from its own slot";
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](const CPHEntry& x) { return x.kind == kPHSource && x.mode == 0 && x.source[0] > 0; }))
        << "the voice comes on";
    EXPECT_GE(noises, 1) << "x makes its noise";
}

TEST(PHEventRender, SameVowelCarriedIntoHyphenNoteHasNoGlideOrApproach) {
    auto m = makeModel();
    // At 120 BPM, 15360 ticks is 0.5 s, so a 768-tick gap is 0.025 s. One tick less and the glide
    // to AA + 1 is dropped; at 768 exactly one glide is emitted.
    for (float gap : {767.0f, 768.0f}) {
        Score sc;
        CSQEvent* a = sc.add(0, 15360, {K, AA});
        sc.add(15360 + gap, 30720, {AA}, "-");
        CSQPhonemeQueue q;
        q.renderNote(*m, *a, nullptr, 120, false);
        int glides = 0;
        for (const CPHEntry& e : drain(q))
            if (e.kind == kPHFormant && e.frequency[0] == float(100 * (AA + 1) + 200)) ++glides;
        EXPECT_EQ(glides, gap < 768 ? 0 : 1) << gap;
    }
    // A different first phoneme in the next note leads to a plosive approach
    // block (F1 lowered to 0.8) after the glide.
    Score sc;
    CSQEvent* a = sc.add(0, 15360, {AA});
    sc.add(15360, 30720, {D, AA}, "da");
    CSQPhonemeQueue q;
    q.setArticulationSpeed(0);
    q.renderNote(*m, *a, nullptr, 120, false);
    std::vector<CPHEntry> e = drain(q);
    ASSERT_GE(e.size(), 5u);
    const CPHEntry& ap = e[4];
    // With F2 = 310 for slot AA + 1, the approach F1 is 0.8 * 300 = 240 and F2 is (0.38 * 310 +
    // 1223 + 310) / 2 = 825.4. This block starts 0.02 s before the note's end at 0.5 s and ramps
    // over that same 0.02 s.
    const float f2 = float(100 * (AA + 1) + 210);
    EXPECT_NEAR(ap.frequency[0], 0.8f * float(100 * (AA + 1) + 200), 1e-3f);
    EXPECT_NEAR(ap.frequency[1], (0.38f * f2 + 1223 + f2) / 2, 1e-2f);
    EXPECT_NEAR(ap.ramp[0], 0.02f, 1e-6f);
    EXPECT_NEAR(ap.time, 0.5f - 0.02f, 1e-5f);
}

TEST(PHEventRender, LabialReleaseRampsToTheVowel) {
    auto m = makeModel();
    Score sc;
    CSQEvent* n = sc.add(0, 15360, {B, AA});
    // 0.01 of 0.5 s is 5 ms, and this note's level for B is 2.0. That level doubles the noise
    // level but not the voice onset.
    n->fractions[0] = 0.01f;  // 5 ms plosive: r = min(D, 0.02 S)
    n->fractions[1] = 0.99f;
    n->levels[0] = 2.0f;
    CSQPhonemeQueue q;
    q.setArticulationSpeed(0);
    q.renderNote(*m, *n, nullptr, 120, false);
    std::vector<CPHEntry> e = drain(q);
    ASSERT_GE(e.size(), 5u);
    EXPECT_TRUE(isVoice(e[0], 0.8f, 0.03f, 0));  // B's own onset is not scaled
    EXPECT_EQ(e[1].kind, kPHSpectrum);
    EXPECT_EQ(e[2].kind, kPHSource);
    EXPECT_EQ(e[2].mode, 1);
    EXPECT_NEAR(e[2].source[0], 0.5f * 2.0f, 1e-6f);  // noise level x phoneme level
    const CPHEntry& shape = e[3];
    EXPECT_EQ(shape.frequency[0], 50.0f);
    EXPECT_EQ(shape.level[0], 0.5f);
    // The release shape sets F2 = 0.813 * 210 + 231 = 401.73 from AA's F2. Its levels are 0.5 in
    // band 0, 0 in bands 1 to 7 and 1 in band 8.
    EXPECT_NEAR(shape.frequency[1], 0.813f * float(100 * AA + 210) + 231, 1e-2f);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(shape.level[k], 0.0f) << k;
    EXPECT_EQ(shape.level[8], 1.0f);
    EXPECT_TRUE(isFilter(e[4], AA, 0.005f, 0));
}

// Each place of a stop has one locus: a vowel before the stop bends F2 half
// way to it, and the release into that vowel starts there. The vowel's two
// halves are given the same F2, so both read the same vowel formant.
TEST(PHEventRender, ApproachAndReleaseOfAPlaceShareOneLocus) {
    struct Case {
        int stop, vowel;
        bool bends;  // t and k keep the vowel's formants on the approach
    } cases[] = {{B, AA, true}, {D, AA, true}, {G, AA, true}, {G, UW, true}, {T, AA, false}, {K, UW, false}};
    auto firstBlock = [](const std::vector<CPHEntry>& e) {
        for (const CPHEntry& x : e)
            if (x.kind == kPHFormant && x.phonemeClass == kClassNone) return x;
        ADD_FAILURE() << "no formant block";
        return CPHEntry();
    };
    for (const Case& k : cases) {
        auto m = makeModel();
        // Copying the vowel's first-half formants into its second-half slot makes the approach and
        // the release read identical vowel formants.
        for (int f = 0; f < 10; ++f) m->formants[k.vowel + 1][f][0] = m->formants[k.vowel][f][0];
        const float own1 = m->formants[k.vowel][0][0], own2 = m->formants[k.vowel][1][0];
        CPHEvent q;
        CPHContext c;
        // Builds the vowel before the stop, then reuses the same context as the stop before the
        // vowel with D = 0.1. In each case the first classless formant block is the one compared.
        c.C = k.vowel, c.N = k.stop, c.T0 = 0, c.T1 = 0.5f, c.D = 0.5f;
        q.build(*m, c);
        const CPHEntry approach = firstBlock(drain(q));
        c.C = k.stop, c.N = k.vowel, c.D = 0.1f, c.T1 = 0.1f;
        q.build(*m, c);
        const CPHEntry release = firstBlock(drain(q));
        if (!k.bends) {
            EXPECT_EQ(approach.frequency[0], own1) << k.stop;
            EXPECT_EQ(approach.frequency[1], own2) << k.stop;
            continue;
        }
        // For bending stops, the approach F1 is 0.8 of the vowel's own F1, and its F2 is the
        // midpoint between the release's F2 and the vowel's own F2.
        EXPECT_EQ(approach.frequency[0], 0.8f * own1) << k.stop;
        EXPECT_NE(release.frequency[1], own2) << k.stop;
        EXPECT_NEAR(approach.frequency[1], (release.frequency[1] + own2) / 2, 1e-2f) << k.stop << " " << k.vowel;
        if (k.stop == G) EXPECT_EQ(approach.frequency[2], release.frequency[2]) << k.vowel;  // the velar pinch
    }
}

TEST(PHEventRender, UntimedNoteIsTimedWithoutChangingTheScore) {
    auto m = makeModel();
    Score sc;
    // 30720 ticks is 1 s at 120 BPM. timed = false leaves timingValid off, and the render must
    // time the phonemes without setting it.
    CSQEvent* n = sc.add(0, 30720, {S, AA, L}, "sal", false);
    CSQPhonemeQueue q;
    q.renderNote(*m, *n, nullptr, 120, false);
    EXPECT_FALSE(n->timingValid);
    float lastTime = 0;
    for (const CPHEntry& e : drain(q)) lastTime = std::max(lastTime, e.time);
    EXPECT_GT(lastTime, 0.5f);  // the phonemes spread over the second
    EXPECT_LE(lastTime, 1.0f);
}

TEST(PHEventRender, ThirtySecondPhonemeIsNeverRendered) {
    auto m = makeModel();
    // 120 is the id of a classless number, so these entries emit nothing but still take up time in
    // the note.
    const int silent = 2 * 60;  // a number without a class: no events, time elapses
    // With 32 ids, a vowel at index 30 renders but one at index 31 leaves the queue empty.
    for (int vowelAt : {30, 31}) {
        std::vector<int> ids(32, silent);
        ids[vowelAt] = AA;
        Score sc;
        CSQEvent* n = sc.add(0, 15360, ids);
        CSQPhonemeQueue q;
        q.renderNote(*m, *n, nullptr, 120, false);
        EXPECT_EQ(q.empty(), vowelAt == 31) << vowelAt;
    }
}

TEST(PHEventRender, BadNotesRenderNothing) {
    auto m = makeModel();
    Score sc;
    CSQEvent* n = sc.add(0, 15360, {AA});
    CSQPhonemeQueue q;
    // Three inputs that must all emit nothing: a start event of type 2, an end event, and a legato
    // render whose previous event has tag 0.
    n->type = 2;
    q.renderNote(*m, *n, nullptr, 120, false);
    n->type = 0;
    q.renderNote(*m, *n->next, nullptr, 120, false);  // an end event
    CSQEvent broken;
    broken.tag = 0;
    q.renderNote(*m, *n, &broken, 120, true);
    EXPECT_TRUE(q.empty());
}

TEST(PHEventRender, LegatoTakesThePreviousNotesLastPhoneme) {
    auto m = makeModel();
    Score sc;
    CSQEvent* a = sc.add(0, 15360, {AA, L});
    CSQEvent* b = sc.add(15400, 30720, {AA});
    // After a liquid the vowel builder skips its own initial filter (P liquid,
    // next none: phrase end with lag 0.05); without legato it is isolated.
    CSQPhonemeQueue q;
    // With legato, a's last phoneme L becomes the previous phoneme. Entry 1 must then not be the
    // zero-ramp filter at time 0 that the plain render emits.
    q.renderNote(*m, *b, a, 120, true);
    std::vector<CPHEntry> legato = drain(q);
    q.renderNote(*m, *b, a, 120, false);
    std::vector<CPHEntry> plain = drain(q);
    ASSERT_FALSE(legato.empty());
    EXPECT_TRUE(isFilter(plain[1], AA, 0, 0));
    EXPECT_FALSE(legato[1].kind == kPHFormant && legato[1].time == 0 && legato[1].ramp[0] == 0);
}

TEST(PHEventRender, FricativeNoiseStretchesSustainAndVoicedFricativeUsesFrication) {
    auto m = makeModel();
    CSQPhonemeQueue q;
    CPHContext c;
    // Context: a vowel before, Z, then a vowel after, with the note spanning 1.0 to 1.2 s.
    c.P = AA, c.C = Z, c.N = AA, c.T0 = 1, c.T1 = 1.2f, c.D = 0.2f, c.S = 1;
    q.build(*m, c);  // fricative before vowel, P vowel
    std::vector<CPHEntry> e = drain(q);
    ASSERT_GE(e.size(), 5u);
    // F1 200 is slot AA's, so the opening block comes from the next vowel, and its ramp is 0.2 / 2
    // = 0.1.
    EXPECT_EQ(e[0].frequency[0], 200.0f);      // frication block from N: the voice bar
    EXPECT_NEAR(e[0].ramp[0], 0.1f, 1e-6f);     // ramp D/2
    EXPECT_TRUE(isVoice(e[1], 0.6f, 0.02f, 1));
    const float w = 0;  // only the affricates wait before the frication noise
    EXPECT_EQ(e[2].kind, kPHSpectrum);
    EXPECT_NEAR(e[2].time, 1 + w, 1e-5f);
    // Noise over the rest plus half a decay, its sustain stretched to fill it.
    EXPECT_EQ(e[3].mode, 1);
    // Traced: (0.2 - 0 + 0.01) - 0.01 - 0.02 = 0.18 s of sustain.
    EXPECT_NEAR(e[3].source[3], (0.2f - w + 0.01f) - 0.01f - 0.02f, 1e-5f);
    // v = min(0.06, 0.06) = 0.06, so the AA filter starts at 1.2 - 0.06 = 1.14.
    const float v = std::min(0.3f * 0.2f, 0.06f);
    EXPECT_TRUE(isFilter(e[4], AA, v, 1.2f - v));
}

}  // namespace
