// The sound state the host stores and recalls: the program bank (eight
// programs, which program each part plays, the selected part, mixer strips
// and master) and the two host chunks built from it (a preset chunk of the
// selected part's program, a bank chunk of everything with the phoneme
// models and the score).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/program_bank.h"

class CPIBase;
class CSequencer;
class CUFile;

class CVSTProgram : public CProgramBank {
public:
    static constexpr int kChunkVersion = 4;
    static constexpr size_t kPresetHead = 932;
    static constexpr size_t kProgramRecord = 928;
    static constexpr size_t kBankHead = 8036;
    // A program record keeps the voice entries below the phoneme levels as
    // floats, the rest as bytes (value x 127).
    static constexpr int kFloatEntries = kVoicePhonemeLevels;

    // The score and the phoneme models travel in the chunks.
    void attach(CSequencer* sequencer, CPIBase* parameters);

    // Chunks, built into blocks owned here until the next build of a kind.
    const std::vector<uint8_t>& buildPresetChunk();
    const std::vector<uint8_t>& buildBankChunk();
    // Reads a preset chunk's head into the selected part's program with its
    // repairs; false (nothing changed) for a short head or another version.
    bool readPresetHead(const uint8_t* data, size_t size);
    // Reads a bank chunk's head (programs, mixer, master and which program
    // each part plays); the version is returned, 0 (nothing changed) for a
    // short head or another version.
    static bool isBankHead(const uint8_t* data, size_t size);
    int readBankHead(const uint8_t* data, size_t size);

private:
    void writeProgram(CUFile& f, int program) const;
    void readProgram(const uint8_t* data, float* values, char* name);
    static void repairBands(float* values);

    CSequencer* sequencer = nullptr;
    CPIBase* parameters = nullptr;
    std::vector<uint8_t> presetChunk;
    std::vector<uint8_t> bankChunk;
};
