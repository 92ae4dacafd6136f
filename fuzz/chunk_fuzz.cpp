// Host preset and bank chunks with any damage: a valid chunk with bytes
// changed and cut at any length. Reading stays within the given size; a
// chunk that is refused changes nothing the host can see; a chunk the
// plug-in wrote loads back to the same bytes; and loading is idempotent: the
// chunk taken after a load loads again to the same chunk, so a host that
// saves and reloads a session keeps the instrument as it was.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/vst_synth.h"
#include "score/sequencer.h"

using namespace vst;

namespace {

IntPtr fuzzHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) { return opcode == audioMasterVersion ? 2400 : 0; }

std::vector<std::uint8_t> chunkOf(CVSTSynth& synth, bool preset) {
    void* data = nullptr;
    Int32 size = synth.getChunk(&data, preset);
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static CVSTSynth* synth = new CVSTSynth(fuzzHost);
    static std::vector<std::uint8_t> valid[2];
    if (valid[0].empty()) {
        synth->getSequencer()->lists[0].insertNote(0, 0, 60);
        synth->getSequencer()->lists[0].insertNote(4000, 4000, 62);
        valid[0] = chunkOf(*synth, false);
        valid[1] = chunkOf(*synth, true);
    }
    if (size < 3) return 0;
    bool preset = data[0] & 1;
    const std::vector<std::uint8_t>& base = valid[preset];
    // Length, then (offset, value) patches. Length 0xffff keeps the whole,
    // other values cut or extend (up to 64 zero bytes beyond the end).
    size_t code = size_t(data[1]) << 8 | data[2];
    size_t length = code == 0xffff ? base.size() : code * (base.size() + 64) / 65534;
    std::vector<std::uint8_t> chunk(base.begin(), base.begin() + long(std::min(length, base.size())));
    chunk.resize(length, 0);
    for (size_t i = 3; i + 3 < size && !chunk.empty(); i += 4) {
        size_t at = (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % chunk.size();
        chunk[at] = data[i + 3];
    }

    bool unchanged = chunk == base;

    std::vector<std::uint8_t> before = chunkOf(*synth, preset);
    // A block of exactly the chunk's size, so that ASan sees a read past it.
    std::unique_ptr<std::uint8_t[]> bytes(chunk.empty() ? nullptr : new std::uint8_t[chunk.size()]);
    if (bytes) std::memcpy(bytes.get(), chunk.data(), chunk.size());
    Int32 taken = synth->setChunk(bytes.get(), Int32(chunk.size()), preset);
    if (taken == 0) {
        if (unchanged || chunkOf(*synth, preset) != before) __builtin_trap();  // refused its own, or changed
        return 0;
    }
    if (unchanged && chunkOf(*synth, preset) != base) __builtin_trap();  // its own chunk comes back as it was
    std::vector<std::uint8_t> once = chunkOf(*synth, preset);
    if (synth->setChunk(once.data(), Int32(once.size()), preset) == 0) __builtin_trap();  // its own chunk refused
    if (chunkOf(*synth, preset) != once) __builtin_trap();
    return 0;
}
