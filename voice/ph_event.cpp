// The queue, the dispatch over phoneme classes, the event helpers every
// builder writes through and the rendering of a note. The builders of each
// phoneme class are in ph_vowels.cpp, ph_plosives.cpp, ph_nasals.cpp,
// ph_liquids.cpp and ph_fricatives.cpp.
#include "voice/ph_event.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "voice/ph_articulation.h"
#include "voice/phoneme.h"
#include "voice/phoneme_inventory.h"

using namespace articulation;

namespace {

// The 7x7x7 table over (previous, current, next) class.
struct DispatchTable {
    // b[previous][current][next] holds a Builder value. The table starts zeroed, so any
    // combination not set below stays kNone, and build() then writes nothing.
    unsigned char b[7][7][7];
};

// The table is built at compile time, so dispatch costs one lookup on the audio thread. For every
// previous and next class, the loops fill the planes of five current classes: vowel, plosive,
// nasal, liquid and fricative. The planes for a current class of none or affricative stay kNone.
constexpr DispatchTable makeTable() {
    DispatchTable t{};
    constexpr int none = kClassNone, vow = kClassVowel, liq = kClassLiquid, fri = kClassFricative,
                  aff = kClassAffricative, plo = kClassPlosive, nas = kClassNasal;
    for (int p = 0; p < 7; ++p)
        for (int n = 0; n < 7; ++n) {
            // vowel
            int v = 0;
            // The previous class is tested first. After silence, a vowel or a plosive, the next
            // class only chooses between phrase end and not. After any other class, the next class
            // decides: fricative-vowel-nasal gives kVowelBeforeVoiced, and fricative-vowel-plosive
            // gives kVowelBeforeObstruent.
            if (p == none) v = n == none ? CPHEvent::kVowelIsolated : CPHEvent::kVowelAfterSilence;
            else if (p == vow) v = n == none ? CPHEvent::kVowelPhraseEnd : CPHEvent::kVowelAfterVowel;
            else if (p == plo) v = n == none ? CPHEvent::kVowelAfterPlosiveEnd : CPHEvent::kVowelAfterPlosive;
            else if (n == none) v = CPHEvent::kVowelPhraseEnd;
            else if (n == vow || n == liq || n == nas) v = CPHEvent::kVowelBeforeVoiced;
            else v = CPHEvent::kVowelBeforeObstruent;
            t.b[p][vow][n] = (unsigned char)v;

            // plosive
            if (n == none) v = CPHEvent::kPlosivePhraseEnd;
            else v = p == none ? CPHEvent::kPlosiveAfterSilence : CPHEvent::kPlosiveAfterSound;
            // The class of the next phoneme does not matter to a plosive. Only whether there is a
            // next phoneme, and whether something comes before, choose the builder.
            t.b[p][plo][n] = (unsigned char)v;

            // nasal
            if (n == none) v = CPHEvent::kNasalPhraseEnd;
            else if (n == plo) v = CPHEvent::kNasalBeforePlosive;
            else v = p == none ? CPHEvent::kNasalAfterSilence : CPHEvent::kNasalAfterSound;
            // Phrase end is tested before the plosive case, and both are tested before the
            // silence-or-sound split.
            t.b[p][nas][n] = (unsigned char)v;

            // liquid
            if (n == none) v = CPHEvent::kLiquidPhraseEnd;
            else if (n == fri) v = CPHEvent::kLiquidBeforeFricative;
            else if (n == plo) v = CPHEvent::kLiquidBeforePlosive;
            else if (p == vow || p == liq || p == nas) v = CPHEvent::kLiquidAfterVoiced;
            else v = CPHEvent::kLiquidAfterUnvoiced;
            // The next class is tested before the previous one. A vowel, liquid or nasal before
            // counts as voiced. Silence, a fricative, a plosive or an affricative before gives
            // kLiquidAfterUnvoiced. For example, none-liquid-vowel gives kLiquidAfterUnvoiced.
            t.b[p][liq][n] = (unsigned char)v;

            // fricative
            if (n == none) v = CPHEvent::kFricativePhraseEnd;
            else if (n == plo) v = CPHEvent::kFricativeBeforePlosive;
            else if (n == vow) v = p == none ? CPHEvent::kFricativeSilenceVowel : CPHEvent::kFricativeBeforeVowel;
            else v = p == none ? CPHEvent::kFricativeAfterSilence : CPHEvent::kFricativeBetween;
            // Only a vowel next is split by whether silence comes before. Any other next class
            // (liquid, nasal, fricative, affricative) gives AfterSilence or Between.
            t.b[p][fri][n] = (unsigned char)v;

            (void)aff;  // no affricative-class phoneme is articulated
        }
    return t;
}

constexpr DispatchTable kDispatch = makeTable();

}  // namespace

CPHEvent::CPHEvent() = default;

int CPHEvent::dispatch(int pc, int cc, int nc) {
    // Any class outside 0..6 becomes index 0, so a stray class can never index past the table.
    auto ok = [](int c) { return c >= 0 && c <= 6 ? c : 0; };
    return kDispatch.b[ok(pc)][ok(cc)][ok(nc)];
}

