/*
 * Puts the editor command's host together: start prepares an optional project into a bank chunk
 * with CSongRender before the plug-in is loaded, checks that the plug-in has an editor, starts it,
 * hands it the chunk and sets the host's transport playing at the project's tempo. The other
 * functions print the command's prefixed messages, check option values and read the size the
 * editor asks for.
 */
#include "host/editor_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/cmd_render_song.h"

namespace editor_host {

bool start(VstHost& host, const std::string& plugin, const std::string& project, int rate, int block,
           std::string& error) {
    CSongRender song;
    std::vector<uint8_t> chunk;
    if (!project.empty()) {
        SongRenderRequest req;
        req.project = project;
        req.rate = rate;
        std::vector<std::string> warnings;
        // Warnings about unknown words are dropped here: they do not keep the editor from opening.
        if (!song.prepare(req, error, warnings)) return false;
        chunk = song.bankChunk();
    }
    if (!host.load(plugin, error)) return false;
    if (!(host.effect()->flags & vst::effFlagsHasEditor)) {
        error = plugin + " has no editor";
        return false;
    }
    host.start(float(rate), block);
    // Without a project the plug-in keeps its own start-up state and the transport is left as the
    // host set it.
    if (chunk.empty()) return true;
    // effSetChunk answers the number of bytes it took; any other answer counts as a refusal.
    if (host.dispatch(vst::effSetChunk, 0, vst::IntPtr(chunk.size()), chunk.data()) != vst::IntPtr(chunk.size())) {
        error = "the plug-in refused the project's bank chunk";
        return false;
    }
    vst::VstTimeInfo& t = host.timeInfo;
    t.tempo = song.tempo();
    t.ppqPos = 0;
    // The changed flag tells the plug-in that the transport has just started, and the two valid
    // flags make it read tempo and ppqPos.
    t.flags |= vst::kVstTransportPlaying | vst::kVstTransportChanged | vst::kVstPpqPosValid | vst::kVstTempoValid;
    return true;
}

int fail(const std::string& line) {
    std::fprintf(stderr, "lyrena editor: %s\n", line.c_str());
    return 1;
}

int usageError(const std::string& line) {
    std::fprintf(stderr, "lyrena editor: %s (lyrena editor --help)\n", line.c_str());
    return 2;
}

bool parseSeconds(const char* text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Fails on empty text, trailing characters ("2s") or a value outside 0..1e6; the negated range
    // test also turns NaN away.
    if (!*text || *end || !(v >= 0 && v <= 1e6)) return false;
    out = v;
    return true;
}

bool parsePage(const char* text, long& out) {
    char* end = nullptr;
    const long page = std::strtol(text, &end, 10);
    const bool exists = (page >= 0 && page <= 4) || page == 10 || page == 20 || page == 21;
    if (!*text || *end || !exists) return false;
    out = page;
    return true;
}

void editorSize(VstHost& host, int& width, int& height) {
    vst::ERect* r = nullptr;
    // Only a rectangle with positive width and height is taken: left 0, right 640 gives width 640.
    if (host.dispatch(vst::effEditGetRect, 0, 0, &r) && r && r->right > r->left && r->bottom > r->top) {
        width = r->right - r->left;
        height = r->bottom - r->top;
    }
}

}  // namespace editor_host
