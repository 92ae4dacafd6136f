// Writes the fuzzers' seed corpus into the build:
//   make_fuzz_seeds SOURCE OUT [NAME=FILE ...]
// copies the checked-in seeds of SOURCE/NAME/ to OUT/NAME/, adds the binary
// seeds made here by the project's own writers (phoneme data files and
// records, stored scores, MIDI files, host sessions, chunk and project
// damage), adds each extra FILE to OUT/NAME/, and lists every fuzzer's
// seeds in OUT/NAME.seeds for libFuzzer's -seed_inputs=@ (so a test run
// reads the seeds and never writes into them).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/cu_file.h"
#include "fuzz/dispatcher_input.h"
#include "gui/gl_bitmap.h"
#include "platform/vst_abi.h"
#include "score/sq_event.h"
#include "score/sq_event_list.h"
#include "voice/phoneme.h"
#include "voice/phoneme_text.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Ordered maps, so each fuzzer's files are written, and listed, in name order. A later add with
// the same fuzzer and name replaces the earlier bytes.
std::map<std::string, std::map<std::string, Bytes>> seeds;  // fuzzer -> file name -> bytes

void add(const std::string& fuzzer, const std::string& name, const Bytes& bytes) { seeds[fuzzer][name] = bytes; }

// Copies the characters with no terminator.
Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---- phoneme data ----

void phonemeSeeds() {
    auto model = std::make_unique<CPhoneme>();  // the factory model
    Bytes file(CPhoneme::kFileSize);
    model->saveBytes(file.data());
    add("phd_fuzz", "factory.phd", file);
    // The same file cut to its first 512 bytes; this needs kFileSize to be at least 512.
    add("phd_fuzz", "factory_cut_to_head.phd", Bytes(file.begin(), file.begin() + 512));

    // The record is written through a CUFile attached to this memory block, which is sized by
    // recordSize() beforehand.
    Bytes record(model->recordSize());
    CUFile out;
    out.attachMemory(record.data(), record.size());
    model->writeRecord(out);
    add("phoneme_record_fuzz", "factory.rec", record);
    std::snprintf(model->name, sizeof model->name, "Renamed model");
    model->articulation = 3;
    // The size is asked again after the rename and the articulation change, and the block is
    // refilled with zeros before the second write.
    record.assign(model->recordSize(), 0);
    out.attachMemory(record.data(), record.size());
    model->writeRecord(out);
    add("phoneme_record_fuzz", "renamed.rec", record);
    // The second record cut to a third of its length.
    add("phoneme_record_fuzz", "cut.rec", Bytes(record.begin(), record.begin() + long(record.size() / 3)));

    // The text form of a default-constructed CPhoneme, not of the renamed model.
    add("phoneme_text_fuzz", "factory.txt", textBytes(CPhonemeText::write(CPhoneme())));
}

// ---- stored scores: a version byte (2: the current format), then a list ----

void scoreSeeds() {
    struct Note {
        float start, end;
        int pitch;
        const char* lyric;
    };
    // The second song has a gap between 7680 and 9000, an empty lyric, the pitches 90 and 30, and
    // one very long note.
    const std::vector<std::vector<Note>> songs = {
        {{0, 1920, 60, "Twin"}, {1920, 3840, 60, "kle"}, {3840, 5760, 67, "twin"}, {5760, 9600, 67, "kle"}},
        {{0, 7680, 48, "Ah"}, {9000, 9500, 90, ""}, {9500, 30000, 30, "long"}},
    };
    int n = 0;
    for (const auto& song : songs) {
        CSQEventList list;
        for (const Note& note : song) {
            // Each note is a note-on with velocity 100 at its start and an event with velocity 0
            // at its end. The lyric and phonemes attach at the start position.
            list.append(true, note.start, note.pitch, 100);
            list.append(false, note.end, note.pitch, 0);
            // Only the first three numbers and the first mark are given; the rest of both arrays
            // start at zero.
            std::uint8_t numbers[kNotePhonemes] = {10, 20, 99}, marks[kNotePhonemes] = {1};
            list.setLyricAndPhonemes(note.start, note.lyric, numbers, marks);
        }
        // Byte 0 holds the version, and the list is written from byte 1 on, into exactly
        // storedSize() bytes.
        Bytes bytes(1 + list.storedSize());
        bytes[0] = 2;
        CUFile out;
        out.attachMemory(bytes.data() + 1, bytes.size() - 1);
        list.write(out);
        add("score_fuzz", "song" + std::to_string(++n) + ".bin", bytes);
        list.releaseRetired(true);
    }
}