// ---- queue ----

void CPHEvent::commit() {
    // One slot always stays unused so that full and empty can be told apart, which leaves at most
    // 63 entries pending. With readIndex 0 and writeIndex 63, next is 0, the index stays put and
    // the slot is filled again by the next event.
    int next = (writeIndex + 1) % kEntries;
    if (next != readIndex) writeIndex = next;
}

void CPHEvent::consume() {
    // Consuming from an empty ring does nothing.
    if (!empty()) readIndex = (readIndex + 1) % kEntries;
}

void CPHEvent::makeDue() {
    // Only committed entries are made due. The slot at writeIndex is not part of the queue and is
    // left alone.
    for (int i = readIndex; i != writeIndex; i = (i + 1) % kEntries) entries[i].time = 0;
}

void CPHEvent::applyToEngine(const CPHEntry& e, CEngine& engine, int part) {
    // A kPHMainVowel marker falls through to default. It only carries a time for whoever reads the
    // queue.
    switch (e.kind) {
        case kPHFormant: {
            CXFormantTarget t;
            for (int k = 0; k < CPHEntry::kFormants; ++k) {
                t.frequency[k] = e.frequency[k];
                t.level[k] = e.level[k];
                t.bandwidth[k] = e.bandwidth[k];
                t.time[k] = e.ramp[k];
            }
            // The trill is switched on only by a nonzero amount. filter() sets one only for the
            // trill slot, and block() always clears it.
            t.hasTrill = e.trillAmount != 0;
            t.trillAmount = e.trillAmount;
            t.trillRate = e.trillRate;
            engine.setFormantTarget(part, t);
            break;
        }
        case kPHSpectrum:
            engine.setSpectralTarget(part, e.spectrum, e.spectralFlag);
            break;
        case kPHSource:
            // A voicing entry keeps its ramp time third (level, 0, ramp, 0);
            // the engine takes it second. Passed as stored, every voice
            // onset and release ramped within one block: each phrase ended in
            // a click instead of its 50-80 ms fade.
            if (e.mode == kSourceVoicing)
                engine.setSourceEnvelope(part, e.mode, e.source[0], e.source[2], 0, 0);
            else
                engine.setSourceEnvelope(part, e.mode, e.source[0], e.source[1], e.source[2], e.source[3]);
            break;
        default:
            break;
    }
}

void CPHEvent::setArticulationSpeed(float a) {
    if (!std::isfinite(a)) a = 1;
    // A non-finite value counts as 1. After clamping, S runs from 1 (a = 0) through about 1.41 (a
    // = 0.5) to about 1.995 (a = 1). The builders multiply their ramps by S, so larger values slow
    // the transitions.
    S = std::pow(10.0f, 0.3f * clampf(a, 0, 1));
}

// ---- event helpers ----

void CPHEvent::voice(float t, float level, float ramp) {
    // A voicing entry uses mode 0 with the layout (level, 0, ramp, 0), which applyToEngine then
    // reorders.
    CPHEntry& e = writeEntry();
    e.kind = kPHSource;
    e.time = t;
    e.mode = 0;
    e.source[0] = level;
    e.source[1] = 0;
    e.source[2] = ramp;
    e.source[3] = 0;
    commit();
}

void CPHEvent::noise(float t, int segment, float duration, int mode, float maxDecay) {
    // Callers number the segments from 1, and the model is read from 0: segment 1 reads index 0.
    // The level is scaled by the phoneme level x.L. A positive maxDecay can only shorten the
    // decay, never lengthen it.
    NoiseSegment s = model->noiseEnvelope(x.C, segment - 1, duration);
    if (maxDecay > 0) s.decay = std::min(s.decay, maxDecay);
    CPHEntry& e = writeEntry();
    e.kind = kPHSource;
    e.time = t;
    e.mode = mode;
    e.source[0] = s.level * x.L;
    e.source[1] = s.attack;
    e.source[2] = s.decay;
    e.source[3] = s.sustain;
    commit();
}

void CPHEvent::spectrum(float t) {
    CPHEntry& e = writeEntry();
    e.kind = kPHSpectrum;
    e.time = t;
    // All 48 bands are copied from the current phoneme x.C, whatever slot the filters use.
    for (int b = 0; b < CPHEntry::kBands; ++b) e.spectrum[b] = model->spectralValue(x.C, b);
    e.spectralFlag = model->spectralFlagOf(x.C);
    e.hasSpectrum = 1;
    commit();
}

void CPHEvent::filter(float t, int slot, float ramp) {
    CPHEntry& e = writeEntry();
    e.kind = kPHFormant;
    e.time = t;
    for (int k = 0; k < CPHEntry::kFormants; ++k) {
        // Every formant gets the same ramp, so maxRamp equals it. The trill values are read only
        // for the first half of R.
        model->formant(slot, k, e.frequency[k], e.level[k], e.bandwidth[k]);
        e.ramp[k] = ramp;
    }
    e.maxRamp = ramp;
    e.trillRate = e.trillAmount = 0;
    if (slot == kTrillSlot) model->trill(slot, e.trillRate, e.trillAmount);
    e.phonemeClass = classOf(slot & ~1);
    e.slot = slot;
    commit();
}

