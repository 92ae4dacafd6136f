/*
 * Reads and writes project and voice preset files. Each loader reads the whole file and checks the
 * kind letter at byte 9 ('B' for a bank, 'P' for a preset). It checks the length against the
 * header plus the chunk head, then validates that head on a scratch CVSTProgram. tailDamage then
 * reads the phoneme models and score into scratch objects, so nothing reaches the synth until the
 * whole file has read. Saving builds a header with fileHeader and writes it ahead of the chunk
 * through writeFile.
 */
#include "plugin/project_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/cu_file.h"
#include "files/o_system.h"
#include "platform/file_io.h"
#include "plugin/vst_editor.h"
#include "plugin/vst_synth.h"
#include "score/sequencer.h"
#include "voice/phoneme.h"

namespace {

// 64 << 20 is 67108864 bytes; readWholeFile is given this as its limit.
constexpr size_t kMaxFile = 64u << 20;  // far beyond any project; bounds a wrong file

// Fills why only when the caller asked for a reason, and always returns false so callers can write
// return refuse(...).
bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// The whole file, or false with the reason.
bool readFile(const char* path, std::vector<uint8_t>& out, std::string* why) {
    std::string reason;
    if (!path || !*path) return refuse(why, "no file name");
    if (!platform::readWholeFile(path, kMaxFile, out, reason)) return refuse(why, reason);
    return true;
}

// Written beside the target and moved over it when complete, so a failed
// write never destroys the previous file.
bool writeFile(const char* path, const std::vector<uint8_t>& head, const std::vector<uint8_t>& body,
               std::string* why) {
    if (!path || !*path) return refuse(why, "no file name");
    platform::ReplacingFile f;
    // The || chain stops at the first failing step, so later writes and the commit are skipped and
    // f.why() reports the step that failed.
    if (!f.open(path) || !f.write(head.data(), head.size()) || !f.write(body.data(), body.size()) || !f.commit())
        return refuse(why, f.why());
    return true;
}

// For example, cutShort(100, 180, "a project") gives "cut short: 100 bytes where a project has at
// least 180".
std::string cutShort(size_t size, size_t needed, const char* what) {
    return "cut short: " + std::to_string(size) + " bytes where " + what + " has at least " + std::to_string(needed);
}

// Why the models and the score behind a bank or preset head cannot be read
// whole, or "": they are read into scratch copies, so a damaged file is
// refused before anything of it applies.
std::string tailDamage(const uint8_t* tail, size_t size, int version, int models, bool score) {
    CUFile f;
    f.attachMemory(static_cast<const void*>(tail), size);
    f.version = version;
    // One scratch model is reused for every part: each readRecord continues from where the
    // previous one stopped in f.
    auto model = std::make_unique<CPhoneme>();
    for (int p = 0; p < models; ++p)
        if (!model->readRecord(f))
            return models == 1 ? std::string("it ends inside the phoneme model")
                               : "it ends inside the phoneme model of part " + std::to_string(p + 1);
    // The score is read from the position after the last model, as the bank stores it.
    if (score && !std::make_unique<CSequencer>()->read(f)) return "its score is cut short or damaged";
    return "";
}

void putBE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// The header is zero-filled, with the chunk size in its last four bytes: offset 156 for the
// 160-byte project header, 56 for the 60-byte voice header.
std::vector<uint8_t> fileHeader(size_t size, const char* kind, uint32_t chunkSize) {
    std::vector<uint8_t> h(size, 0);
    std::memcpy(&h[0], "CcnK", 4);
    std::memcpy(&h[8], kind, 4);
    putBE(h, 12, 4);
    std::memcpy(&h[16], "QLRN", 4);
    putBE(h, 20, 1);
    putBE(h, 24, 1024);
    putBE(h, size - 4, chunkSize);
    return h;
}

bool loadProjectFile(CVSTSynth& synth, const char* path, std::string* why) {
    std::vector<uint8_t> data;
    if (!readFile(path, data, why)) return false;
    constexpr size_t kHeadEnd = CProjectFile::kProjectHeader + CVSTProgram::kBankHead;
    // The size test comes first so that bytes 9 and 15 are known to exist. The kind written at
    // offset 8 is "FBCh" or "FPCh", so byte 9 tells the two apart.
    if (data.size() < 16 || data[9] != 'B')
        return refuse(why, data.size() >= 16 && data[9] == 'P' ? "a voice preset, not a project"
                                                                 : "not a LYRENA project");
    if (data.size() < kHeadEnd) return refuse(why, cutShort(data.size(), kHeadEnd, "a project"));
    // Byte 15 is the low byte of the word fileHeader writes at offset 12, which is 4. Files saved
    // here therefore count as version 4 and carry phoneme models.
    int fileVersion = data[15];
    const uint8_t* head = data.data() + CProjectFile::kProjectHeader;
    if (!std::make_unique<CVSTProgram>()->readBankHead(head, CVSTProgram::kBankHead))
        return refuse(why, "an unknown project version " + std::to_string(head[0]));
    // The damage check names what is wrong; the bank load itself reads into
    // scratch copies and applies the file only when all of it reads.
    std::string damage =
        tailDamage(data.data() + kHeadEnd, data.size() - kHeadEnd, fileVersion, fileVersion > 3 ? kParts : 0, true);
    if (!damage.empty()) return refuse(why, damage);
    // The file's version says whether phoneme models follow the head.
    if (!synth.loadBank(head, data.size() - CProjectFile::kProjectHeader, fileVersion, true))
        return refuse(why, "its bank does not read");
    return true;
}

}  // namespace

