// SettingsStore on Linux: the INI-style settings file.
#include "platform/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/paths.h"

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

// Clears the store first, so a file that cannot be opened leaves it empty; false is returned only
// in that case, and a readable file with no usable lines still gives true.
bool SettingsStore::load(const std::string& path) {
    values.clear();
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Only lines after a "[Settings]" header are kept; lines before any header, or under
            // any other header, are skipped until the next "[Settings]".
            inSection = line == "[Settings]";
            continue;
        }
        size_t eq = line.find('=');
        // eq == 0 is a line starting with '=', which has no name.
        if (!inSection || eq == std::string::npos || eq == 0) continue;
        std::string name = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // Names and values lose surrounding blanks; when a name appears twice the first line wins,
        // as find() already sees it when the later one arrives.
        if (!find(name.c_str())) values.push_back({name, value});
    }
    return true;
}

bool SettingsStore::save(const std::string& path) const {
    if (!platform::makeParentFolders(path)) return false;
    // The temporary file is written in full beside the target, then renamed over it.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << "[Settings]\n";
        for (const Value& v : values) out << v.name << '=' << v.text << '\n';
        if (!out.flush()) return false;
    }
    // Replace in one step so a crash never leaves half a file behind.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}
