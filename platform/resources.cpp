#include "platform/resources.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>

#include <zlib.h>

// The skin archive the build generates (data/skin/make_skin.cpp) and links
// in: "LYSK", entry count, per entry type, id, raw size and compressed size
// (little-endian 32-bit), then each entry's zlib stream.
extern "C" const unsigned char lyrena_skin_archive[];
extern "C" const unsigned char lyrena_skin_archive_end[];
// The layout text as checked in (data/layout/layout.cmake).
extern "C" const unsigned char lyrena_layout_text[];
extern "C" const unsigned char lyrena_layout_text_end[];

namespace {

std::atomic<std::size_t> unpackedCount{0};

// One entry of the archive: where its stream lies, and its bytes once
// unpacked (null until asked for, and when the stream is damaged).
struct Entry {
    int type;
    int id;
    const unsigned char* packed;
    std::size_t packedSize;
    std::size_t rawSize;
    std::once_flag once;
    std::unique_ptr<unsigned char[]> bytes;
};

std::uint32_t rd32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The archive's table of entries, read once per process; an entry is
// unpacked the first time it is asked for, so that a process that never
// draws the editor (a render, a host that never opens it) unpacks no skin.
// The entries live until the process ends. A damaged table yields the
// entries before the damage.
std::deque<Entry>& entries() {
    static std::deque<Entry> table;
    static std::once_flag once;
    std::call_once(once, [] {
        const unsigned char* p = lyrena_skin_archive;
        const std::size_t size = static_cast<std::size_t>(lyrena_skin_archive_end - lyrena_skin_archive);
        if (size < 8 || p[0] != 'L' || p[1] != 'Y' || p[2] != 'S' || p[3] != 'K') return;
        const std::size_t count = rd32(p + 4);
        if (count > (size - 8) / 16) return;
        std::size_t at = 8 + count * 16;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* e = p + 8 + i * 16;
            const std::size_t raw = rd32(e + 8), packed = rd32(e + 12);
            if (packed > size - at) return;
            Entry& entry = table.emplace_back();
            entry.type = static_cast<int>(rd32(e));
            entry.id = static_cast<int>(rd32(e + 4));
            entry.packed = p + at;
            entry.packedSize = packed;
            entry.rawSize = raw;
            at += packed;
        }
    });
    return table;
}

// The entry's bytes, unpacked on the first call (any thread); false when
// its stream does not unpack to its size.
bool unpacked(Entry& e) {
    std::call_once(e.once, [&e] {
        // Not zeroed first: the stream writes every byte or the entry is dropped.
        std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[e.rawSize ? e.rawSize : 1]);
        uLongf length = e.rawSize;
        if (out && uncompress(out.get(), &length, e.packed, e.packedSize) == Z_OK && length == e.rawSize) {
            e.bytes = std::move(out);
            unpackedCount.fetch_add(1, std::memory_order_relaxed);
        }
    });
    return e.bytes != nullptr;
}

}  // namespace

bool findResource(ResourceType type, int id, const unsigned char** data, std::size_t* size) {
    if (type == ResourceType::kText) {
        if (id != kLayoutResource) return false;
        *data = lyrena_layout_text;
        *size = static_cast<std::size_t>(lyrena_layout_text_end - lyrena_layout_text);
        return true;
    }
    for (Entry& e : entries())
        if (e.type == static_cast<int>(type) && e.id == id) {
            if (!unpacked(e)) return false;
            *data = e.bytes.get();
            *size = e.rawSize;
            return true;
        }
    return false;
}

std::size_t unpackedResources() { return unpackedCount.load(std::memory_order_relaxed); }
