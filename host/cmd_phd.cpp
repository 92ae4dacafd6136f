// lyrena phd: phoneme sets between their data files and the text form.
//   lyrena phd dump SET.phd              text form to stdout
//   lyrena phd build SET.txt -o SET.phd  data file from the text form
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/commands.h"
#include "platform/file_io.h"
#include "voice/phoneme.h"
#include "voice/phoneme_text.h"

namespace {

const char kHelp[] =
    "usage: lyrena phd dump SET.phd\n"
    "       lyrena phd build SET.txt -o SET.phd\n"
    "  dump   a phoneme set's data file as text, to stdout\n"
    "  build  the data file from that text; the file appears only when it is complete\n"
    "  a phoneme set survives dump and build byte for byte\n";

int usage() {
    std::fprintf(stderr, "usage: lyrena phd dump SET.phd | build SET.txt -o SET.phd (lyrena phd --help)\n");
    return 2;
}

constexpr size_t kMaxInput = 64u << 20;  // far beyond any set or its text

bool readAll(const char* path, std::string& data) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::readWholeFile(path, kMaxInput, bytes, why)) {
        std::fprintf(stderr, "lyrena: cannot read %s: %s\n", path, why.c_str());
        return false;
    }
    data.assign(bytes.begin(), bytes.end());
    return true;
}

int dump(const char* path) {
    std::string data;
    if (!readAll(path, data)) return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // A damaged set is refused whole, as the plug-in refuses it: a dump of
    // what could be read would pass for the file's contents.
    std::string damage = CPhoneme::damage(bytes, data.size());
    std::unique_ptr<CPhoneme> model(new CPhoneme);
    if (!damage.empty() || !model->loadBytes(bytes, data.size())) {
        std::fprintf(stderr, "lyrena: %s: %s\n", path, damage.c_str());
        return 1;
    }
    if (data.size() > CPhoneme::kFileSize)
        std::fprintf(stderr, "lyrena: %s: %zu bytes where a phoneme data file has %zu; the rest is ignored\n", path,
                     data.size(), CPhoneme::kFileSize);
    std::string text = CPhonemeText::write(*model);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "lyrena: cannot write to stdout: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

int build(const char* input, const char* output) {
    std::string text;
    if (!readAll(input, text)) return 1;
    std::unique_ptr<CPhoneme> model(new CPhoneme);
    std::string error;
    if (!CPhonemeText::read(text.data(), text.size(), input, *model, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Written beside the target and moved over it when complete.
    if (!model->savePath(output, &error)) {
        std::fprintf(stderr, "lyrena: cannot write %s: %s\n", output, error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int cmdPhd(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "dump")) return dump(argv[2]);
    if (argc == 5 && !std::strcmp(argv[1], "build") && !std::strcmp(argv[3], "-o")) return build(argv[2], argv[4]);
    return usage();
}
