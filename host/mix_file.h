// The mix of a render (interleaved stereo floats) kept in an unlinked
// temporary file, so that memory does not grow with the song's length: only
// a window of it is held in memory. Copies of the song are added one after
// another, each from its start frame forward, which is what the window is
// made for; the mix is then read back in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MixFile {
public:
    static constexpr int64_t kWindowFrames = 1 << 16;

    MixFile() = default;
    ~MixFile();
    MixFile(const MixFile&) = delete;
    MixFile& operator=(const MixFile&) = delete;

    // A temporary file in folder, gone from the folder at once; false with
    // why() when the folder refuses it.
    bool open(const std::string& folder);
    // Adds a block at frame at; the mix grows with zeros to hold it.
    bool add(int64_t at, const float* left, const float* right, int frames);
    // frames interleaved frames from frame at; frames beyond the mix read 0.
    bool read(int64_t at, float* out, int64_t frames);
    // Frames added so far: one past the last frame any block reached.
    int64_t frames() const { return extent; }
    const std::string& why() const { return reason; }

private:
    bool moveWindow(int64_t frame);
    bool flush();
    bool fail(int error);

    int fd = -1;
    std::vector<float> window;
    int64_t windowStart = -1;  // first frame the window holds; -1: none
    bool dirty = false;
    int64_t stored = 0;        // frames the file holds
    int64_t extent = 0;
    std::string reason;
};
