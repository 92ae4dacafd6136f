/*
 * Keeps one process-wide controller table, with a group and an entry for each control change
 * number, shared by every CMIDIAssign; each object keeps only its own pending learn. The table
 * starts from built-in defaults, is edited through assign and forget, and is read from and written
 * to a 512-byte file. apply consults it to turn a control change into a voice value set through
 * CPIBase.
 */
#include "params/midi_assign.h"

#include <cstdio>

#include "params/pi_base.h"

namespace {

// A group of -1 marks an unassigned controller; the 16-bit fields match the file layout.
struct Table {
    int16_t group[CMIDIAssign::kControllers];
    int16_t entry[CMIDIAssign::kControllers];
};

Table makeDefaults() {
    Table t{};
    for (int c = 0; c < CMIDIAssign::kControllers; ++c) t.group[c] = -1, t.entry[c] = 0;
    // Controller number and voice entry.
    const int pairs[][2] = {
        {5, kVoiceGlide},       {11, kVoiceBright},          {12, kVoiceBrightness},  {13, kVoiceEnsemble},
        {14, kVoiceHumanize},   {15, kVoiceGender},          {16, kVoiceBreath},      {17, kVoiceVibratoRate},
        {18, kVoiceVibratoDepth}, {25, kVoiceMetallic},      {26, kVoiceBalance},     {27, kVoiceNoiseMod},
        {29, kVoiceVelocity},   {30, kVoiceReson},           {44, kVoiceEqLow},       {45, kVoiceEqLowFrequency},
        {46, kVoiceEqHigh},     {47, kVoiceEqHighFrequency}, {52, kVoiceDetune}};
    for (const auto& p : pairs) t.group[p[0]] = 0, t.entry[p[0]] = int16_t(p[1]);
    // These move the undefined voice entry 0: nothing audible, but they are
    // taken, as the factory table has them.
    const int zero[] = {19, 20, 21, 22, 23, 24, 28, 53, 54, 55};
    for (int c : zero) t.group[c] = 0, t.entry[c] = 0;
    return t;
}

// The table is built from the defaults when the program starts, and setDefaults rebuilds it the
// same way.
Table table = makeDefaults();

bool validController(int c) { return c >= 0 && c < CMIDIAssign::kControllers; }

}  // namespace

void CMIDIAssign::setDefaults() { table = makeDefaults(); }

// A controller out of range answers as unassigned: group -1, entry 0.
int CMIDIAssign::groupOf(int c) { return validController(c) ? table.group[c] : -1; }
int CMIDIAssign::entryOf(int c) { return validController(c) ? table.entry[c] : 0; }

void CMIDIAssign::forget(int group, int entry) {
    // Only the group is cleared; the old entry number stays in place but no longer counts.
    for (int c = 0; c < kControllers; ++c)
        if (table.group[c] == group && table.entry[c] == entry) table.group[c] = -1;
}

int CMIDIAssign::find(int group, int entry) {
    // A negative group finds nothing, because every unassigned controller holds group -1 and would
    // otherwise match.
    if (group < 0) return -1;
    for (int c = 0; c < kControllers; ++c)
        if (table.group[c] == group && table.entry[c] == entry) return c;
    return -1;
}

bool CMIDIAssign::assign(int group, int entry, int controller) {
    if (controller != -1 && !validController(controller)) return false;
    // Both values must fit the table's signed 16-bit fields. A group of -1 given with a controller
    // leaves that controller unassigned.
    if (group < -1 || group > 32767 || entry < -32768 || entry > 32767) return false;
    forget(group, entry);
    if (controller >= 0) {
        table.group[controller] = int16_t(group);
        table.entry[controller] = int16_t(entry);
    }
    return true;
}

void CMIDIAssign::readBytes(const uint8_t* data, int size) {
    if (!data || size <= 0) return;
    // Two bytes, low byte first, are read as a signed 16-bit number; for example, 0xFF 0xFF gives
    // -1.
    auto value = [&](int offset) { return int16_t(uint16_t(data[offset] | (data[offset + 1] << 8))); };
    for (int c = 0; c < kControllers; ++c) {
        // Only whole pairs are read. With a 300-byte file every group is read, but only the
        // entries of controllers 0 to 21, whose pairs end at byte 299.
        if (2 * c + 1 < size) table.group[c] = value(2 * c);
        int e = 256 + 2 * c;
        if (e + 1 < size) table.entry[c] = value(e);
    }
    // A group below -1, or an entry outside 0..511, unassigns the controller, whichever part of
    // the file the value came from.
    for (int c = 0; c < kControllers; ++c)
        if (table.group[c] < -1 || table.entry[c] < 0 || table.entry[c] >= kVoiceEntryCount) table.group[c] = -1;
}

void CMIDIAssign::writeBytes(uint8_t out[kFileSize]) {
    for (int c = 0; c < kControllers; ++c) {
        // The casts keep the two's complement bits, so -1 is written as 0xFF 0xFF and reads back
        // as -1.
        uint16_t g = uint16_t(table.group[c]), e = uint16_t(table.entry[c]);
        out[2 * c] = uint8_t(g & 0xFF);
        out[2 * c + 1] = uint8_t(g >> 8);
        out[256 + 2 * c] = uint8_t(e & 0xFF);
        out[256 + 2 * c + 1] = uint8_t(e >> 8);
    }
}

bool CMIDIAssign::load(const char* path) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    uint8_t data[kFileSize];
    size_t n = std::fread(data, 1, sizeof data, f);
    std::fclose(f);
    readBytes(data, int(n));
    // Any byte read counts as loaded; an empty file reads nothing, leaves the table as it was and
    // returns false.
    return n > 0;
}

bool CMIDIAssign::save(const char* path) {
    uint8_t data[kFileSize];
    writeBytes(data);
    std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return false;
    bool ok = std::fwrite(data, 1, sizeof data, f) == sizeof data;
    // fclose is checked as well, because buffered data may only be written, and fail, at close.
    return std::fclose(f) == 0 && ok;
}

void CMIDIAssign::learn(int group, int entry) {
    learnGroup = group;
    learnEntry = entry;
    learnPending = true;
}

int CMIDIAssign::apply(int part, int controller, int value, CPIBase* parameters) {
    if (!validController(controller)) return -1;
    // The first valid control change after learn is taken, whatever its group; a learn target
    // outside the 16-bit ranges is dropped without assigning anything.
    if (learnPending) {
        learnPending = false;
        if (learnGroup >= 0 && learnGroup <= 32767 && learnEntry >= -32768 && learnEntry <= 32767) {
            table.group[controller] = int16_t(learnGroup);
            table.entry[controller] = int16_t(learnEntry);
        }
    }
    if (table.group[controller] != 0) return -1;  // other groups move nothing
    int e = table.entry[controller];
    if (e < 0 || e >= kVoiceEntryCount) return -1;
    // The entry number is returned even when a null parameter object or a part outside 0..7 means
    // nothing was set. For example, value 64 sets 64/127, about 0.504, and value 200 is clamped to
    // 127 and sets 1.
    if (parameters && part >= 0 && part < 8) {
        int v = value < 0 ? 0 : (value > 127 ? 127 : value);
        parameters->setVoiceValue(part, e, float(v) / 127, false);
    }
    return e;
}
