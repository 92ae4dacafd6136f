// The editor command's host, alike on every system: the plug-in loaded and
// started, a project given to it with the host's transport playing, and
// the size its editor asks for.
#pragma once

#include <string>

#include "host/vst_host.h"

namespace editor_host {

// Loads plugin into host, which must have an editor, and starts it at
// rate and block. A project (may be empty) is put together before the
// plug-in is loaded, so that a damaged one fails first; the plug-in takes
// it as a bank chunk and the transport plays it from its start. False with
// error saying why.
bool start(VstHost& host, const std::string& plugin, const std::string& project, int rate, int block,
           std::string& error);

// The size the editor asks for; width and height stay as they were when it
// does not say.
void editorSize(VstHost& host, int& width, int& height);

}  // namespace editor_host