// ---- MIDI files ----

void varLength(Bytes& out, std::uint32_t v) {
    // MIDI variable-length number: 7 bits per byte, most significant group first, with the top bit
    // set on every byte but the last. For example, 480 gives 0x83 0x60.
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7f;
    while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7f);
    while (n) out.push_back(tmp[--n]);
}

// Appends the low `bytes` bytes of v, most significant first.
void be(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// The chunk length counts the events plus the 4 bytes of the end-of-track event appended after
// them.
Bytes track(const Bytes& events) {
    Bytes t = {'M', 'T', 'r', 'k'};
    be(t, std::uint32_t(events.size() + 4), 4);
    t.insert(t.end(), events.begin(), events.end());
    t.insert(t.end(), {0x00, 0xff, 0x2f, 0x00});  // end of track
    return t;
}

// Header chunk of length 6: format, track count and division, each two bytes, then each track in
// turn.
Bytes midiFile(int format, int division, const std::vector<Bytes>& tracks) {
    Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    be(f, std::uint32_t(format), 2);
    be(f, std::uint32_t(tracks.size()), 2);
    be(f, std::uint32_t(division), 2);
    for (const Bytes& t : tracks) {
        Bytes whole = track(t);
        f.insert(f.end(), whole.begin(), whole.end());
    }
    return f;
}

// A meta event: delta, 0xff, the type, the text length as a variable-length number, then the text.
void meta(Bytes& out, std::uint32_t delta, std::uint8_t type, const std::string& text) {
    varLength(out, delta);
    out.insert(out.end(), {0xff, type});
    varLength(out, std::uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void smfSeeds() {
    // A sung line: tempo, time signature, lyrics before their notes, running
    // status with velocity-0 note-offs.
    Bytes song;
    meta(song, 0, 0x51, std::string("\x07\xa1\x20", 3));  // 120 BPM
    meta(song, 0, 0x58, std::string("\x03\x02\x18\x08", 4));
    const int pitches[] = {60, 60, 67, 67, 69, 69, 67};
    const char* words[] = {"Twin", "kle", "twin", "kle", "lit", "tle", "star"};
    for (int i = 0; i < 7; ++i) {
        meta(song, 0, 0x05, words[i]);
        varLength(song, 0);
        // Only the first note carries the 0x90 status byte; the rest rely on running status. Each
        // note ends with the same note at velocity 0.
        if (i == 0) song.push_back(0x90);
        song.insert(song.end(), {std::uint8_t(pitches[i]), 100});
        // At a division of 480, each note lasts one beat and the last lasts two.
        varLength(song, i == 6 ? 960 : 480);
        song.insert(song.end(), {std::uint8_t(pitches[i]), 0});
    }
    add("smf_fuzz", "sung_line_format0.mid", midiFile(0, 480, {song}));

    // Two tracks: tempo and text in the first, a part on channel 3 with a
    // program change, a pitch bend, a controller, a SysEx and overlapping
    // notes in the second.
    Bytes head, part;
    meta(head, 0, 0x03, "Choir");
    meta(head, 0, 0x51, std::string("\x0f\x42\x40", 3));  // 60 BPM
    meta(head, 1000, 0x51, std::string("\x03\xd0\x90", 3));
    part.insert(part.end(), {0x00, 0xc2, 0x05, 0x00, 0xb2, 0x07, 0x64, 0x00, 0xe2, 0x00, 0x40});
    part.insert(part.end(), {0x00, 0xf0, 0x05, 0x7e, 0x7f, 0x09, 0x01, 0xf7});
    // Overlapping notes: 0x3c starts, 0x40 starts 0x60 ticks later, and 0x3c ends 0x60 ticks after
    // that.
    part.insert(part.end(), {0x00, 0x92, 0x3c, 0x50, 0x60, 0x92, 0x40, 0x50, 0x60, 0x82, 0x3c, 0x40});
    // 200000 needs three bytes as a variable-length number, so 0x40 ends after a long delta.
    varLength(part, 200000);
    part.insert(part.end(), {0x82, 0x40, 0x40});
    add("smf_fuzz", "two_tracks_format1.mid", midiFile(1, 96, {head, part}));
    // A format 1 header with no track chunks after it.
    add("smf_fuzz", "header_only.mid", midiFile(1, 480, {}));
}

// ---- chunks and project files: (kind, length, (offset, byte) patches) ----

void damageSeeds(const std::string& fuzzer) {
    // Read the way chunk_fuzz reads them. Bit 0 of byte 0 picks preset or bank, and bytes 1 and 2
    // are the length code: 0xffff keeps the whole chunk, 0x8000 gives 32768 * (size + 64) / 65534
    // bytes, and 0xfffe gives size + 64.
    add(fuzzer, "whole_0.bin", {0, 0xff, 0xff});
    add(fuzzer, "whole_1.bin", {1, 0xff, 0xff});
    add(fuzzer, "cut_half_0.bin", {0, 0x80, 0x00});
    add(fuzzer, "cut_head_1.bin", {1, 0x02, 0x00});
    add(fuzzer, "extended_0.bin", {0, 0xff, 0xfe});  // 64 zero bytes beyond the end
    // After the three-byte head come four-byte patches (a 24-bit offset and a value): offset 4 is
    // set to 0xff, 8 to 0x7f and 0x10 to 0x80.
    add(fuzzer, "header_bytes_0.bin", {0, 0xff, 0xff, 0, 0, 4, 0xff, 0, 0, 8, 0x7f, 0, 0, 0x10, 0x80});
    add(fuzzer, "header_bytes_1.bin", {1, 0xff, 0xff, 0, 0, 0, 0x00, 0, 0, 5, 0x40, 0, 1, 0x00, 0xff});
    // 0x61 has bit 0 set, so chunk_fuzz takes the preset; it reads no other bit of this byte.
    add(fuzzer, "part_3_voice.bin", {0x61, 0xff, 0xff});
}

// ---- host sessions for the dispatcher fuzzer ----

using dispatcher_input::Request;
namespace k = dispatcher_input;

Request req(vst::Int32 opcode, std::uint8_t kind = 0, std::int16_t index = 0, std::int32_t value = 0,
            float opt = 0, Bytes payload = {}) {
    Request r;
    r.opcode = std::uint8_t(opcode);
    r.kind = kind;
    r.index = index;
    r.value = value;
    r.opt = opt;
    r.payload = std::move(payload);
    return r;
}

// Each request is written with dispatcher_input::append, so next() reads it back the same way; a
// payload longer than 255 bytes is cut to 255.
Bytes session(const std::vector<Request>& requests) {
    Bytes out;
    for (const Request& r : requests) dispatcher_input::append(out, r);
    return out;
}

// The opening requests of a host. Each opcode is stored as one byte, and the fuzzer reduces it
// modulo 81.
std::vector<Request> hostStart() {
    return {req(vst::effOpen),
            req(vst::effSetSampleRate, 0, 0, 0, 44100),
            req(vst::effSetBlockSize, 0, 0, 512),
            req(vst::effGetEffectName, k::kPointer),
            req(vst::effGetVendorString, k::kPointer),
            req(vst::effGetProductString, k::kPointer),
            req(vst::effGetVendorVersion),
            req(vst::effGetPlugCategory),
            req(vst::effCanDo, k::kPointer, 0, 0, 0, textBytes("receiveVstEvents")),
            req(vst::effGetVstVersion),
            req(vst::effMainsChanged, 0, 0, 1)};
}

void dispatcherSeeds() {
    // A host scanning the plug-in and listing some of its parameters.
    std::vector<Request> scan = hostStart();
    for (std::int16_t p : {0, 1, 5, 17, 40, 71, 85}) {
        scan.push_back(req(vst::effGetParamName, k::kPointer, p));
        scan.push_back(req(vst::effGetParamLabel, k::kPointer, p));
        scan.push_back(req(vst::effGetParamDisplay, k::kPointer | k::kGetParameter, p));
        scan.push_back(req(vst::effCanBeAutomated, 0, p));
    }
    add("dispatcher_fuzz", "scan.bin", session(scan));

    // Programs: select, name, rename, list.
    std::vector<Request> programs = hostStart();
    for (int p = 0; p < 3; ++p) {
        programs.push_back(req(vst::effSetProgram, 0, 0, p));
        programs.push_back(req(vst::effGetProgram));
        programs.push_back(req(vst::effGetProgramName, k::kPointer));
        programs.push_back(req(vst::effSetProgramName, k::kPointer, 0, 0, 0, textBytes("Soft choir " + std::to_string(p))));
        programs.push_back(req(vst::effGetProgramNameIndexed, k::kPointer, std::int16_t(p), -1));
        programs.push_back(req(vst::effGetMidiProgramName, k::kPointer, 0, p));
        programs.push_back(req(vst::effGetCurrentMidiProgram, k::kPointer, std::int16_t(p)));
        programs.push_back(req(vst::effHasMidiProgramsChanged, 0, std::int16_t(p)));
    }
    add("dispatcher_fuzz", "programs.bin", session(programs));

    // Playing: notes, a controller and SysEx, automation, time from the host.
    std::vector<Request> play = hostStart();
    play.push_back(req(vst::effStartProcess));
    // Two note-on events of four bytes each: three MIDI bytes, then a delta that is added to the
    // index of 0.
    play.push_back(req(vst::effProcessEvents, k::kPointer, 0, 0, 0, {0x90, 60, 100, 0, 0x90, 64, 90, 40}));
    // value 512 gives 512 frames to render, a samplePos of 512 and a ppqPos of 512 / 480. opt 120
    // is both the rate sent and the host tempo.
    play.push_back(req(vst::effSetSampleRate, k::kProcess | k::kHostTime, 0, 512, 120));
    // 700 frames, then setParameter(3, 0.25) and a read-back that must lie in 0..1.
    play.push_back(req(vst::effIdle, k::kSetParameter | k::kGetParameter | k::kProcess, 3, 700, 0.25f));
    // 16 bytes make four events. With kSysEx, event 2 is a SysEx dump of the last 8 bytes,
    // starting at 0xf0. The deltas are 10 plus each fourth byte: 10, 13, 11 and 210.
    play.push_back(req(vst::effProcessEvents, k::kPointer | k::kSysEx, 10, 0, 0,
                       {0xb0, 7, 100, 0, 0xe0, 0, 0x50, 3, 0xf0, 0x7e, 0x7f, 0xf7, 0x80, 60, 0, 200}));
    // Index 0xa4 gives a time signature of 5 over 4 and flags of 1. The tempo is 96 and 1024
    // frames are rendered.
    play.push_back(req(vst::effIdle, k::kProcess | k::kHostTime, 0x0a4, 1024, 96));
    play.push_back(req(vst::effIdle, k::kSetParameter | k::kProcess, 30, 300, 0.9f));
    play.push_back(req(vst::effProcessEvents, k::kPointer, 0, 0, 0, {0xb0, 123, 0, 0}));
    play.push_back(req(vst::effStopProcess, k::kProcess, 0, 256));
    play.push_back(req(vst::effMainsChanged, 0, 0, 0));
    add("dispatcher_fuzz", "play.bin", session(play));

    // Chunks: take the bank and a preset, give them back, one changed.
    std::vector<Request> chunks = hostStart();
    // Index 0 takes the bank and index 1 a preset; each chunk taken becomes lastChunk for the next
    // kOwnChunk request.
    chunks.push_back(req(vst::effGetChunk, k::kPointer, 0));
    // No payload, so the last chunk goes back unpatched, with value set to its size.
    chunks.push_back(req(vst::effSetChunk, k::kPointer | k::kOwnChunk, 0));
    chunks.push_back(req(vst::effGetChunk, k::kPointer, 1));
    chunks.push_back(req(vst::effBeginLoadProgram));
    // Patches in three-byte groups, offsets modulo the chunk size: offset 40 is set to 0x7f and
    // offset 9 to 3.
    chunks.push_back(req(vst::effSetChunk, k::kPointer | k::kOwnChunk | k::kProcess, 1, 256, 0, {0, 40, 0x7f, 0, 9, 3}));
    chunks.push_back(req(vst::effSetChunk, k::kPointer, 0, 0, 0, textBytes("not a chunk at all")));
    chunks.push_back(req(vst::effGetParamDisplay, k::kPointer | k::kGetParameter, 2));
    add("dispatcher_fuzz", "chunks.bin", session(chunks));

    // What a host asks about the plug-in's window and pins.
    std::vector<Request> window = hostStart();
    window.push_back(req(vst::effEditGetRect, k::kPointer));
    window.push_back(req(vst::effEditOpen, k::kPointer));
    window.push_back(req(vst::effEditIdle));
    window.push_back(req(vst::effGetOutputProperties, k::kPointer, 0));
    window.push_back(req(vst::effGetOutputProperties, k::kPointer, 1));
    window.push_back(req(vst::effGetInputProperties, k::kPointer, 0));
    window.push_back(req(vst::effEditKeyDown, 0, 'a', 0, 0));
    window.push_back(req(vst::effEditClose));
    window.push_back(req(vst::effGetTailSize));
    add("dispatcher_fuzz", "window.bin", session(window));
}

bool writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Success is the stream state after the write; any open or write failure makes it false.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Bitmap files of every depth the reader takes, written by the bitmap's own
// writer, one stored top-down, and a drawing session using every primitive.
void drawingSeeds() {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        CGLBitmap image;
        image.create(5, 3, bits);
        uint8_t* p = image.pixels();
        // The whole stride is filled, padding included, so the writer's treatment of padding bytes
        // shows in the seed.
        for (int i = 0; i < image.stride() * image.height(); ++i) p[i] = uint8_t(i * 29 + bits);
        add("bmp_fuzz", "depth" + std::to_string(bits) + ".bmp", image.toBmp());
        if (bits == 24) {
            Bytes flipped = image.toBmp();
            // A negative height in the 32-bit field at byte 22 marks the file as top-down. Only
            // this field changes; the pixel bytes stay as written.
            const uint32_t height = uint32_t(-3);  // little-endian at byte 22
            for (int i = 0; i < 4; ++i) flipped[22 + i] = uint8_t(height >> (8 * i));
            add("bmp_fuzz", "top_down.bmp", flipped);
        }
    }
    // Drawing commands: a clip in the middle, then each primitive once.
    Bytes draw = {8, 6, 40, 30, 3, 0};
    for (uint8_t op = 0; op < 16; ++op) {
        draw.push_back(op);
        // Twelve argument bytes follow each opcode, none of them 255 (at most 198), so no escape
        // is taken. Bytes a primitive does not use are read as the next opcodes, modulo 16.
        for (int i = 0; i < 12; ++i) draw.push_back(uint8_t(40 + 13 * i + op));
    }
    add("draw_fuzz", "every_primitive", draw);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds SOURCE OUT [NAME=FILE ...]\n");
        return 2;
    }
    fs::path source = argv[1], outDir = argv[2];
    std::error_code error;
    // Only the outer iterator reports through `error`; a failure inside a fuzzer's subdirectory
    // throws. The checked-in seeds go in first, so a seed made here with the same name replaces
    // them.
    for (const auto& dir : fs::directory_iterator(source, error))
        if (dir.is_directory())
            for (const auto& file : fs::directory_iterator(dir.path()))
                add(dir.path().filename().string(), file.path().filename().string(), readFile(file.path()));
    if (error) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot read %s: %s\n", source.c_str(), error.message().c_str());
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        // Each extra must be NAME=FILE and name an existing regular file, or the run stops with
        // status 1.
        if (eq == std::string::npos || !fs::is_regular_file(arg.substr(eq + 1))) {
            std::fprintf(stderr, "make_fuzz_seeds: %s is not NAME=FILE of an existing file\n", argv[i]);
            return 1;
        }
        fs::path file = arg.substr(eq + 1);
        // The extra_ prefix keeps an extra from replacing a seed whose name lacks the prefix.
        add(arg.substr(0, eq), "extra_" + file.filename().string(), readFile(file));
    }
    phonemeSeeds();
    scoreSeeds();
    smfSeeds();
    damageSeeds("chunk_fuzz");
    damageSeeds("project_file_fuzz");
    dispatcherSeeds();
    drawingSeeds();

    for (const auto& [fuzzer, files] : seeds) {
        fs::path dir = outDir / fuzzer;
        // Each fuzzer's output directory is emptied and made again, so seeds from an earlier run
        // do not remain. Errors land in `error` and are not checked.
        fs::remove_all(dir, error);
        fs::create_directories(dir, error);
        std::string list;
        for (const auto& [name, bytes] : files) {
            if (!writeFile(dir / name, bytes)) {
                std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", (dir / name).c_str());
                return 1;
            }
            // Comma-separated absolute paths, the form -seed_inputs=@ reads.
            list += (list.empty() ? "" : ",") + fs::absolute(dir / name).string();
        }
        // The list is written beside the directories; a failure ends the run with status 1 and no
        // message.
        if (!writeFile(outDir / (fuzzer + ".seeds"), textBytes(list))) return 1;
    }
    return 0;
}
