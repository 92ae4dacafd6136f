// The wave recorder inside the plug-in as a musician uses it: our host tool
// plays the default song in real time with lyrena.so's editor open, the
// record and stop buttons are pressed with the pointer, and the take holds
// exactly what the host got from the plug-in meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_display.h"

namespace fs = std::filesystem;

namespace {

std::vector<int16_t> samplesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::vector<int16_t> out;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    return out;
}

// Our editor tool's window, once it is mapped ("" when it never is).
std::string toolWindow() {
    for (int i = 0; i < 100; ++i) {
        FILE* p = popen("xdotool search --onlyvisible --name '^lyrena editor' 2>/dev/null", "r");
        char line[64] = {};
        const bool found = p && std::fgets(line, sizeof line, p);
        if (p) pclose(p);
        if (found && line[0] >= '0' && line[0] <= '9') return std::string(line, std::strlen(line) - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

TEST(RecorderByHand, TheTakeIsWhatTheHostPlayed) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (!xtest::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    const std::string home = std::getenv("LYRENA_HOME");
    const std::string take = home + "record.wav", heard = home + "host_heard.wav";
    fs::remove(take);
    fs::remove(heard);
    // The take goes to the recorder's own file in the plug-in's folder.
    const std::string command = std::string(std::getenv("LYRENA_CLI")) + " editor " + home + "lyrena.so --project " +
                                std::getenv("LYRENA_INSTALL") + "Default.qlp --page 4 --seconds 12 --output " +
                                heard + " 2>/dev/null";
    std::thread tool([&] { EXPECT_EQ(std::system(command.c_str()), 0); });
    const std::string window = toolWindow();
    ASSERT_FALSE(window.empty()) << "the editor tool's window never showed";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Record (left 530, top 476 on the choir page), 5.5 s of song, stop
    // (left 634).
    EXPECT_TRUE(xtest::xdotool("mousemove --window " + window + " 554 484 click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    EXPECT_TRUE(xtest::xdotool("mousemove --window " + window + " 658 484 click 1"));
    tool.join();

    const std::vector<int16_t> got = samplesOf(take), played = samplesOf(heard);
    constexpr size_t kRate = 44100, kBlock = 512;
    ASSERT_GE(got.size(), 2 * 5 * kRate) << "at least 5 s recorded";
    ASSERT_GT(played.size(), got.size());
    // The take starts on a block boundary of what the host played and then
    // equals it sample for sample.
    size_t start = played.size();
    for (size_t frame = 0; 2 * frame + got.size() <= played.size(); frame += kBlock)
        if (std::equal(got.begin(), got.begin() + 2 * kBlock, played.begin() + std::ptrdiff_t(2 * frame))) {
            start = 2 * frame;
            break;
        }
    ASSERT_LT(start, played.size()) << "the take's first block is nowhere in what the host played";
    int loud = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], played[start + i]) << "sample " << i;
        loud += std::abs(got[i]) > 300;
    }
    EXPECT_GT(loud, 1000) << "the song was singing while it was recorded";
}

}  // namespace
