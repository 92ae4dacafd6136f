// The editor command's audio: real-time blocks without a sound device, on a
// thread of their own, dropped or written to a WAV file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "files/wave_io.h"
#include "host/vst_host.h"

namespace editor_audio {

constexpr int kRate = 44100;
constexpr int kBlock = 512;
using Clock = std::chrono::steady_clock;

// Real-time audio without a device: a block every block length, dropped
// or written to the output file (the tool's own thread: a disk that keeps
// it waiting only makes it late).
class AudioThread {
public:
    AudioThread(VstHost& h, CWaveFile* out) : host(h), output(out), thread([this] { run(); }) {}
    ~AudioThread() { stop(); }
    void stop() {
        running = false;
        if (thread.joinable()) thread.join();
    }
    bool writeFailed() const { return failed; }

private:
    void run() {
        std::vector<float> left(kBlock), right(kBlock), frames(2 * kBlock);
        std::vector<int16_t> pcm(2 * kBlock);
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            double(kBlock) / kRate));
        Clock::time_point next = Clock::now();
        while (running) {
            host.process(left.data(), right.data(), kBlock);
            host.advance(kBlock);
            if (output && !failed) {
                for (int i = 0; i < kBlock; ++i) frames[size_t(2 * i)] = left[size_t(i)], frames[size_t(2 * i + 1)] = right[size_t(i)];
                CWaveIO::toPcm16(frames.data(), frames.size(), 1, pcm.data());
                failed = !output->write(pcm.data(), pcm.size());
            }
            next += period;
            // Behind by more than a block (a slow machine): drop the backlog.
            if (Clock::now() > next + period) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    }

    VstHost& host;
    CWaveFile* output;
    std::atomic<bool> running{true};
    bool failed = false;
    std::thread thread;
};

}  // namespace editor_audio
