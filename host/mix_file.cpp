/*
 * Keeps the mix in a temporary file with one window of kWindowFrames frames in memory: add sums
 * blocks into the window and moves it when a frame falls outside, writing back the old window and
 * reading the new one. read writes back the window first, then reads straight from the file. A
 * frame is two floats, 8 bytes, so frame f lies at byte f * 8. After the first failure every call
 * fails.
 */
#include "host/mix_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/temporary_file.h"

MixFile::~MixFile() {
    if (fd >= 0) host::closeFile(fd);
}

bool MixFile::fail(int error) {
    // Only the first error is kept, so why() names the cause rather than a later EBADF.
    if (reason.empty()) reason = std::strerror(error);
    return false;
}

bool MixFile::open(const std::string& folder) {
    fd = host::openTemporaryFile(folder);
    if (fd < 0) return fail(errno);
    // windowStart stays -1, so the first add moves the window into place.
    window.assign(size_t(kWindowFrames) * 2, 0.0f);
    return true;
}

bool MixFile::flush() {
    if (!dirty) return true;
    // Only frames some block reached are stored: the rest read as zeros.
    int64_t count = std::min(kWindowFrames, extent - windowStart);
    if (count > 0 && !host::writeAt(fd, window.data(), size_t(count) * 2 * sizeof(float), windowStart * 8))
        return fail(errno);
    stored = std::max(stored, windowStart + count);
    dirty = false;
    return true;
}

bool MixFile::moveWindow(int64_t frame) {
    if (!flush()) return false;
    // The window starts on a multiple of its length: frame 70000 gives 65536.
    windowStart = frame - frame % kWindowFrames;
    // Frames the file does not hold yet are zeroed rather than read. With stored at 70000, 4464
    // frames are read and the rest are zero, so later copies add onto earlier ones.
    int64_t count = std::clamp<int64_t>(stored - windowStart, 0, kWindowFrames);
    std::fill(window.begin() + count * 2, window.end(), 0.0f);
    if (count > 0 && !host::readAt(fd, window.data(), size_t(count) * 2 * sizeof(float), windowStart * 8))
        return fail(errno);
    return true;
}

bool MixFile::add(int64_t at, const float* left, const float* right, int frames) {
    if (fd < 0 || at < 0 || !reason.empty()) return fail(EBADF);
    for (int i = 0; i < frames;) {
        int64_t f = at + i;
        if (windowStart < 0 || f < windowStart || f >= windowStart + kWindowFrames)
            if (!moveWindow(f)) return false;
        // n stops at the window's end, so a block that crosses a boundary is split over two
        // windows.
        int n = int(std::min<int64_t>(frames - i, windowStart + kWindowFrames - f));
        float* w = window.data() + (f - windowStart) * 2;
        for (int k = 0; k < n; ++k) {
            w[2 * k] += left[i + k];
            w[2 * k + 1] += right[i + k];
        }
        i += n;
        dirty = true;
        extent = std::max(extent, f + n);
    }
    return true;
}

bool MixFile::read(int64_t at, float* out, int64_t frames) {
    // The window is written back first, so the file holds its sums before they are read.
    if (fd < 0 || at < 0 || !reason.empty() || !flush()) return fail(EBADF);
    int64_t count = std::clamp<int64_t>(stored - at, 0, frames);
    if (count > 0 && !host::readAt(fd, out, size_t(count) * 2 * sizeof(float), at * 8)) return fail(errno);
    // Frames past the stored end read as zeros, as do all frames when at lies beyond it.
    std::fill(out + count * 2, out + frames * 2, 0.0f);
    return true;
}
