// The wave recorder inside the plug-in: what processing hands the host is
// what the file holds, driven from the editor's controls and idle step,
// and recording never allocates on the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "files/global_data.h"
#include "files/wave_io.h"
#include "plugin/editor_routing.h"
#include "plugin/project_file.h"
#include "plugin/vst_synth.h"

#include "tests/support/allocation_counter.h"

using namespace vst;

namespace {

VstTimeInfo transport{};

IntPtr playingHost(AEffect*, Int32 opcode, Int32, IntPtr, void*, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterGetTime) return reinterpret_cast<IntPtr>(&transport);
    return 0;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The default song played by a host in 512-frame blocks, its editor's idle
// step every fourth block (46 ms); record, pause and stop from the editor's
// buttons. The file holds exactly the blocks the host got while recording,
// as 16-bit samples.
TEST(PluginRecorder, RecordsWhatTheHostHearsWithoutAllocating) {
    constexpr int kRate = 44100, kBlock = 512;
    globalData().sampleRate = kRate;
    auto synth = std::make_unique<CVSTSynth>(playingHost);
    const std::string install = std::getenv("LYRENA_INSTALL");
    ASSERT_TRUE(CProjectFile::loadProject(*synth, (install + "Default.qlp").c_str()));
    synth->setSampleRate(kRate);
    synth->setBlockSize(kBlock);
    synth->resume();
    auto routing = std::make_unique<CEditorRouting>(*synth);
    synth->setWaveRecorder(&routing->recorder());
    const std::string path = std::string(std::getenv("LYRENA_HOME")) + "plugin_take.wav";
    ASSERT_TRUE(routing->recorder().openFile(path.c_str(), kRate));

    transport = VstTimeInfo{};
    transport.sampleRate = kRate;
    transport.tempo = 120;
    transport.flags = kVstTransportPlaying | kVstTransportChanged | kVstPpqPosValid | kVstTempoValid;

    // 2 s recorded, 1 s paused, 3 s recorded: 5 s in the file.
    const int blocksPerSecond = kRate / kBlock;
    std::vector<float> left(kBlock), right(kBlock), heard;
    float peak = 0;
    long allocations = 0;
    for (int b = 0; b < 6 * blocksPerSecond + 10; ++b) {
        if (b == 0) routing->set(kEditorRecorder, kRecorderRecord, 1);
        if (b == 2 * blocksPerSecond || b == 3 * blocksPerSecond) routing->set(kEditorRecorder, kRecorderPause, 1);
        if (b == 6 * blocksPerSecond) routing->set(kEditorRecorder, kRecorderStop, 1);
        float* out[2] = {left.data(), right.data()};
        gAllocations = 0;
        gCounting = true;
        synth->processReplacing(nullptr, out, kBlock);
        gCounting = false;
        allocations += gAllocations.load();
        transport.samplePos += kBlock;
        transport.ppqPos += kBlock * transport.tempo / (60.0 * kRate);
        transport.flags &= ~kVstTransportChanged;
        const bool recorded = b < 2 * blocksPerSecond || (b >= 3 * blocksPerSecond && b < 6 * blocksPerSecond);
        for (int i = 0; i < kBlock && recorded; ++i) {
            heard.push_back(left[size_t(i)]);
            heard.push_back(right[size_t(i)]);
            peak = std::max({peak, std::fabs(left[size_t(i)]), std::fabs(right[size_t(i)])});
        }
        if (b % 4 == 3) routing->recorderIdle();
    }
    EXPECT_EQ(allocations, 0) << "processing allocated while recording";
    ASSERT_GT(peak, 0.01f) << "the song sings within its first seconds";
    EXPECT_FALSE(routing->recorder().isRecording());
    EXPECT_EQ(routing->recorder().droppedFrames(), 0u);
    synth->setWaveRecorder(nullptr);

    std::vector<uint8_t> file = readAll(path);
    std::vector<int16_t> want(heard.size());
    CWaveIO::toPcm16(heard.data(), heard.size(), 1, want.data());
    ASSERT_EQ(file.size(), 44 + 2 * want.size()) << "5 s of stereo 16-bit frames";
    for (size_t i = 0; i < want.size(); ++i) {
        const int16_t got = int16_t(file[44 + 2 * i] | file[45 + 2 * i] << 8);
        ASSERT_EQ(got, want[i]) << "sample " << i;
    }
}

}  // namespace
