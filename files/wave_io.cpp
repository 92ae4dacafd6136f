/*
 * Writes 16-bit PCM WAV files: the header comes from the format fields, samples go out
 * little-endian, and close rewrites the header with the final sizes. The audio thread's append and
 * the interface thread's drain share a ring of interleaved samples through two free-running
 * counters, with the recording flag gating append. The choir helpers vary each copy of the song,
 * sum the copies into one mix and write it normalised through the same file.
 */
#include "files/wave_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/global_data.h"
#include "platform/file_io.h"

namespace {

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// Example: 0.5 gives 16383 (16383.5 truncated) and -1 gives -32767, so -32768 never occurs; an
// infinity clips to full scale.
int16_t toSample(float x, float scale) {
    float v = x * scale;
    if (!(v == v)) return 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return int16_t(v * 32767.0f);  // truncation, as the converter always did
}

}  // namespace

// ---- header ----

void CWaveBase::header(uint32_t dataBytes, uint8_t out[kHeaderBytes]) const {
    // Two 16-bit channels make 4-byte frames, so 44100 Hz gives a byte rate of 176400; the RIFF
    // size is the header's 44 bytes less the 8 of the RIFF tag and size, plus the data.
    uint32_t blockAlign = uint32_t(channels * bits / 8);
    std::memcpy(out, "RIFF", 4);
    put32(out + 4, dataBytes + 36);
    std::memcpy(out + 8, "WAVE", 4);
    std::memcpy(out + 12, "fmt ", 4);
    put32(out + 16, 16);
    put16(out + 20, 1);  // PCM
    put16(out + 22, uint32_t(channels));
    put32(out + 24, uint32_t(sampleRate));
    put32(out + 28, uint32_t(sampleRate) * blockAlign);
    put16(out + 32, blockAlign);
    put16(out + 34, uint32_t(bits));
    std::memcpy(out + 36, "data", 4);
    put32(out + 40, dataBytes);
}

// ---- file ----

CWaveFile::~CWaveFile() { close(); }

bool CWaveFile::open(const char* path, int rate) {
    close();
    failure.clear();
    if (!path || !path[0] || rate <= 0) {
        failure = "no file name or rate";
        return false;
    }
    // The header goes out first with sizes 0 to reserve its 44 bytes; sampleRate is set before it
    // because header reads it.
    auto f = std::make_unique<platform::ReplacingFile>();
    sampleRate = rate;
    uint8_t h[kHeaderBytes];
    header(0, h);
    if (!f->open(path) || !f->write(h, sizeof h)) {
        failure = f->why();
        return false;
    }
    file = std::move(f);
    data = 0;
    return true;
}

bool CWaveFile::write(const int16_t* samples, size_t count) {
    if (!file || !samples) return false;
    // Checked before anything is written, so data never passes kMaxDataBytes and the uint32 count
    // cannot wrap.
    if (count > (kMaxDataBytes - data) / 2) {
        failure = "longer than a WAV file can hold";
        return false;
    }
    uint8_t buf[4096];
    size_t done = 0;
    while (done < count) {
        size_t n = std::min(count - done, sizeof buf / 2);
        for (size_t i = 0; i < n; ++i) put16(buf + 2 * i, uint16_t(samples[done + i]));
        if (!file->write(buf, 2 * n)) {
            failure = file->why();
            return false;
        }
        data += uint32_t(n * 2);
        done += n;
    }
    return true;
}

bool CWaveFile::close() {
    if (!file) return false;
    uint8_t h[kHeaderBytes];
    header(data, h);
    // On any failure the replacing file is abandoned and the path keeps its old contents.
    bool ok = file->seek(0) && file->write(h, sizeof h) && file->commit();
    if (!ok) {
        failure = file->why();
        file->abandon();
    }
    file.reset();
    return ok;
}

void CWaveFile::abandon() {
    if (file) file->abandon();
    file.reset();
}

bool CWaveFile::closeKeepingWritten() {
    if (!file) return false;
    const uint32_t frameBytes = uint32_t(channels * bits / 8);
    uint64_t bytes = uint64_t(kHeaderBytes) + data;
    if (!file->keepWritten(bytes) || bytes < uint64_t(kHeaderBytes)) {
        failure = file->why();
        abandon();
        return false;
    }
    // A frame cut short by the failure goes: the data holds whole frames.
    uint32_t whole = uint32_t(bytes - kHeaderBytes) / frameBytes * frameBytes;
    bytes = uint64_t(kHeaderBytes) + whole;
    if (!file->keepWritten(bytes)) {
        failure = file->why();
        abandon();
        return false;
    }
    data = whole;
    // The failure that ended the recording is saved, so a successful header rewrite still leaves
    // why() describing it.
    const std::string why = failure;
    uint8_t h[kHeaderBytes];
    header(data, h);
    bool ok = file->seek(0) && file->write(h, sizeof h) && file->commit();
    if (!ok) {
        failure = file->why();
        file->abandon();
    } else {
        failure = why;  // what stopped the recording
    }
    file.reset();
    return ok;
}

// ---- recorder ----

