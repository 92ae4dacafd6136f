/*
 * Turns the program bank into the host's preset and bank chunks and reads their heads back. A
 * build sizes a zeroed buffer, writes through a memory-attached CUFile and trims to what was
 * written. A preset chunk is a version byte, three zero bytes, one program record and the selected
 * part's phoneme model. A bank chunk is the same four bytes, the project name, every program
 * record, the mixer strips, the master values, then all phoneme models and the score. The readers
 * take only the fixed head.
 */
#include "plugin/vst_program.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/cu_file.h"
#include "params/pi_base.h"
#include "score/sequencer.h"

namespace {

// The stored bits as they are; each field's reader decides what a value
// that is no number becomes.
float readFloatLE(const uint8_t* p) {
    // Assembles the bytes little-endian, so the result does not depend on the machine's byte
    // order.
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Mixer and master values are 0..127 raw; anything else in a chunk is
// taken as the nearest such value.
float keptStripValue(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 127.0f) : 0.0f; }

uint8_t byteOf(float v) {
    // Rounds to the nearest step: 0.5 gives 64.0, stored as 64, and 1.0 gives 127.5, stored as
    // 127; a product of 256 or more gives 255, and negatives or NaN give 0.
    float b = v * 127 + 0.5f;
    return (b > 0 && b < 256) ? uint8_t(b) : (b >= 256 ? 255 : 0);
}

// Names are stored zero-padded: what follows the terminator is no part of
// the name.
void copyName(char* out, const uint8_t* in) {
    std::memcpy(out, in, kNameLen);
    // Forces a terminator into the last byte even when the stored bytes have none.
    out[kNameLen - 1] = 0;
    size_t length = std::strlen(out);
    std::memset(out + length, 0, size_t(kNameLen) - length);
}

}  // namespace

void CVSTProgram::attach(CSequencer* s, CPIBase* p) {
    // Either pointer may be null: the builds then leave out the phoneme models or the score.
    sequencer = s;
    parameters = p;
}

// ---- chunks ----

void CVSTProgram::writeProgram(CUFile& f, int program) const {
    for (int i = 0; i < kNameLen; ++i) f.writeByte(uint8_t(names[program][i]));
    for (int e = 0; e < kFloatEntries; ++e) f.writeFloat(programs[program][e]);
    // Same order as readProgram: name bytes, float entries, then one byte per remaining entry.
    for (int e = kFloatEntries; e < kVoiceEntries; ++e) f.writeByte(byteOf(programs[program][e]));
}

const std::vector<uint8_t>& CVSTProgram::buildPresetChunk() {
    const CPhoneme* model = parameters ? &parameters->phonemes[selectedPart] : nullptr;
    size_t size = kPresetHead + (model ? model->recordSize() : 0);
    // Swapping in a zeroed vector drops the previous chunk, so a reference from the last preset
    // build stops being valid here.
    std::vector<uint8_t>(size, 0).swap(presetChunk);
    CUFile f;
    f.attachMemory(presetChunk.data(), presetChunk.size());
    f.writeByte(kChunkVersion);
    for (int i = 0; i < 3; ++i) f.writeByte(0);
    writeProgram(f, effectiveProgram(selectedPart));
    if (model) model->writeRecord(f);
    // Trims the estimate to the bytes actually written.
    presetChunk.resize(f.count());
    return presetChunk;
}

const std::vector<uint8_t>& CVSTProgram::buildBankChunk() {
    size_t models = 0;
    if (parameters)
        for (const CPhoneme& m : parameters->phonemes) models += m.recordSize();
    size_t size = kBankHead + models + (sequencer ? sequencer->storedSize() : 0);
    std::vector<uint8_t>(size, 0).swap(bankChunk);
    CUFile f;
    f.attachMemory(bankChunk.data(), bankChunk.size());
    f.writeByte(kChunkVersion);
    for (int i = 0; i < 3; ++i) f.writeByte(0);
    char project[kNameLen] = {};
    // Truncates a long project name and zero-fills a short one, so exactly kNameLen bytes are
    // written.
    std::snprintf(project, sizeof project, "%s", projectName);
    for (char c : project) f.writeByte(uint8_t(c));
    for (int k = 0; k < kPrograms; ++k) writeProgram(f, k);
    for (int p = 0; p < kParts; ++p)
        for (int e = 0; e < kMixerEntries; ++e) f.writeFloat(mixerValue(p, e));
    for (float v : master) f.writeFloat(v);
    if (parameters)
        for (const CPhoneme& m : parameters->phonemes) m.writeRecord(f);
    if (sequencer) sequencer->write(f);
    bankChunk.resize(f.count());
    return bankChunk;
}

