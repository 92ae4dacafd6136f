/*
 * Finds the folder the tool's files come from: LYRENA_HOME when set and non-empty, otherwise the
 * executable's folder, or its LYRENA subfolder when only that folder holds the plug-in file. The
 * answer is then written back to LYRENA_HOME, so later calls return it straight away.
 */
#include "host/install_folder.h"

#include <cstdlib>
#include <windows.h>

const char kPluginFile[] = "lyrena.dll";

namespace {

bool readable(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string toolInstallationFolder() {
    if (const char* home = std::getenv("LYRENA_HOME"); home && *home) {
        std::string folder(home);
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        return folder;
    }
    char exe[MAX_PATH * 2] = {};
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    // A count that fills the buffer means the path was cut short, so it is handled like a failure.
    if (n == 0 || n >= sizeof exe) return "LYRENA/";
    std::string tool(exe, n);
    // Our paths use '/', which Windows takes as well.
    for (char& c : tool)
        if (c == '\\') c = '/';
    // When the path has no '/', rfind gives npos, npos + 1 wraps to 0, and bin is empty, so the
    // files are looked for relative to the current folder.
    const std::string bin = tool.substr(0, tool.rfind('/') + 1);
    std::string folder = bin;
    if (!readable(bin + kPluginFile) && readable(bin + "LYRENA/" + kPluginFile)) folder = bin + "LYRENA/";
    SetEnvironmentVariableA("LYRENA_HOME", folder.c_str());
    // Both environments are set: the first is what started processes inherit, and the second is
    // what getenv reads.
    _putenv_s("LYRENA_HOME", folder.c_str());
    return folder;
}
