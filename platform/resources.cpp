#include "platform/resources.h"

#include <cstdint>
#include <mutex>
#include <vector>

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

struct Entry {
    int type;
    int id;
    std::vector<unsigned char> bytes;
};

std::uint32_t rd32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Unpacks the archive once per process; the entries live until it ends. A
// damaged archive yields the entries before the damage.
const std::vector<Entry>& entries() {
    static std::vector<Entry> table;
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
            Entry entry{static_cast<int>(rd32(e)), static_cast<int>(rd32(e + 4)), std::vector<unsigned char>(raw)};
            uLongf out = raw;
            if (uncompress(entry.bytes.data(), &out, p + at, packed) != Z_OK || out != raw) return;
            at += packed;
            table.push_back(std::move(entry));
        }
    });
    return table;
}

}  // namespace

bool findResource(ResourceType type, int id, const unsigned char** data, std::size_t* size) {
    if (type == ResourceType::kText) {
        if (id != kLayoutResource) return false;
        *data = lyrena_layout_text;
        *size = static_cast<std::size_t>(lyrena_layout_text_end - lyrena_layout_text);
        return true;
    }
    for (const Entry& e : entries())
        if (e.type == static_cast<int>(type) && e.id == id) {
            *data = e.bytes.data();
            *size = e.bytes.size();
            return true;
        }
    return false;
}
