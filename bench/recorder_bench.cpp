// What recording costs the audio thread: processing blocks of the default
// song with the wave recorder on and off, interleaved block by block so
// that the machine's load falls on both alike, the ring drained between
// blocks as the editor's idle step does. Reports the median time of a
// block each way and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "files/global_data.h"
#include "files/wave_io.h"
#include "plugin/project_file.h"
#include "plugin/vst_synth.h"

using namespace vst;

namespace {

VstTimeInfo transport{};

IntPtr playingHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetTime) return reinterpret_cast<IntPtr>(&transport);
    return 0;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_ProcessingWithRecorder(benchmark::State& state) {
    constexpr int kRate = 44100, kBlock = 512;
    globalData().sampleRate = kRate;
    auto synth = std::make_unique<CVSTSynth>(playingHost);
    if (!CProjectFile::loadProject(*synth, LYRENA_INSTALL_DIR "/Default.qlp")) {
        state.SkipWithError("no default project in the build");
        return;
    }
    synth->setSampleRate(kRate);
    synth->setBlockSize(kBlock);
    synth->resume();
    auto recorder = std::make_unique<CWaveIO>();
    const std::string path = std::string(P_tmpdir) + "/lyrena_recorder_bench.wav";
    recorder->openFile(path.c_str(), kRate);
    synth->setWaveRecorder(recorder.get());

    std::vector<float> left(kBlock), right(kBlock);
    float* out[2] = {left.data(), right.data()};
    std::vector<double> on, off;
    int block = 0;
    for (auto _ : state) {
        // The song from its start again every 8 s, so every block sings.
        if (block % (8 * kRate / kBlock) == 0) {
            transport = VstTimeInfo{};
            transport.sampleRate = kRate;
            transport.tempo = 120;
            transport.flags = kVstTransportPlaying | kVstTransportChanged | kVstPpqPosValid | kVstTempoValid;
        }
        const bool recording = block % 2 == 0;
        if (recording) recorder->record(kRate);
        else recorder->pause();
        const auto t0 = std::chrono::steady_clock::now();
        synth->processReplacing(nullptr, out, kBlock);
        const auto t1 = std::chrono::steady_clock::now();
        (recording ? on : off).push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        transport.ppqPos += kBlock * transport.tempo / (60.0 * kRate);
        transport.flags &= ~kVstTransportChanged;
        recorder->drain();
        ++block;
    }
    synth->setWaveRecorder(nullptr);
    recorder->stop();
    std::remove(path.c_str());
    if (on.empty() || off.empty()) return;
    const double a = median(on), b = median(off);
    state.counters["median_on_us"] = a;
    state.counters["median_off_us"] = b;
    state.counters["on_over_off"] = a / b;
}
BENCHMARK(BM_ProcessingWithRecorder)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
