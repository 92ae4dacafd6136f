#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

namespace {

std::string withSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// The folder an XDG variable names when it holds an absolute path (a
// relative one is ignored, as the convention says), else fallback below the
// home folder (or below /tmp without one); ends with "lyrena/".
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    std::string base;
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/" + fallback;
    else
        base = "/tmp";
    return withSlash(base) + "lyrena/";
}

}  // namespace

std::string installationFolder() {
    if (const char* home = std::getenv("LYRENA_HOME"); home && *home) return withSlash(home);
    Dl_info info{};
    // Any address inside this binary names the file it was loaded from.
    if (dladdr(reinterpret_cast<void*>(&installationFolder), &info) && info.dli_fname) {
        std::string file = info.dli_fname;
        size_t slash = file.rfind('/');
        if (slash != std::string::npos) return file.substr(0, slash + 1);
    }
    return "/";
}

std::string userFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string stateFolder() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string settingsFile() { return userFolder() + "settings.ini"; }

bool makeParentFolders(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace platform