CWaveIO::CWaveIO() {
    char initial[CGlobalData::kPathLen + 16];
    std::snprintf(initial, sizeof initial, "%srecord.wav", globalData().installFolder);
    setPath(initial);
}

void CWaveIO::setPath(const char* newPath) {
    // Cut to the path's size; a longer path simply cannot be opened later.
    size_t n = newPath ? std::min(std::strlen(newPath), sizeof path - 1) : 0;
    std::memcpy(path, newPath ? newPath : "", n);
    path[n] = 0;
    // Only '/' separates the title: "/x/record.wav" gives "record.wav", and a path without '/' is
    // its own title.
    const char* slash = std::strrchr(path, '/');
    std::snprintf(title, sizeof title, "%s", slash ? slash + 1 : path);
}

void CWaveIO::append(const float* left, const float* right, int frames) {
    if (!recording.load(std::memory_order_acquire) || !left || !right || frames <= 0) return;
    // Only append stores written, so the unsigned difference is the undrained count even after
    // wrapping. Example: with 262140 samples undrained, room is 2 frames and the rest of the block
    // is dropped.
    uint32_t w = written.load(std::memory_order_relaxed);
    uint32_t used = w - drained.load(std::memory_order_acquire);
    int room = int((uint32_t(kRingSamples) - used) / 2);
    int n = std::min(frames, room);
    for (int i = 0; i < n; ++i) {
        ring[(w + 2 * uint32_t(i)) % kRingSamples] = toSample(left[i], 1);
        ring[(w + 2 * uint32_t(i) + 1) % kRingSamples] = toSample(right[i], 1);
    }
    // The release store makes the samples above visible to drain, which loads written with
    // acquire.
    written.store(w + 2 * uint32_t(n), std::memory_order_release);
    if (n < frames) dropped.fetch_add(uint64_t(frames - n), std::memory_order_relaxed);
    // recorded counts dropped frames too, so timeText gives the time captured rather than the data
    // written.
    recorded.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

bool CWaveIO::drain() {
    uint32_t w = written.load(std::memory_order_acquire);
    uint32_t d = drained.load(std::memory_order_relaxed);
    bool ok = true;
    while (d != w && ok) {
        uint32_t at = d % kRingSamples;
        // Example: at 262140 with 10 samples waiting, 4 go out up to the ring's end, then 6 from
        // index 0.
        uint32_t n = std::min(w - d, uint32_t(kRingSamples) - at);  // up to the ring's end, then from 0
        // With no file open the samples are consumed and discarded.
        ok = !isOpen() || CWaveFile::write(ring + at, n);
        d += n;
    }
    if (ok) {
        // drained moves only after the writes succeed, so append never reuses samples not yet on
        // disk.
        drained.store(d, std::memory_order_release);
        return true;
    }
    // The disk refused: the recording ends with what it holds so far.
    recording.store(false, std::memory_order_release);
    paused.store(false, std::memory_order_relaxed);
    // What is left in the ring is discarded, since the file can take no more; recording is cleared
    // first so append stops filling it.
    drained.store(written.load(std::memory_order_acquire), std::memory_order_release);
    closeKeepingWritten();
    return false;
}

bool CWaveIO::openFile(const char* newPath, int rate) {
    if (!newPath || !newPath[0]) return false;
    recording.store(false, std::memory_order_release);
    paused.store(false, std::memory_order_relaxed);
    if (!open(newPath, rate)) return false;
    setPath(newPath);
    recorded.store(0, std::memory_order_relaxed);
    dropped.store(0, std::memory_order_relaxed);
    // Nothing captured for an earlier file goes into this one.
    drained.store(written.load(std::memory_order_acquire), std::memory_order_release);
    return true;
}

bool CWaveIO::record(int rate) {
    // Opening the current path resets the recorded and dropped counts; an already open file keeps
    // its counts and recording resumes onto it.
    if (!isOpen() && !openFile(path, rate)) return false;
    paused.store(false, std::memory_order_relaxed);
    recording.store(true, std::memory_order_release);
    return true;
}

bool CWaveIO::stop() {
    if (!isOpen()) return true;
    recording.store(false, std::memory_order_release);
    paused.store(false, std::memory_order_relaxed);
    // When drain fails it has already completed the file, close is not reached and stop answers
    // false.
    return drain() && close();
}

void CWaveIO::pause() {
    if (!isOpen()) return;
    if (paused.load(std::memory_order_relaxed)) {
        paused.store(false, std::memory_order_relaxed);
        recording.store(true, std::memory_order_release);
    } else {
        recording.store(false, std::memory_order_release);
        paused.store(true, std::memory_order_relaxed);
    }
}

bool CWaveIO::recordWithPlayback(const char* newPath, int rate, const WavePlayback& playback) {
    if (!openFile(newPath, rate)) return false;
    record(rate);
    if (playback.startLoop) playback.startLoop(playback.context, true);
    return true;
}

void CWaveIO::timeText(char* out, size_t size, int rate) const {
    if (!out || size == 0) return;
    if ((!isRecording() && !isPaused()) || rate <= 0) {
        std::snprintf(out, size, "not recording");
        return;
    }
    // Example: 44100 frames at 44100 give 1000 ms, shown as 00:00:01.000; hours can run past two
    // digits.
    uint64_t ms = recordedFrames() * 1000 / uint64_t(rate);
    std::snprintf(out, size, "%02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                  int(ms % 1000));
}

// ---- render choir ----

int CWaveIO::choirRandom(uint32_t& state) {
    // A linear congruential step; bits 16 to 30 of the new state are returned.
    state = state * 1103515245u + 12345u;
    return int(state >> 16 & 0x7FFF);
}

void CWaveIO::choirCopy(const ChoirSettings& settings, int s, const float savedPan[kChoirParts],
                        const float savedGender[kChoirParts], uint32_t& state, ChoirCopy& out) {
    int voices = std::max(settings.voices, 1);
    for (int p = 0; p < kChoirParts; ++p) {
        float pan = savedPan[p];
        // Example: pan 0.25 gives w 0.5; with settings.pan 1 and 8 voices copy 0 moves to 0 and
        // copy 4 stays at 0.25, so the spread stays within 0..1.
        float w = 2 * std::min(pan, 1 - pan);  // how far the part can move either way
        out.pan[p] = std::clamp(pan + settings.pan * w * (float(s) / float(voices) - 0.5f), 0.0f, 1.0f);

        // Four bytes summed: a bell-shaped detune around the written pitch,
        // as often flat as sharp.
        int r = 0;
        for (int i = 0; i < 4; ++i) r += choirRandom(state) & 0xFF;
        // r runs 0..1020, so o runs from -1 to about 0.99; fine stays within 0.125 times detune
        // either way.
        float o = float(r) / 256 / 2 - 1;
        out.fine[p] = std::clamp(settings.detune * 0.125f * o, -1.0f, 1.0f);

        // g runs from 1 to 1 + gender x 255/256, so the variation only raises the saved gender, up
        // to the clamp at 1.
        float g = float(choirRandom(state) & 0xFF) / 256 * settings.gender + 1;
        out.gender[p] = std::clamp(savedGender[p] * g, 0.0f, 1.0f);
    }
    // The offset counts interleaved samples; halved to whole frames so the
    // copy's channels never swap.
    int samples = int(float(choirRandom(state) % 8000) * std::clamp(settings.jitter, 0.0f, 1.0f));
    // Example: jitter 1 and a draw of 7999 start the copy 3999 frames in; each copy draws 41
    // numbers, five per part and this one.
    out.startFrame = samples / 2;
}

int64_t CWaveIO::choirLength(float loopStart, float loopEnd, float tempo, int rate) {
    if (!(loopEnd > loopStart) || !(tempo > 0) || rate <= 0) return 0;
    // Example: tempo 120 at 48000 Hz gives 120 x 15360 / 2880000 = 0.64 ticks per frame, so 15360
    // ticks last 24000 frames; the check below also rejects NaN and infinite results.
    double ticksPerFrame = double(tempo) * 15360.0 / (double(rate) * 60.0);
    double frames = (double(loopEnd) - double(loopStart)) / ticksPerFrame;
    if (!(frames < 9e15)) return 0;
    return int64_t(frames);
}

void CWaveIO::mixBlock(float* mix, int64_t mixFrames, int64_t at, const float* left, const float* right,
                       int frames) {
    if (!mix || !left || !right || at < 0) return;
    for (int i = 0; i < frames && at + i < mixFrames; ++i) {
        mix[2 * (at + i)] += left[i];
        mix[2 * (at + i) + 1] += right[i];
    }
}

float CWaveIO::normaliseScale(const float* samples, size_t count) {
    float peak = 0;
    for (size_t i = 0; i < count; ++i) {
        float a = std::fabs(samples[i]);
        if (a > peak) peak = a;  // NaN never counts
    }
    return scaleForPeak(peak);
}

// Example: a peak of 1.8 gives 0.5, bringing it to 0.9; a peak of 0.7 gives 1, so quiet mixes are
// not raised.
float CWaveIO::scaleForPeak(float peak) { return peak >= 1 && std::isfinite(peak) ? 0.9f / peak : 1.0f; }

void CWaveIO::toPcm16(const float* samples, size_t count, float scale, int16_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = toSample(samples[i], scale);
}

bool CWaveIO::writeChoir(const char* newPath, int rate, const float* mix, int64_t frames) {
    if (!openFile(newPath, rate)) return false;
    bool ok = true;
    if (mix && frames > 0) {
        // The peak is taken over the whole mix before any chunk is written, so every chunk uses
        // one scale.
        size_t samples = size_t(frames) * 2;
        float scale = normaliseScale(mix, samples);
        std::vector<int16_t> chunk(size_t(kChunkFrames) * 2);
        // Example: 100000 frames are 200000 samples, written as three chunks of 65536 and one of
        // 3392.
        for (size_t done = 0; done < samples && ok; done += chunk.size()) {
            size_t n = std::min(chunk.size(), samples - done);
            toPcm16(mix + done, n, scale, chunk.data());
            ok = CWaveFile::write(chunk.data(), n);
        }
    }
    if (!ok) {
        abandon();
        return false;
    }
    return close();
}
