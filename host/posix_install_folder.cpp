/*
 * Finds the folder holding the plug-in. A non-empty LYRENA_HOME wins as given, with a slash added.
 * Otherwise it picks the first of three folders (next to the executable, under its prefix, under
 * HOME) that holds a readable lyrena.so, or the first folder if none does. The answer is stored
 * back into LYRENA_HOME, so later calls and child processes agree.
 */
#include "host/install_folder.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

const char kPluginFile[] = "lyrena.so";

std::string toolInstallationFolder() {
    if (const char* home = std::getenv("LYRENA_HOME"); home && *home) {
        std::string folder(home);
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    char exe[PATH_MAX];
    // One byte is kept free, since readlink does not add the terminator.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "./LYRENA/";
    exe[n] = 0;
    // The link is resolved, so the parent folder can be taken by name.
    const std::string tool(exe);
    const std::string bin = tool.substr(0, tool.rfind('/') + 1);
    // Searching from before bin's trailing slash finds the folder above it: /usr/bin/tool gives
    // bin /usr/bin/ and prefix /usr/.
    const std::string prefix = bin.substr(0, bin.rfind('/', bin.size() - 2) + 1);
    std::vector<std::string> folders = {bin + "LYRENA/", prefix + "lib/lxvst/LYRENA/"};
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        std::string folder(home);
        if (folder.back() != '/') folder += '/';
        folders.push_back(folder + ".lxvst/LYRENA/");
    }

    std::string folder = folders.front();
    for (const std::string& candidate : folders)
        if (access((candidate + kPluginFile).c_str(), R_OK) == 0) {
            folder = candidate;
            break;
        }
    setenv("LYRENA_HOME", folder.c_str(), 1);
    return folder;
}