// Unlike loadProject, this neither mutes the output nor marks parts changed or asks for a refresh.
bool CProjectFile::loadDefault(CVSTSynth& synth) {
    COSystem os;
    return loadProjectFile(synth, os.path("Default.qlp"), nullptr);
}

bool CProjectFile::loadProject(CVSTSynth& synth, const char* path, std::string* why) {
    // The earlier mute state is restored afterwards, so an output muted before the load stays
    // muted.
    bool wasMuted = synth.isOutputMuted();
    synth.setOutputMuted(true);
    bool ok = loadProjectFile(synth, path, why);
    if (ok) {
        for (int p = 0; p < kParts; ++p) synth.markPartChanged(p);
        if (CVSTEditor* e = synth.getVSTEditor()) e->requestRefresh();
        synth.updateDisplay();
    }
    synth.setOutputMuted(wasMuted);
    return ok;
}

bool CProjectFile::saveProject(CVSTSynth& synth, const char* path, std::string* why) {
    const std::vector<uint8_t>& chunk = synth.getPrograms().buildBankChunk();
    return writeFile(path, fileHeader(kProjectHeader, "FBCh", uint32_t(chunk.size())), chunk, why);
}

bool CProjectFile::loadVoice(CVSTSynth& synth, const char* path, std::string* why) {
    std::vector<uint8_t> data;
    if (!readFile(path, data, why)) return false;
    constexpr size_t kHeadEnd = kVoiceHeader + CVSTProgram::kPresetHead;
    if (data.size() < 16 || data[9] != 'P')
        return refuse(why, data.size() >= 16 && data[9] == 'B' ? "a project, not a voice preset"
                                                                 : "not a LYRENA voice preset");
    if (data.size() < kHeadEnd) return refuse(why, cutShort(data.size(), kHeadEnd, "a voice preset"));
    int fileVersion = data[15];
    if (!std::make_unique<CVSTProgram>()->readPresetHead(data.data() + kVoiceHeader, CVSTProgram::kPresetHead))
        return refuse(why, "an unknown preset version " + std::to_string(data[kVoiceHeader]));
    std::string damage = tailDamage(data.data() + kHeadEnd, data.size() - kHeadEnd, fileVersion,
                                    fileVersion > 3 ? 1 : 0, false);
    if (!damage.empty()) return refuse(why, damage);

    bool wasMuted = synth.isOutputMuted();
    synth.setOutputMuted(true);
    // Only the preset head goes through setChunk; the model that follows it is read separately
    // below.
    bool ok = synth.setChunk(data.data() + kVoiceHeader, vst::Int32(CVSTProgram::kPresetHead), true) != 0;
    // tailDamage has already read these same bytes into a scratch model, so this read is expected
    // to succeed.
    if (ok && fileVersion > 3) {
        CUFile f;
        f.attachMemory(static_cast<const void*>(data.data() + kHeadEnd), data.size() - kHeadEnd);
        f.version = fileVersion;
        synth.getParameters().phonemes[synth.getPrograms().selectedPart].readRecord(f);
    }
    synth.setOutputMuted(wasMuted);
    // Gives true on success; otherwise the reason is stored and false is returned.
    return ok || refuse(why, "the preset was refused");
}

bool CProjectFile::loadVoiceIntoPart(CVSTSynth& synth, const char* path, int part, std::string* why) {
    // The message counts parts from one: part 8 gives "no part 9".
    if (part < 0 || part >= kParts) return refuse(why, "no part " + std::to_string(part + 1));
    CVSTProgram& programs = synth.getPrograms();
    // loadVoice writes into the selected part, so the target part is selected for the call and the
    // editor's part is restored whether the load succeeds or not.
    int editorPart = programs.selectedPart;
    programs.selectPart(part);
    bool ok = loadVoice(synth, path, why);
    programs.selectPart(editorPart);
    if (ok) {
        synth.markPartChanged(part);
        if (CVSTEditor* e = synth.getVSTEditor()) e->requestRefresh();
    }
    return ok;
}

bool CProjectFile::saveVoice(CVSTSynth& synth, const char* path, std::string* why) {
    CVSTProgram& programs = synth.getPrograms();
    const std::vector<uint8_t>& chunk = programs.buildPresetChunk();
    std::vector<uint8_t> head = fileHeader(kVoiceHeader, "FPCh", uint32_t(CVSTProgram::kPresetHead));
    // The name is that of the program the selected part actually plays.
    const char* name = programs.names[programs.effectiveProgram(programs.selectedPart)];
    // Bytes 28 to 54 take the name; byte 55 stays NUL from the zero-filled header even when
    // strncpy fills all 27.
    std::strncpy(reinterpret_cast<char*>(&head[28]), name, 27);  // 27 characters and a NUL
    return writeFile(path, head, chunk, why);
}
