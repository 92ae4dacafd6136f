// Build-time tool: draws the editor's skin (every bitmap and the four fonts)
// from the look in skin.txt and writes them as one resource archive that the
// build links into the plug-in (platform/resources.cpp reads it).
//
//   make_skin SKIN_TXT FONT_DIR OUT_ARCHIVE [--sheet PNG] [--dump DIR]
//
// --sheet writes a contact sheet of every bitmap for looking at the skin;
// --dump writes each resource as a file (id.bmp, font-N.bin).
//
// The output depends only on skin.txt, the font files and this program: no
// time stamps, no randomness beyond a fixed-seed generator.
#include "skin_draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Archive: "LYSK", count, then per entry type, id, raw size, compressed
// size (little-endian 32-bit), then the zlib streams in entry order.
std::vector<unsigned char> archive(const std::vector<Resource>& items) {
    std::vector<unsigned char> head{'L', 'Y', 'S', 'K'};
    put32(head, static_cast<uint32_t>(items.size()));
    std::vector<unsigned char> body;
    for (const Resource& r : items) {
        uLongf packed = compressBound(r.bytes.size());
        std::vector<unsigned char> z(packed);
        if (compress2(z.data(), &packed, r.bytes.data(), r.bytes.size(), 9) != Z_OK) {
            std::fprintf(stderr, "make_skin: compression failed for %d\n", r.id);
            std::exit(1);
        }
        put32(head, static_cast<uint32_t>(r.type));
        put32(head, static_cast<uint32_t>(r.id));
        put32(head, static_cast<uint32_t>(r.bytes.size()));
        put32(head, static_cast<uint32_t>(packed));
        body.insert(body.end(), z.begin(), z.begin() + static_cast<long>(packed));
    }
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_skin SKIN_TXT FONT_DIR OUT_ARCHIVE [--sheet PNG] [--dump DIR]\n");
        return 2;
    }
    std::string sheet, dump;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sheet")) sheet = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dump")) dump = argv[i + 1];
        else {
            std::fprintf(stderr, "make_skin: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    Look look;
    if (!look.load(argv[1])) return 1;
    std::vector<Resource> items;
    if (!drawFonts(look, argv[2], items)) return 1;
    drawBitmaps(look, items, argv[2]);
    if (!writeFile(argv[3], archive(items))) {
        std::fprintf(stderr, "make_skin: cannot write %s\n", argv[3]);
        return 1;
    }
    if (!dump.empty()) {
        for (const Resource& r : items) {
            std::string name = dump + "/" + (r.type == 0 ? std::to_string(r.id) + ".bmp"
                                                          : "font-" + std::to_string(r.id) + ".bin");
            if (!writeFile(name, r.bytes)) std::fprintf(stderr, "make_skin: cannot write %s\n", name.c_str());
        }
    }
    if (!sheet.empty() && !writeSheet(items, sheet, argv[2])) return 1;
    return 0;
}
