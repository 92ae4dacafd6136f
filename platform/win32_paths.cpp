#include <cstdlib>
#include <windows.h>

#include "platform/paths.h"

namespace platform {

namespace {

// Our paths use '/' throughout; Windows takes it as well as '\'.
std::string forwardSlashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string withSlash(std::string s) {
    s = forwardSlashes(std::move(s));
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// The folder a variable names (%APPDATA%, %LOCALAPPDATA%) + "LYRENA/",
// else the installation folder.
std::string knownFolder(const char* variable) {
    const char* value = std::getenv(variable);
    if (value && *value) return withSlash(value) + "LYRENA/";
    return installationFolder();
}

}  // namespace

std::string installationFolder() {
    if (const char* home = std::getenv("LYRENA_HOME"); home && *home) return withSlash(home);
    // The module that holds this function: lyrena.dll in a host, the tool
    // itself when it is linked in.
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&installationFolder), &module)) {
        char file[MAX_PATH * 2] = {};
        const DWORD n = GetModuleFileNameA(module, file, sizeof file);
        if (n > 0 && n < sizeof file) {
            const std::string path = forwardSlashes(std::string(file, n));
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) return path.substr(0, slash + 1);
        }
    }
    return "/";
}

std::string userFolder() { return knownFolder("APPDATA"); }

std::string stateFolder() { return knownFolder("LOCALAPPDATA"); }

// The settings live in the registry: the key below HKEY_CURRENT_USER
// (platform/win32_settings_store.cpp).
std::string settingsFile() { return "SOFTWARE\\Quorix Software Derevizidor\\LYRENA 2\\Settings"; }

bool makeParentFolders(const std::string& path) {
    const std::string p = forwardSlashes(path);
    // Past a drive ("C:/") or a share ("//server/share/").
    size_t start = 1;
    if (p.size() >= 2 && p[1] == ':') start = 3;
    else if (p.rfind("//", 0) == 0) start = p.find('/', p.find('/', 2) + 1) + 1;
    if (start == 0) return false;
    for (size_t i = start; i < p.size(); ++i) {
        if (p[i] != '/') continue;
        const std::string dir = p.substr(0, i);
        if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

}  // namespace platform
