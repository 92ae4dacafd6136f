// Any bytes as a phoneme data file: loading reads only the given bytes and
// refuses a cut file with the model unchanged; the same bytes padded to a
// whole file load, and whatever loads is written back and read again to the
// same bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "voice/phoneme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    auto model = std::make_unique<CPhoneme>();
    std::vector<uint8_t> fresh(CPhoneme::kFileSize), first(CPhoneme::kFileSize), second(CPhoneme::kFileSize);
    model->saveBytes(fresh.data());
    if (model->loadBytes(data, size) != CPhoneme::damage(data, size).empty()) __builtin_trap();
    if (size < CPhoneme::kFileSize) {
        model->saveBytes(first.data());
        if (first != fresh) __builtin_trap();  // refused whole
        if (size < 16 || std::memcmp(data + 8, "PHONEMES", 8) != 0) return 0;  // no padding makes it a set
        std::vector<uint8_t> padded(CPhoneme::kFileSize, 0);
        if (size) std::memcpy(padded.data(), data, size);
        if (!model->loadBytes(padded.data(), padded.size())) return 0;
    } else if (!CPhoneme::damage(data, size).empty()) {
        return 0;
    }
    model->saveBytes(first.data());
    auto again = std::make_unique<CPhoneme>();
    if (!again->loadBytes(first.data(), first.size())) __builtin_trap();
    again->saveBytes(second.data());
    if (first != second) __builtin_trap();
    for (int slot = 0; slot < kPhonemeSlots; ++slot)
        if (model->slotClass(slot) < kClassNone || model->slotClass(slot) > kClassNasal) __builtin_trap();
    return 0;
}
