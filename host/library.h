// Loading a plug-in binary: dlopen on Linux, LoadLibrary on Windows
// (host/posix_library.cpp, host/win32_library.cpp).
#pragma once

#include <string>

namespace host {

// The loaded library, or nullptr with why it could not be loaded.
void* openLibrary(const std::string& path, std::string& why);
// An exported function by name, or nullptr.
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

}  // namespace host