void CPHEvent::mark(float t) {
    CPHEntry& e = writeEntry();
    // The marker carries only its time. No other fields are written.
    e.kind = kPHMainVowel;
    e.time = t;
    commit();
}

void CPHEvent::block(float t, const CFFBlock& b) {
    CPHEntry& e = writeEntry();
    e.kind = kPHFormant;
    e.time = t;
    // maxRamp ends as the largest of the block's per-formant ramps. Slot -1 and class none tell
    // readers that the entry is a reshaped block, not a model slot.
    e.maxRamp = 0;
    for (int k = 0; k < CPHEntry::kFormants; ++k) {
        e.frequency[k] = b.frequency[k];
        e.level[k] = b.level[k];
        e.bandwidth[k] = b.bandwidth[k];
        e.ramp[k] = b.ramp[k];
        e.maxRamp = std::max(e.maxRamp, b.ramp[k]);
    }
    e.trillRate = e.trillAmount = 0;
    e.phonemeClass = kClassNone;
    e.slot = -1;
    commit();
}

// Ids are twice the phoneme number, so both halves of a phoneme give the same class: 54 and 55
// both read phoneme 27.
int CPHEvent::classOf(int id) const { return model->phonemeClassOf(id / 2); }

bool CPHEvent::isVoicedId(int id) const {
    int c = classOf(id);
    return c == kClassVowel || c == kClassLiquid || c == kClassNasal;
}

// ---- builders ----

void CPHEvent::build(const CPhoneme& m, const CPHContext& c) {
    // model must be set before dispatch, because classOf reads it. x is the shared state every
    // builder reads. The range tests rely on the builders of each class being contiguous in the
    // Builder enum, so kNone matches no range and nothing is written.
    model = &m;
    x = c;
    int b = dispatch(classOf(x.P), classOf(x.C), classOf(x.N));
    if (b >= kVowelIsolated && b <= kVowelBeforeObstruent) vowel(b);
    else if (b >= kPlosivePhraseEnd && b <= kPlosiveAfterSound) plosive(b);
    else if (b >= kNasalPhraseEnd && b <= kNasalAfterSound) nasal(b);
    else if (b >= kLiquidPhraseEnd && b <= kLiquidAfterUnvoiced) liquid(b);
    else if (b >= kFricativePhraseEnd && b <= kFricativeBetween) fricative(b);
}

// ---- rendering a note ----

void CPHEvent::renderPhonemes(const CPhoneme& m, const CPHNote& note) {
    // T moves forward by seconds × fraction for each phoneme. For a 0.5 s note with fractions 0.2,
    // 0.6 and 0.2, the spans are [0, 0.1], [0.1, 0.4] and [0.4, 0.5]. A fraction that is
    // non-finite or negative gives a zero-length phoneme.
    model = &m;
    CPHContext c;
    c.S = S;
    c.continues = note.continues;
    float T = 0;
    int stress = 0;
    int prev = note.previous;
    const float seconds = note.seconds;
    // The loop stops at the first id of kNoId or more, or after index 30.
    for (int i = 0; i <= kMaxPhonemes - 1 && note.phonemes[i] < kNoId; ++i) {
        c.C = note.phonemes[i];
        // When the following entry ends the list, N becomes note.next, the first phoneme of the
        // following note.
        c.last = !(i + 1 < CPHNote::kPhonemes && note.phonemes[i + 1] < kNoId);
        c.N = c.last ? note.next : note.phonemes[i + 1];
        // Stress changes only on a vowel, so a consonant keeps the stress of the last vowel before
        // it, or 0 before any vowel. Stress 0, 1 and anything higher give V of 0.8, 0.95 and 1.0,
        // and VN of 0.72, 0.76 and 0.8.
        if (isVowelPhoneme(phonemeLanguage(m.language, c.C / 2), c.C / 2)) stress = note.stress[i];
        c.V = stress == 0 ? 0.8f : (stress == 1 ? 0.95f : 1.0f);
        c.VN = 0.8f * (stress == 0 ? 0.9f : (stress == 1 ? 0.95f : 1.0f));
        // A non-finite level counts as 1.
        c.L = std::isfinite(note.levels[i]) ? note.levels[i] : 1.0f;
        float f = std::isfinite(note.fractions[i]) ? std::max(note.fractions[i], 0.0f) : 0.0f;
        c.T0 = T;
        c.T1 = T + seconds * f;
        c.D = c.T1 - c.T0;
        c.mainVowel = i == note.mainVowel;
        // The first phoneme takes note.previous as its P. Each later one takes the phoneme
        // rendered just before it.
        c.P = prev;
        build(m, c);
        prev = c.C;
        T = c.T1;
    }
}
