/*
 * Platform stubs: there is no system dialog, and every request fails.
 */
#include "platform/file_dialog.h"

namespace platform {

bool hasSystemFileDialog() { return false; }

bool runSystemFileDialog(const CFileRequest&, std::string&) { return false; }

}  // namespace platform
