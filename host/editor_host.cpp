#include "host/editor_host.h"

#include <cstdint>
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
        if (!song.prepare(req, error, warnings)) return false;
        chunk = song.bankChunk();
    }
    if (!host.load(plugin, error)) return false;
    if (!(host.effect()->flags & vst::effFlagsHasEditor)) {
        error = plugin + " has no editor";
        return false;
    }
    host.start(float(rate), block);
    if (chunk.empty()) return true;
    if (host.dispatch(vst::effSetChunk, 0, vst::IntPtr(chunk.size()), chunk.data()) != vst::IntPtr(chunk.size())) {
        error = "the plug-in refused the project's bank chunk";
        return false;
    }
    vst::VstTimeInfo& t = host.timeInfo;
    t.tempo = song.tempo();
    t.ppqPos = 0;
    t.flags |= vst::kVstTransportPlaying | vst::kVstTransportChanged | vst::kVstPpqPosValid | vst::kVstTempoValid;
    return true;
}

void editorSize(VstHost& host, int& width, int& height) {
    vst::ERect* r = nullptr;
    if (host.dispatch(vst::effEditGetRect, 0, 0, &r) && r && r->right > r->left && r->bottom > r->top) {
        width = r->right - r->left;
        height = r->bottom - r->top;
    }
}

}  // namespace editor_host
