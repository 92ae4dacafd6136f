// Windows asks with its common dialogs (platform/win32_file_dialog.cpp):
// no desktop chooser program runs as a child process here.
#include "platform/file_chooser_process.h"

namespace platform {

bool programInPath(const std::string&) { return false; }

bool CFileChooserProcess::start(const std::vector<std::string>&) { return false; }

CFileChooserProcess::State CFileChooserProcess::poll(std::string&) { return kIdle; }

void CFileChooserProcess::cancel() {}

}  // namespace platform
