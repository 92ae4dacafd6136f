// The wave recorder: WAV files as other programs read them, the capture ring
// between the audio and the user-interface thread, and the choir render's
// arithmetic.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "files/wave_io.h"
#include "tests/support/file_size_limit.h"

namespace {

// Each call joins the name onto one directory that mkdtemp creates on the first call and the
// static keeps for the whole process, or onto /tmp if creation fails. So every test that asks for
// the same name gets the same path, and reuse overwrites the file.
std::string tempPath(const char* name) {
    static std::string dir = [] {
        char pattern[] = "/tmp/lyrena-wave-XXXXXX";
        const char* d = mkdtemp(pattern);
        return std::string(d ? d : "/tmp");
    }();
    return dir + "/" + name;
}

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty vector.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Assembles a little-endian 32-bit value from the four bytes at `at`, without a bounds check. For
// example, bytes 0x10 0 0 0 give 16.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The 16-bit little-endian counterpart of le32, returned unsigned in 0..65535.
int le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
// Sample number `index` after the 44-byte header. Samples are interleaved stereo, so 2f is frame
// f's left and 2f+1 its right. The int16_t cast turns 0xFFFF into -1.
int16_t sampleAt(const std::vector<uint8_t>& b, size_t index) { return int16_t(le16(b, 44 + 2 * index)); }

TEST(WaveIO, RecordingWritesACompleteHeaderAndClipsAtFullScale) {
    auto rec = std::make_unique<CWaveIO>();
    std::string path = tempPath("header.wav");
    ASSERT_TRUE(rec->openFile(path.c_str(), 48000));
    EXPECT_STREQ(rec->fileTitle(), "header.wav");
    // Capture starts only once a file is open. append before record is ignored, as the controls
    // test shows.
    ASSERT_TRUE(rec->record(48000));
    const float left[] = {0.5f, 1.5f, -2.0f, -0.25f};
    const float right[] = {-0.5f, 1.0f, 0.0f, 1e-6f};
    rec->append(left, right, 4);
    // Moves what append put in the ring into the file before stop.
    rec->drain();
    rec->stop();
    EXPECT_FALSE(rec->isRecording());

    std::vector<uint8_t> b = readAll(path);
    // 44 header bytes plus 4 frames of 2 channels times 2 bytes.
    ASSERT_EQ(b.size(), 44u + 16u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus 16 data bytes.
    EXPECT_EQ(le32(b, 4), 16u + 36u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);       // PCM
    EXPECT_EQ(le16(b, 22), 2);       // channels
    EXPECT_EQ(le32(b, 24), 48000u);  // rate
    // 48000 frames times 4 bytes per frame.
    EXPECT_EQ(le32(b, 28), 192000u); // byte rate
    EXPECT_EQ(le16(b, 32), 4);       // block align
    EXPECT_EQ(le16(b, 34), 16);      // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 16u);
    // Interleaved left, right per frame. Scaling is by 32767 and truncates toward zero: 0.5 gives
    // 16383, and -0.25 gives -8191.75, which becomes -8191. Out-of-range input clips: 1.5 gives
    // 32767, and -2.0 gives -32767, not -32768. 1e-6 gives 0.
    const int16_t expected[] = {16383, -16383, 32767, 32767, -32767, 0, -8191, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sampleAt(b, size_t(i)), expected[i]) << i;
}

TEST(WaveIO, RingCarriesBlocksAcrossItsEndAndDropsRatherThanOverwrites) {
    auto rec = std::make_unique<CWaveIO>();
    std::string path = tempPath("ring.wav");
    ASSERT_TRUE(rec->openFile(path.c_str(), 44100));
    rec->record(44100);
    // Blocks of 256 frames drained every 50 blocks: the ring wraps; then a
    // block larger than the ring overflows it.
    std::vector<float> l(256), r(256);
    // Counts frames across all blocks so each sample's value follows from its position. 1200
    // blocks of 256 make 307200 frames.
    int frame = 0;
    for (int block = 0; block < 1200; ++block) {
        for (int i = 0; i < 256; ++i, ++frame) {
            // A ramp 0.000..0.999 that repeats every 1000 frames, so a misplaced or repeated block
            // changes a checked sample.
            l[size_t(i)] = float(frame % 1000) / 1000;
            r[size_t(i)] = -float(frame % 1000) / 1000;
        }
        rec->append(l.data(), r.data(), 256);
        // 12800 frames are appended between drains. The drop count below expects only the big
        // block to overflow, so these must fit. Block 1199 is 49 mod 50, so the ring is empty
        // before the big block.
        if (block % 50 == 49) rec->drain();
    }
    // kRingSamples counts interleaved samples, so half of it is frames. The big block is 7232
    // frames longer than the ring.
    constexpr int kRingFrames = CWaveIO::kRingSamples / 2, kBig = kRingFrames + 7232;
    std::vector<float> big(kBig, 0.25f);
    rec->append(big.data(), big.data(), kBig);
    EXPECT_EQ(rec->droppedFrames(), uint64_t(kBig - kRingFrames));
    // Dropped frames still count as recorded: 307200 plus kBig.
    EXPECT_EQ(rec->recordedFrames(), uint64_t(frame + kBig));
    // stop writes the part of the big block that fit in the ring, so the data holds frame +
    // kRingFrames frames.
    rec->stop();

    std::vector<uint8_t> b = readAll(path);
    ASSERT_EQ(le32(b, 40), uint32_t(frame + kRingFrames) * 4);
    // A step of 97 frames samples positions on both sides of each ring wrap.
    for (int f = 0; f < frame; f += 97) {
        int16_t want = int16_t(float(f % 1000) / 1000 * 32767);
        ASSERT_EQ(sampleAt(b, size_t(2 * f)), want) << f;
        ASSERT_EQ(sampleAt(b, size_t(2 * f + 1)), -want) << f;
    }
    // The last kept frame comes from the big block: 0.25 times 32767 truncates to 8191.
    EXPECT_EQ(sampleAt(b, size_t(2 * (frame + kRingFrames - 1))), int16_t(0.25f * 32767));
}

TEST(WaveIO, ControlsAndTimeText) {
    auto rec = std::make_unique<CWaveIO>();
    char text[32];
    // With no file open, timeText shows a fixed message instead of a time.
    rec->timeText(text, sizeof text, 44100);
    EXPECT_STREQ(text, "not recording");
    rec->stop();   // no file: nothing happens
    rec->pause();  // likewise
    EXPECT_FALSE(rec->isRecording());
    EXPECT_FALSE(rec->isPaused());
    float one[1] = {0.5f};
    rec->append(one, one, 1);  // not recording: nothing captured
    EXPECT_EQ(rec->recordedFrames(), 0u);

    std::string path = tempPath("controls.wav");
    int started = 0;
    WavePlayback playback;
    playback.context = &started;
    // Adds 1 when asked to stop at the end and 100 otherwise, so started == 1 proves one call with
    // stopAtEnd true.
    playback.startLoop = [](void* c, bool stopAtEnd) { *static_cast<int*>(c) += stopAtEnd ? 1 : 100; };
    ASSERT_TRUE(rec->recordWithPlayback(path.c_str(), 44100, playback));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(rec->isRecording());

    struct Case {
        int frames, rate;
        const char* text;
    };
    const Case cases[] = {
        {44100, 44100, "00:00:01.000"}, {100 * 3723 + 50, 100, "01:02:03.500"}, {441, 44100, "00:00:00.010"}};
    std::vector<float> silence(32768, 0.0f);
    for (const Case& c : cases) {
        // A fresh recorder per case, reopening the same path each time.
        auto r = std::make_unique<CWaveIO>();
        ASSERT_TRUE(r->openFile(tempPath("time.wav").c_str(), c.rate));
        r->record(c.rate);
        // At most 32768 frames go in per append, each followed by a drain, so no frames are
        // dropped and the file size is exact.
        for (int left = c.frames; left > 0; left -= 32768) {
            r->append(silence.data(), silence.data(), std::min(left, 32768));
            r->drain();
        }
        r->timeText(text, sizeof text, c.rate);
        EXPECT_STREQ(text, c.text);
        r->pause();  // paused still shows the time, and stops capturing
        EXPECT_TRUE(r->isPaused());
        EXPECT_FALSE(r->isRecording());
        // These 100 frames arrive while paused. The file-size check below shows they are not
        // written.
        r->append(silence.data(), silence.data(), 100);
        r->timeText(text, sizeof text, c.rate);
        EXPECT_STREQ(text, c.text);
        // A second pause resumes recording.
        r->pause();
        EXPECT_TRUE(r->isRecording());
        r->stop();
        // Only the case's frames are counted: header plus 4 bytes per frame.
        EXPECT_EQ(readAll(tempPath("time.wav")).size(), 44u + 4u * uint32_t(c.frames));
    }
    // stop on a recording that was never drained still closes the file.
    rec->stop();
    EXPECT_FALSE(rec->isOpen());
    // A path in a directory that does not exist cannot be opened, and the recorder stays closed.
    EXPECT_FALSE(rec->openFile("/nonexistent/dir/x.wav", 44100));
    EXPECT_FALSE(rec->isOpen());
}

TEST(WaveIO, ChoirRenderIsNormalisedOnlyAboveFullScale) {
    // The cases fit a scale of 0.9 over the largest magnitude once it reaches 1.0. A peak of 2.0
    // gives 0.45, a peak of 0.8 keeps 1.0, and a peak of exactly 1.0 gives 0.9.
    EXPECT_FLOAT_EQ(CWaveIO::normaliseScale(std::vector<float>{0.1f, -2.0f, 1.5f}.data(), 3), 0.45f);
    EXPECT_FLOAT_EQ(CWaveIO::normaliseScale(std::vector<float>{0.8f, -0.3f}.data(), 2), 1.0f);
    EXPECT_FLOAT_EQ(CWaveIO::normaliseScale(std::vector<float>{1.0f}.data(), 1), 0.9f);

    // 40000 frames: more than one chunk of 32768.
    std::vector<float> mix(2 * 40000, 0.0f);
    // Sample 0 is the whole mix's peak, so every sample of the file is scaled by 0.45.
    mix[0] = 2.0f;
    mix[1] = -1.0f;
    // The right sample of the last frame, which lies in the second chunk.
    mix[2 * 39999 + 1] = 0.5f;
    auto rec = std::make_unique<CWaveIO>();
    std::string path = tempPath("choir.wav");
    ASSERT_TRUE(rec->writeChoir(path.c_str(), 44100, mix.data(), 40000));
    // writeChoir opens, writes and closes in one call.
    EXPECT_FALSE(rec->isOpen());
    std::vector<uint8_t> b = readAll(path);
    ASSERT_EQ(le32(b, 40), 40000u * 4);
    // 2.0 times 0.45 times 32767 is 29490.3, which truncates to 29490.
    EXPECT_EQ(sampleAt(b, 0), int16_t(2.0f * 0.45f * 32767));
    EXPECT_EQ(sampleAt(b, 1), int16_t(-1.0f * 0.45f * 32767));
    EXPECT_EQ(sampleAt(b, 2 * 39999 + 1), int16_t(0.5f * 0.45f * 32767));

    // Song length of a loop region: 4 quarters at 120 BPM are 2 seconds.
    EXPECT_EQ(CWaveIO::choirLength(15360, 5 * 15360, 120, 44100), 88200);
    // An empty region and a zero tempo both give 0 frames.
    EXPECT_EQ(CWaveIO::choirLength(15360, 15360, 120, 44100), 0);
    EXPECT_EQ(CWaveIO::choirLength(0, 15360, 0, 44100), 0);
}

TEST(WaveIO, ChoirCopiesSpreadPanDetuneGenderAndStartOnWholeFrames) {
    // One pan and one gender per part, for 8 parts.
    float pan[8] = {0.5f, 0.7f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    float gender[8] = {0.5f, 0.0f, 1.0f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f};
    CWaveIO::ChoirSettings one;
    one.voices = 1;
    one.pan = 1.0f;
    // The state of the random steps behind detune, jitter and gender spread.
    uint32_t state = 1;
    CWaveIO::ChoirCopy c;
    CWaveIO::choirCopy(one, 0, pan, gender, state, c);
    // The expected pans fit an offset of spread × (copy/voices − 0.5) × w, with w = 1 − 2|pan −
    // 0.5|. At pan 0.7, w = 0.6 and the pan becomes 0.7 − 0.3. At 0 or 1, w is 0.
    EXPECT_FLOAT_EQ(c.pan[0], 0.5f - 0.5f * 1.0f);  // w = 1
    EXPECT_FLOAT_EQ(c.pan[1], 0.7f - 0.5f * 0.6f);  // w = 0.6
    EXPECT_FLOAT_EQ(c.pan[2], 0.0f);                // hard left cannot spread
    EXPECT_FLOAT_EQ(c.pan[3], 1.0f);
    EXPECT_EQ(c.startFrame, 0);                     // no jitter
    for (int p = 0; p < 8; ++p) {
        EXPECT_FLOAT_EQ(c.fine[p], 0.0f);           // no detune
        EXPECT_FLOAT_EQ(c.gender[p], gender[p]);    // no gender spread
    }

    CWaveIO::ChoirSettings full;
    full.voices = 8;
    full.detune = 1;
    full.jitter = 1;
    full.gender = 1;
    full.pan = 0.5f;
    bool flat = false, sharp = false;
    // Each copy of eight, with every spread at its maximum.
    for (int s = 0; s < 8; ++s) {
        CWaveIO::choirCopy(full, s, pan, gender, state, c);
        EXPECT_FLOAT_EQ(c.pan[0], 0.5f + 0.5f * (s / 8.0f - 0.5f));
        EXPECT_GE(c.startFrame, 0);
        // Full jitter keeps the start within the first 4000 frames.
        EXPECT_LT(c.startFrame, 4000);
        for (int p = 0; p < 8; ++p) {
            // Full detune stays within ±0.125. Across the copies, both signs must turn up.
            EXPECT_LE(std::fabs(c.fine[p]), 0.125f);
            flat = flat || c.fine[p] < 0;
            sharp = sharp || c.fine[p] > 0;
            // The gender spread only raises a part's value, at most doubling it and never past 1.
            EXPECT_GE(c.gender[p], gender[p]);
            EXPECT_LE(c.gender[p], std::min(1.0f, gender[p] * 2));
        }
    }
    EXPECT_TRUE(flat && sharp);

    // A copy added at its start frame keeps left on even, right on odd samples.
    std::vector<float> mix(2 * 10, 0.0f);
    const float l[4] = {1, 1, 1, 1}, r[4] = {-1, -1, -1, -1};
    // Frames 7, 8 and 9 of a 10-frame mix receive the copy's first three frames; its fourth frame
    // would be frame 10.
    CWaveIO::mixBlock(mix.data(), 10, 7, l, r, 4);  // the last frame falls outside
    // Index 13 is frame 6's right sample, before the start frame, so it is untouched.
    EXPECT_EQ(mix[13], 0.0f);
    EXPECT_EQ(mix[14], 1.0f);
    EXPECT_EQ(mix[15], -1.0f);
    // Index 19 is frame 9's right sample, the last one inside the mix.
    EXPECT_EQ(mix[19], -1.0f);
}

}  // namespace

// A recording appears at its path only when it is stopped complete: while
// it runs, and after a write that failed (a full disk), the path keeps what
// it held; a link at the path is refused rather than replaced.
TEST(WaveIO, RecordingAppearsOnlyWhenCompleteAndKeepsThePreviousFile) {
    const std::string path = tempPath("take.wav"), link = tempPath("link.wav");
    // "previous take" is 13 bytes, the size the checks below expect to stay at the path.
    std::ofstream(path) << "previous take";
    // Removes a link left at this path, since symlink fails when the name exists.
    std::remove(link.c_str());
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    auto rec = std::make_unique<CWaveIO>();
    EXPECT_FALSE(rec->openFile(link.c_str(), 44100));
    EXPECT_EQ(rec->why(), "it is a symbolic link");

    // 30000 frames with both channels at 1000, 120000 bytes of data.
    std::vector<int16_t> block(2 * 30000, 1000);
    ASSERT_TRUE(rec->openFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->write(block.data(), block.size()));
    EXPECT_EQ(readAll(path).size(), 13u) << "the previous take until the new one is complete";
    {
        // Files may not grow beyond 64 kB: the write fails as on a full disk.
        FileSizeLimit small(65536);
        // The && calls close only if the write succeeded, and the expectation holds if either one
        // fails.
        EXPECT_FALSE(rec->write(block.data(), block.size()) && rec->close());
    }
    // Gives up the failed recording. why() keeps the write's error.
    rec->abandon();
    EXPECT_EQ(rec->why(), std::strerror(EFBIG));
    EXPECT_EQ(readAll(path).size(), 13u);

    // A failed recording does not stop the next one at the same path.
    ASSERT_TRUE(rec->openFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->write(block.data(), block.size()));
    ASSERT_TRUE(rec->close());
    std::vector<uint8_t> b = readAll(path);
    ASSERT_EQ(b.size(), 44u + 4 * 30000);
    EXPECT_EQ(le32(b, 40), 4u * 30000);
    // Sample 5 is frame 2's right channel.
    EXPECT_EQ(sampleAt(b, 5), 1000);
}

// A disk that refuses a write mid-recording: the recording stops and the
// file keeps, readable, the whole frames that reached the disk (the limit
// falls inside a frame and inside a buffered write).
TEST(WaveIO, FullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
    const std::string path = tempPath("full.wav");
    // Clears a file left by an earlier run, so the size checks see only this run.
    std::remove(path.c_str());
    auto rec = std::make_unique<CWaveIO>();
    ASSERT_TRUE(rec->openFile(path.c_str(), 48000));
    ASSERT_TRUE(rec->record(48000));
    std::vector<float> l(512), r(512);
    int frame = 0;
    bool ok = true;
    {
        // 100002 − 44 = 99958 data bytes, 24989.5 frames, so the limit cuts through a frame.
        FileSizeLimit limit(100002);
        // Up to 61440 frames, ending at the first drain that fails.
        for (int block = 0; block < 120 && ok; ++block) {
            for (int i = 0; i < 512; ++i, ++frame) {
                // The left channel ramps over 3000 frames, and the right channel is minus half of
                // the left.
                l[size_t(i)] = float(frame % 3000) / 3000;
                r[size_t(i)] = -l[size_t(i)] / 2;
            }
            rec->append(l.data(), r.data(), 512);
            ok = rec->drain();
        }
    }
    ASSERT_FALSE(ok) << "60000 frames cannot fit in 100 kB";
    EXPECT_EQ(rec->why(), std::strerror(EFBIG));
    EXPECT_FALSE(rec->isRecording());
    EXPECT_FALSE(rec->isOpen());
    rec->append(l.data(), r.data(), 512);  // the processing path goes on: nothing captured
    // After the failure, nothing is open, so drain and stop have nothing left to fail on.
    EXPECT_TRUE(rec->drain());
    EXPECT_TRUE(rec->stop());

    std::vector<uint8_t> b = readAll(path);
    ASSERT_GE(b.size(), 44u + 4u * 16000) << "what reached the disk before the failure is kept";
    ASSERT_LE(b.size(), 100002u);
    // Both size fields match the file actually kept, so other readers see a consistent, shorter
    // file.
    EXPECT_EQ(le32(b, 4), uint32_t(b.size()) - 8);
    EXPECT_EQ(le32(b, 40), uint32_t(b.size()) - 44);
    // A partly written frame is not left in the file.
    EXPECT_EQ((b.size() - 44) % 4, 0u);
    for (size_t f = 0; f < (b.size() - 44) / 4; f += 101) {
        const float x = float(f % 3000) / 3000;
        ASSERT_EQ(sampleAt(b, 2 * f), int16_t(x * 32767)) << f;
        ASSERT_EQ(sampleAt(b, 2 * f + 1), int16_t(-x / 2 * 32767)) << f;
    }
}

// The audio thread appends while the idle step drains on another thread:
// every frame reaches the file whole and in order, or is counted as dropped.
TEST(WaveIO, RingBetweenTwoThreadsKeepsFramesWholeAndInOrder) {
    const std::string path = tempPath("threads.wav");
    auto rec = std::make_unique<CWaveIO>();
    ASSERT_TRUE(rec->openFile(path.c_str(), 44100));
    ASSERT_TRUE(rec->record(44100));
    std::atomic<bool> done{false};
    // Appends 4000 blocks of 256 frames without waiting for the reader.
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        for (int block = 0; block < 4000; ++block) {
            for (int i = 0; i < 256; ++i) {
                // Left rises by about one int16 step per frame and wraps to 0 every 30000 frames.
                // Right is its negation, so a frame split between writes shows as right ≠ −left.
                l[size_t(i)] = float((block * 256 + i) % 30000) / 32767;
                r[size_t(i)] = -l[size_t(i)];
            }
            rec->append(l.data(), r.data(), 256);
        }
        done = true;
    });
    while (!done) rec->drain();
    audio.join();
    // Writes what the last drain left in the ring.
    ASSERT_TRUE(rec->stop());

    std::vector<uint8_t> b = readAll(path);
    const uint64_t frames = (b.size() - 44) / 4;
    // Every appended frame is either in the file or counted as dropped.
    EXPECT_EQ(frames + rec->droppedFrames(), 4000u * 256);
    int previous = -1;
    for (uint64_t f = 0; f < frames; ++f) {
        const int left = sampleAt(b, size_t(2 * f)), right = sampleAt(b, size_t(2 * f + 1));
        ASSERT_EQ(right, -left) << "frame " << f << " torn";
        // The order check is made only without drops, since a drop breaks the ramp. left <= 1
        // allows the wrap back to 0.
        if (rec->droppedFrames() == 0) {
            ASSERT_TRUE(left >= previous || left <= 1) << "frame " << f;
        }
        previous = left;
    }
}
