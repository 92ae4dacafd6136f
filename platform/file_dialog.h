// The system's own file dialog, where it has one that a plug-in may run on
// the host's user-interface thread: the common open and save dialogs of
// Windows (win32_file_dialog.cpp). Linux asks a desktop chooser in a child
// process instead (file_chooser_process.h); there is none here.
#pragma once

#include <string>

#include "platform/file_request.h"

namespace platform {

bool hasSystemFileDialog();

// Runs the dialog until the user ends it (the system keeps the host's
// windows going meanwhile). True with the chosen path, '/' as separator;
// false when cancelled or when there is no such dialog.
bool runSystemFileDialog(const CFileRequest& request, std::string& path);

}  // namespace platform
