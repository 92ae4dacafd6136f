// lyrena editor: a plug-in's editor, ours or another's, opens in the tool's
// window, and the screenshot shows it drawn.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/x_display.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Distinct colours, up to a few: a drawn editor has many, a blank one 1.
    int colours() const {
        std::vector<unsigned> seen;
        for (size_t i = 0; i + 2 < rgb.size() && seen.size() < 16; i += 3) {
            const unsigned c = unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2];
            bool known = false;
            for (unsigned s : seen) known = known || s == c;
            if (!known) seen.push_back(c);
        }
        return int(seen.size());
    }
    // Whether the rectangle's pixels equal those of another picture.
    bool sameIn(const Picture& o, int left, int top, int right, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c);
                    if (rgb[i] != o.rgb[i]) return false;
                }
        return true;
    }
};

bool readPng(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

std::string shotPath(const char* name) {
    const fs::path dir = fs::path(std::getenv("XDG_CONFIG_HOME")) / "editor-xtest";
    fs::create_directories(dir);
    fs::remove(dir / name);
    return (dir / name).string();
}

// thirdParty: a plug-in that is not ours, whose own leaks (the dpf editors
// leave a few hundred strings behind when unloaded) the sanitizer build does
// not count against the tool.
int runEditor(const std::string& args, bool thirdParty = false) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string env =
        thirdParty ? "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' " : std::string();
    const std::string command = env + std::getenv("LYRENA_CLI") + " editor " + args;
    return std::system(command.c_str());
}

TEST(EditorCommand, ShowsOurEditorWithAProjectPlaying) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string png = shotPath("lyrena.png");
    const std::string project = std::string(std::getenv("LYRENA_INSTALL")) + "Default.qlp";
    const std::string projectArg = fs::exists(project) ? " --project " + project : std::string();
    ASSERT_EQ(runEditor(std::string(std::getenv("LYRENA_PLUGIN")) + projectArg + " --page 2 --screenshot " + png), 0);
    Picture p;
    ASSERT_TRUE(readPng(png, p)) << png;
    EXPECT_EQ(p.width, 900);
    EXPECT_EQ(p.height, 600);
    EXPECT_GT(p.colours(), 8) << "the editor drew nothing";
}

TEST(EditorCommand, ShowsThePageAskedFor) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string plugin = std::getenv("LYRENA_PLUGIN");
    auto shot = [&](int page, Picture& p) {
        const std::string png = shotPath(("page" + std::to_string(page) + ".png").c_str());
        ASSERT_EQ(runEditor(plugin + " --page " + std::to_string(page) + " --wait 0.2 --screenshot " + png), 0);
        ASSERT_TRUE(readPng(png, p)) << png;
        ASSERT_EQ(p.width * p.height, 900 * 600);
    };
    Picture score, filter, initial;
    ASSERT_NO_FATAL_FAILURE(shot(0, score));
    ASSERT_NO_FATAL_FAILURE(shot(2, filter));
    ASSERT_NO_FATAL_FAILURE(shot(10, initial));
    // The lit tab is the page's; a sub-page lights its main page's tab and
    // shows controls of its own.
    auto tab = [](int k) { return std::array<int, 4>{9, 116 + 75 * k, 29, 191 + 75 * k}; };
    EXPECT_FALSE(filter.sameIn(score, tab(2)[0], tab(2)[1], tab(2)[2], tab(2)[3]));
    EXPECT_TRUE(initial.sameIn(filter, tab(2)[0], tab(2)[1], tab(2)[2], tab(2)[3]));
    EXPECT_FALSE(initial.sameIn(filter, 40, 62, 870, 568));
}

TEST(EditorCommand, ShowsAThirdPartyEditor) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    // A synth and an effect of Debian's dpf-plugins-vst, each with an X11 editor.
    int shown = 0;
    for (const char* name : {"Nekobi-vst.so", "MVerb-vst.so"}) {
        const std::string plugin = std::string("/usr/lib/vst/") + name;
        if (!fs::exists(plugin)) continue;
        const std::string png = shotPath((std::string(name) + ".png").c_str());
        ASSERT_EQ(runEditor(plugin + " --screenshot " + png, true), 0) << plugin;
        Picture p;
        ASSERT_TRUE(readPng(png, p)) << png;
        EXPECT_GT(p.width, 100) << plugin;
        EXPECT_GT(p.height, 50) << plugin;
        EXPECT_GT(p.colours(), 8) << plugin << " drew nothing";
        ++shown;
    }
    if (!shown) GTEST_SKIP() << "dpf-plugins-vst is not installed";
}

TEST(EditorCommand, RefusesWhatItCannotShow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    const std::string png = shotPath("none.png");
    EXPECT_EQ(WEXITSTATUS(runEditor("")), 2);
    EXPECT_EQ(WEXITSTATUS(runEditor("/nonexistent.so --screenshot " + png)), 1);
    EXPECT_EQ(WEXITSTATUS(runEditor(std::string(std::getenv("LYRENA_PLUGIN")) + " --wait x")), 2);
    EXPECT_EQ(WEXITSTATUS(runEditor(std::string(std::getenv("LYRENA_PLUGIN")) + " --page 7 --screenshot " + png)), 2);
    // A plug-in that does not know the page request.
    if (fs::exists("/usr/lib/vst/Nekobi-vst.so"))
        EXPECT_EQ(WEXITSTATUS(runEditor("/usr/lib/vst/Nekobi-vst.so --page 1 --screenshot " + png, true)), 1);
    // A plug-in without an editor.
    if (fs::exists("/usr/lib/vst/Kars-vst.so"))
        EXPECT_EQ(WEXITSTATUS(runEditor("/usr/lib/vst/Kars-vst.so --screenshot " + png)), 1);
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
