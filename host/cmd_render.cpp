// lyrena render INPUT -o OUT.wav: a project or a MIDI file with lyrics sung
// by the plug-in binary, driven through our host library as a host drives
// it, into a 16-bit stereo WAV file (or stdout).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/wave_io.h"
#include "host/cmd_render_song.h"
#include "host/commands.h"
#include "host/install_folder.h"
#include "host/mix_file.h"
#include "host/vst_host.h"
#include "params/descriptors.h"
#include "params/value_lists.h"

namespace {

const char kUsage[] =
    "usage: lyrena render INPUT.qlp|INPUT.mid -o OUT.wav|- [--part N] [--part N:FILE.mid ...] [--lang en|de]\n"
    "         [--channel auto|1..16] [--tempo BPM] [--rate HZ] [--choir VOICES[,DETUNE,JITTER,GENDER,PAN]]\n"
    "         [--set [N:]NAME] [--mix N:NAME=V,...] [--master NAME=V,...] [--param N:P=X,...]\n"
    "         [--block N] [--seed N] [--save-project FILE.qlp]\n"
    "  --mix    part N's mixer strip: reverb (send), chorus (send), level, pan (64 centre); V 0..127\n"
    "  --master level, pan, reverb, preset (reverb preset 0..23), predelay, time, size, structure,\n"
    "           fusion, damping, on; V 0..127\n"
    "  --param  part N's voice parameter P (0..85, as lyrena info lists them) to X (0..1, as a host sends it)\n"
    "Songs of up to 2 hours (from the first note to the end of the last) are sung; longer ones are refused.\n";

// --rate accepts only these rates; anything else is refused before any work starts.
constexpr int kRates[] = {96000, 88200, 48000, 44100, 32000, 22050};
// A plain "--choir N" sounds like a choir, not N copies of one singer:
// about 10 cents of detune, up to 45 ms of onset spread at 44.1 kHz, a
// little gender variation and the full stereo spread.
constexpr CWaveIO::ChoirSettings kChoirDefaults{8, 0.015f, 0.5f, 0.15f, 1.0f};

// Failures after parsing exit with 1; usageError exits with 2 for bad arguments.
int fail(const std::string& line) {
    std::fprintf(stderr, "lyrena render: %s\n", line.c_str());
    return 1;
}

int usageError(const std::string& line) {
    std::fprintf(stderr, "lyrena render: %s (lyrena render --help)\n", line.c_str());
    return 2;
}

bool parseInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The whole text must be the number: "" and "12x" both fail. The range is inclusive.
    if (!*s || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseFloat(const char* s, float lo, float hi, float& out) {
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // Written as a negated test so that "nan", which strtof accepts, fails the range check.
    if (!*s || *end || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// "a,b,,c" -> "a", "b", "", "c" (an empty text is one empty field).
std::vector<std::string> commaFields(const std::string& text) {
    std::vector<std::string> fields;
    // Example: "a,,b" gives "a", then "" (between the commas), then "b". A trailing comma yields a
    // final empty field.
    for (size_t at = 0;;) {
        size_t comma = text.find(',', at);
        fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return fields;
        at = comma + 1;
    }
}

bool parseChoir(const char* s, CWaveIO::ChoirSettings& out) {
    // Defaults go in first, so omitted fields keep them. "--choir 4,0.02" gives 4 voices and
    // detune 0.02, with jitter 0.5, gender 0.15 and pan 1.0.
    out = kChoirDefaults;
    const std::vector<std::string> fields = commaFields(s);
    // commaFields always returns at least one field, so fields[0] exists even for an empty value.
    if (fields.size() > 5) return false;
    long voices = 0;
    if (!parseInt(fields[0].c_str(), 1, 64, voices)) return false;
    out.voices = int(voices);
    // The order matches the fields after VOICES: DETUNE, JITTER, GENDER, PAN.
    float* values[] = {&out.detune, &out.jitter, &out.gender, &out.pan};
    for (size_t i = 1; i < fields.size(); ++i)
        if (!parseFloat(fields[i].c_str(), 0, 1, *values[i - 1])) return false;
    return true;
}

struct MixName {
    const char* name;
    int entry;
};
// The entry with a null name ends each table; parseMix stops its search there.
const MixName kMixerNames[] = {
    {"reverb", kMixerReverb}, {"chorus", kMixerChorus}, {"level", kMixerLevel}, {"pan", kMixerPan}, {nullptr, 0}};
const MixName kMasterNames[] = {
    {"level", kMasterLevel},       {"pan", kMasterPan},     {"reverb", kMasterReverb},       {"preset", kSongReverbPreset},
    {"predelay", kMasterPredelay}, {"time", kMasterTime},   {"size", kMasterSize},           {"structure", kMasterStructure},
    {"fusion", kMasterFusion},     {"damping", kMasterDamping}, {"on", kMasterReverbOn}, {nullptr, 0}};

// "NAME=V,NAME=V" into values of one part (or the master, part -1), in order.
bool parseMix(const std::string& text, int part, const MixName* names, std::vector<SongMixValue>& out) {
    for (const std::string& field : commaFields(text)) {
        size_t eq = field.find('=');
        if (eq == std::string::npos) return false;
        const std::string name = field.substr(0, eq);
        const MixName* m = names;
        while (m->name && name != m->name) ++m;
        long v = 0;
        // Only the reverb preset is capped at kReverbPresets - 1; every other entry takes 0..127.
        // A name not in the table reaches the terminator and is refused by the null check on the
        // next line.
        const long top = m->entry == kSongReverbPreset ? kReverbPresets - 1 : 127;
        if (!m->name || !parseInt(field.c_str() + eq + 1, 0, top, v)) return false;
        // Values keep their command-line order, and repeats are all kept. Since they are applied
        // in that order, a later value for the same entry wins.
        out.push_back({part, m->entry, int(v)});
    }
    return true;
}

// "P=X,P=X" voice parameters of part N, in order.
bool parseParams(const std::string& text, int part, std::vector<SongVoiceValue>& out) {
    for (const std::string& field : commaFields(text)) {
        size_t eq = field.find('=');
        long entry = 0;
        float x = 0;
        // P must be an index 0..kHostParameters - 1, and X must be 0..1.
        if (eq == std::string::npos || !parseInt(field.substr(0, eq).c_str(), 0, kHostParameters - 1, entry) ||
            !parseFloat(field.c_str() + eq + 1, 0, 1, x))
            return false;
        out.push_back({part, int(entry), x});
    }
    return true;
}

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// "[#####-----]  42 %" redrawn in place, only when stderr is a terminal.
class ProgressBar {
public:
    explicit ProgressBar(bool on) : enabled(on) {}
    void show(double share) {
        if (!enabled) return;
        int percent = std::clamp(int(share * 100), 0, 100);
        // The bar is redrawn only when the whole percentage changes, so there are at most 101
        // redraws however many blocks are rendered.
        if (percent == shown) return;
        shown = percent;
        char bar[41];
        // The bar has 40 columns; 42 % fills 16 of them.
        int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '-';
        bar[40] = 0;
        std::fprintf(stderr, "\r[%s] %3d %%", bar, percent);
        std::fflush(stderr);
    }
    void clear() {
        // 50 spaces cover the widest line, "[" + 40 + "] 100 %", which is 48 characters. Nothing
        // is cleared if the bar never drew.
        if (enabled && shown >= 0) std::fprintf(stderr, "\r%50s\r", "");
    }

private:
    bool enabled;
    int shown = -1;
};

// Where the mix is kept while it is rendered: beside the output, else in
// the system's temporary folder.
std::string mixFolder(const std::string& output) {
    if (output != "-") {
        size_t slash = output.rfind('/');
        // "out.wav" gives ".", "/out.wav" gives "/", and "a/b/out.wav" gives "a/b".
        return slash == std::string::npos ? "." : slash == 0 ? "/" : output.substr(0, slash);
    }
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

// The largest absolute sample of the mix (NaN never counts).
bool mixPeak(MixFile& mix, int64_t frames, float& peak) {
    // Frames are interleaved stereo, two floats each.
    std::vector<float> block(size_t(CWaveIO::kChunkFrames) * 2);
    peak = 0;
    for (int64_t at = 0; at < frames; at += CWaveIO::kChunkFrames) {
        // The last block holds only the frames that remain.
        int64_t n = std::min<int64_t>(CWaveIO::kChunkFrames, frames - at);
        if (!mix.read(at, block.data(), n)) return false;
        for (int64_t i = 0; i < n * 2; ++i) peak = std::max(peak, std::fabs(block[size_t(i)]));
    }
    return true;
}

// The mix as 16-bit samples, normalised by scale, block by block into write.
bool writePcm(MixFile& mix, int64_t frames, float scale, const std::function<bool(const int16_t*, size_t)>& write) {
    std::vector<float> block(size_t(CWaveIO::kChunkFrames) * 2);
    std::vector<int16_t> pcm(block.size());
    for (int64_t at = 0; at < frames; at += CWaveIO::kChunkFrames) {
        int64_t n = std::min<int64_t>(CWaveIO::kChunkFrames, frames - at);
        if (!mix.read(at, block.data(), n)) return false;
        CWaveIO::toPcm16(block.data(), size_t(n) * 2, scale, pcm.data());
        // write takes a count of samples, not frames: two per frame.
        if (!write(pcm.data(), size_t(n) * 2)) return false;
    }
    return true;
}

std::string clock(double seconds) {
    char text[32];
    int m = int(seconds / 60);
    // 125.34 s prints as "2:05.3"; %04.1f pads the seconds to two digits.
    std::snprintf(text, sizeof text, "%d:%04.1f", m, seconds - 60.0 * m);
    return text;
}

}  // namespace

int cmdRender(int argc, char** argv) {
    // The real-time factor reported at the end is measured from here, so parsing and loading are
    // included.
    const auto started = std::chrono::steady_clock::now();
    SongRenderRequest req;
    std::string input, output, saveProject;
    int inputPart = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        const char* v = hasValue ? argv[i + 1] : "";
        long n = 0;
        float f = 0;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option given as the last argument has no value and is refused here; a bare "-" is not
        // treated as an option.
        if (a.size() > 1 && a[0] == '-' && a != "-" && !hasValue) return usageError(a + " needs a value");
        if (a == "-o") {
            output = v;
        } else if (a == "--part") {
            std::string s = v;
            size_t colon = s.find(':');
            // "--part 3" sends the main input to part index 2. "--part 2:b.mid" adds b.mid for
            // part index 1.
            if (!parseInt(s.substr(0, colon).c_str(), 1, 8, n)) return usageError("--part takes 1..8 or N:FILE.mid");
            if (colon == std::string::npos)
                inputPart = int(n - 1);
            else
                req.midi.push_back({int(n - 1), s.substr(colon + 1)});
        } else if (a == "--lang") {
            if (std::strcmp(v, "en") && std::strcmp(v, "de")) return usageError("--lang takes en or de");
            req.language = std::strcmp(v, "de") == 0 ? 1 : 0;
        } else if (a == "--channel") {
            if (std::strcmp(v, "auto") == 0)
                req.channel = kImportChannelAuto;
            else if (parseInt(v, 1, 16, n))
                req.channel = int(n - 1);
            else
                return usageError("--channel takes auto or 1..16");
        } else if (a == "--tempo") {
            if (!parseFloat(v, 10, 1000, f)) return usageError("--tempo takes 10..1000 beats per minute");
            req.tempo = f;
        } else if (a == "--rate") {
            if (!parseInt(v, 1, 1000000, n) || std::find(std::begin(kRates), std::end(kRates), n) == std::end(kRates))
                return usageError("--rate takes 96000, 88200, 48000, 44100, 32000 or 22050");
            req.rate = int(n);
        } else if (a == "--choir") {
            if (!parseChoir(v, req.choir))
                return usageError("--choir takes VOICES (1..64) and up to four values 0..1: DETUNE,JITTER,GENDER,PAN");
        } else if (a == "--set") {
            // NAME for every singing part, N:NAME for part N.
            std::string s = v;
            size_t colon = s.find(':');
            std::string name = colon == std::string::npos ? s : s.substr(colon + 1);
            // A name holding '/' is refused, so the name stays a single file name under Data/. n
            // is parsed only when a part number is given.
            if (name.empty() || name.find('/') != std::string::npos ||
                (colon != std::string::npos && !parseInt(s.substr(0, colon).c_str(), 1, 8, n)))
                return usageError("--set takes NAME or N:NAME of a phoneme set in Data/");
            (colon == std::string::npos ? req.phonemeSet : req.partSet[n - 1]) = name;
        } else if (a == "--mix") {
            std::string s = v;
            size_t colon = s.find(':');
            if (colon == std::string::npos || !parseInt(s.substr(0, colon).c_str(), 1, 8, n) ||
                !parseMix(s.substr(colon + 1), int(n - 1), kMixerNames, req.mix))
                return usageError("--mix takes N:NAME=V,... with NAME reverb, chorus, level or pan and V 0..127");
        } else if (a == "--master") {
            // Master values carry part -1; that is how the song rendering tells them apart from
            // mixer strips.
            if (!parseMix(v, -1, kMasterNames, req.mix))
                return usageError("--master takes NAME=V,... (level, pan, reverb, predelay, time, size, structure, "
                                  "fusion, damping, on 0..127; preset 0..23)");
        } else if (a == "--param") {
            std::string s = v;
            size_t colon = s.find(':');
            if (colon == std::string::npos || !parseInt(s.substr(0, colon).c_str(), 1, 8, n) ||
                !parseParams(s.substr(colon + 1), int(n - 1), req.voice))
                return usageError("--param takes N:P=X,... with P 0..85 and X 0..1");
        } else if (a == "--block") {
            if (!parseInt(v, 1, 65536, n)) return usageError("--block takes 1..65536 frames");
            req.block = int(n);
        } else if (a == "--seed") {
            if (!parseInt(v, 0, 0x7FFFFFFF, n)) return usageError("--seed takes a whole number");
            req.seed = uint32_t(n);
        } else if (a == "--save-project") {
            saveProject = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (input.empty()) {
            input = a;
            continue;
        } else {
            return usageError("one input only (more MIDI files go in with --part N:FILE.mid)");
        }
        // Every option branch that falls through here has consumed argv[i + 1].
        ++i;  // the option's value
    }
    // The input may be missing when --part N:FILE.mid supplies the MIDI files.
    if (input.empty() && req.midi.empty()) return usageError("no input");
    // With only --save-project given, the project is written and no audio is rendered (see the
    // early return below).
    if (output.empty() && saveProject.empty()) return usageError("no output (-o OUT.wav, or - for stdout)");
    if (!input.empty()) {
        // Any other extension is read as MIDI and placed first in the list, so its tempo and metre
        // lead the song.
        if (endsWith(input, ".qlp"))
            req.project = input;
        else
            req.midi.insert(req.midi.begin(), {inputPart, input});
    }

    const std::string folder = toolInstallationFolder();
    CSongRender song;
    std::string error;
    std::vector<std::string> warnings;
    // Reading, import and the song-length limit are all checked here, before any output is opened
    // or audio rendered.
    if (!song.prepare(req, error, warnings)) return fail(error);
    for (const std::string& w : warnings) std::fprintf(stderr, "lyrena render: %s\n", w.c_str());
    if (!saveProject.empty() && !song.saveProject(saveProject.c_str(), error)) return fail(error);
    // Warnings make the exit status 1 even though the project was saved.
    if (output.empty()) return warnings.empty() ? 0 : 1;

    // The output is taken before the song is rendered, so that a path that
    // cannot take it fails at once; it appears only when complete.
    const bool toStdout = output == "-";
    CWaveFile wave;
    if (!toStdout && !wave.open(output.c_str(), req.rate)) return fail("cannot write " + output + ": " + wave.why());
    // Whatever fails from here on leaves the path as it was.
    struct Unfinished {
        CWaveFile& wave;
        ~Unfinished() { wave.abandon(); }
    } unfinished{wave};
    // The mix is kept beside the output; a full disk there stops the render.
    const std::string mixTarget = toStdout ? "a temporary file in " + mixFolder(output) : output;
    MixFile mix;
    if (!mix.open(mixFolder(output))) return fail("cannot write " + mixTarget + ": " + mix.why());

    VstHost host;
    const std::string plugin = folder + kPluginFile;
    if (!host.load(plugin, error)) return fail(error);
    host.start(float(req.rate), req.block);

    ProgressBar bar(isatty(STDERR_FILENO) != 0);
    int64_t frames = 0;
    // render fills the mix copy by copy and sets frames to the length of the whole mix.
    bool ok = song.render(host, mix, frames, error, [&](double share) { bar.show(share); });
    bar.clear();
    // The plug-in is unloaded before the mix is read back, whether the render succeeded or not.
    host.unload();
    // A mix error means the disk failed; otherwise error holds the plug-in's or the song's reason.
    if (!ok && !mix.why().empty()) return fail("cannot write " + mixTarget + ": " + mix.why() + " (while rendering)");
    if (!ok) return fail(error);

    float peak = 0;
    // A single copy's peak was tracked while rendering. With several choir copies summed, the peak
    // has to be measured by reading the mix back.
    if (!song.knownPeak(peak) && !mixPeak(mix, frames, peak))
        return fail("cannot read the mix back from its temporary file: " + mix.why());
    const float scale = CWaveIO::scaleForPeak(peak);
    // written is the peak after scaling, used only in the summary line.
    const float written = peak * scale;
    if (toStdout) {
        CWaveBase format;
        format.sampleRate = req.rate;
        uint8_t header[CWaveBase::kHeaderBytes];
        // Data bytes are frames × 2 channels × 2 bytes.
        format.header(uint32_t(frames * 4), header);
        auto put = [](const int16_t* samples, size_t n) { return std::fwrite(samples, sizeof(int16_t), n, stdout) == n; };
        // The size is checked first, so an oversized song writes no header at all.
        if (frames * 4 > int64_t(CWaveFile::kMaxDataBytes) ||
            std::fwrite(header, 1, sizeof header, stdout) != sizeof header || !writePcm(mix, frames, scale, put) ||
            std::fflush(stdout) != 0)
            return fail(std::string("cannot write the WAV data to stdout: ") +
                        (!mix.why().empty() ? mix.why() : std::strerror(errno)));
    } else {
        auto put = [&](const int16_t* samples, size_t n) { return wave.write(samples, n); };
        if (!writePcm(mix, frames, scale, put))
            return fail("cannot write " + output + ": " + (!mix.why().empty() ? "the mix: " + mix.why() : wave.why()));
        // The file appears at the output path only once close succeeds.
        if (!wave.close()) return fail("cannot write " + output + ": " + wave.why());
    }

    const double seconds = double(frames) / req.rate;
    // The rendered length minus the song's own length is the tail printed below.
    const double songSeconds = double(song.songFrames()) / req.rate;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // 30 s of audio rendered in 6 s of wall time gives 0.2, shown as 5.0x real time.
    const double rtf = seconds > 0 ? wall / seconds : 0;
    char peakText[64];
    // written < peak means the mix was scaled down. A peak of 2.0 written at 0.5 prints "-6.0 dBFS
    // (scaled from +6.0)".
    if (written > 0 && written < peak)
        std::snprintf(peakText, sizeof peakText, "%.1f dBFS (scaled from %+.1f)", 20 * std::log10(double(written)),
                      20 * std::log10(double(peak)));
    else if (written > 0)
        std::snprintf(peakText, sizeof peakText, "%.1f dBFS", 20 * std::log10(double(written)));
    else
        std::snprintf(peakText, sizeof peakText, "silent");
    char copies[32] = "";
    if (req.choir.voices > 1) std::snprintf(copies, sizeof copies, ", choir of %d", req.choir.voices);
    // When the WAV data goes to stdout, the summary goes to stderr so it does not corrupt the
    // audio.
    std::fprintf(toStdout ? stderr : stdout,
                 "%s: %s (song %.2f s + tail %.2f s) at %d Hz%s, peak %s, real-time factor %.3f (%.1fx real time)\n",
                 toStdout ? "stdout" : output.c_str(), clock(seconds).c_str(), songSeconds, seconds - songSeconds,
                 req.rate, copies, peakText, rtf, rtf > 0 ? 1 / rtf : 0.0);
    // Warnings give exit status 1 even though the WAV was written.
    return warnings.empty() ? 0 : 1;
}
