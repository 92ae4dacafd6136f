// The editor command's host, alike on every system: the plug-in loaded and
// started, a project given to it with the host's transport playing, the
// size its editor asks for, and the command's options and messages.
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

// The command's messages on stderr, prefixed "lyrena editor: ": a failure
// (answers 1) and a usage error (answers 2).
int fail(const std::string& line);
int usageError(const std::string& line);
// Option values: seconds 0..1e6; an editor page of our plug-in (0..4, 10,
// 20, 21). False, out unchanged, for anything else.
bool parseSeconds(const char* text, double& out);
bool parsePage(const char* text, long& out);

// The size the editor asks for; width and height stay as they were when it
// does not say.
void editorSize(VstHost& host, int& width, int& height);

}  // namespace editor_host