void CVSTProgram::readProgram(const uint8_t* data, float* values, char* name) {
    copyName(name, data);
    const uint8_t* bytes = data + kNameLen + 4 * kFloatEntries;
    // Each entry passes through keptVoiceValue, which decides what an out-of-range or non-numeric
    // value becomes.
    for (int e = 0; e < kFloatEntries; ++e) values[e] = CPIBase::keptVoiceValue(e, readFloatLE(data + kNameLen + 4 * e));
    for (int e = kFloatEntries; e < kVoiceEntries; ++e)
        values[e] = CPIBase::keptVoiceValue(e, float(bytes[e - kFloatEntries]) / 127);
}

void CVSTProgram::repairBands(float* values) {
    constexpr int kEnd = kVoiceBandLevels + kVoiceBandLevelEntries;
    for (int e = kVoiceUpperBandLevels; e < kEnd; ++e)
        if (values[e] != 0) return;
    // A record whose band levels are all zero gets every level set to 1.
    for (int e = kVoiceUpperBandLevels; e < kEnd; ++e) values[e] = 1.0f;
}

bool CVSTProgram::readPresetHead(const uint8_t* data, size_t size) {
    // Only versions 1 and 4 are accepted here, while bank heads accept 1 through kChunkVersion.
    if (!data || size < kPresetHead || (data[0] != 1 && data[0] != 4)) return false;
    int version = data[0];
    float values[kVoiceEntries];
    char name[kNameLen];
    readProgram(data + 4, values, name);
    repairBands(values);
    // Version 1 stored no relative formants; later versions store 0 as 0.
    if (version == 1 && values[kVoiceFormantRel] < 0.01f)
        for (int e = kVoiceFormantRel; e < kVoiceLevelRel + kVoiceRelEntries; ++e) values[e] = 64;
    // The recalled program overwrites whichever program the selected part plays.
    int program = effectiveProgram(selectedPart);
    std::memcpy(programs[program], values, sizeof values);
    std::memcpy(names[program], name, kNameLen);
    rebuildListText(program);
    return true;
}

bool CVSTProgram::isBankHead(const uint8_t* data, size_t size) {
    return data && size >= kBankHead && data[0] >= 1 && data[0] <= kChunkVersion;
}

int CVSTProgram::readBankHead(const uint8_t* data, size_t size) {
    if (!isBankHead(data, size)) return 0;
    int version = data[0];
    char project[kNameLen];
    copyName(project, data + 4);
    std::snprintf(projectName, sizeof projectName, "%s", project);
    for (int k = 0; k < kPrograms; ++k) {
        float* values = programs[k];
        // Programs start at 36, after the 4 header bytes and the name; with eight records of 928
        // bytes they end at 7460, where the mixer starts.
        readProgram(data + 36 + kProgramRecord * size_t(k), values, names[k]);
        repairBands(values);
        if (version == 1) {
            for (int e = kVoiceFormantRel; e < kVoiceLevelRel + kVoiceRelEntries; ++e) values[e] = 64;
            for (int e = kVoiceEqMid; e <= kVoiceEqMidQ; ++e) values[e] = 64;
        }
        rebuildListText(k);
    }
    auto stripValue = [&](size_t offset) { return keptStripValue(readFloatLE(data + offset)); };
    for (int p = 0; p < kParts; ++p) {
        // Each part's strip takes 64 bytes, so eight parts end at 7972, where the master values
        // start.
        for (int e = 0; e < kMixerEntries; ++e) mixer[p][e] = stripValue(7460 + 64 * size_t(p) + 4 * size_t(e));
        // Reverb send and voices are the programs' own values.
        partProgram[p] = std::min(int(mixer[p][kMixerProgram] + 0.1f), kPrograms - 1);
        mixer[p][kMixerReverb] = mixer[p][kMixerVoices] = mixer[p][kMixerProgram] = 0;
    }
    for (int e = 0; e < kMasterEntries; ++e) master[e] = float(int(stripValue(7972 + 4 * size_t(e)) + 0.1f));
    return version;
}
