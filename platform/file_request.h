// A request for a file name, as every file chooser understands it: the
// system's own dialog, the desktop's chooser run as a child process or the
// editor's own browser.
#pragma once

#include <string>
#include <vector>

struct CFileRequest {
    bool save = false;              // save dialog: may name a new file, asks before overwriting
    std::string title;              // "Save project to file..."
    std::string filterText;         // "Project files (*.qlp)"
    std::vector<std::string> patterns;  // "*.qlp" (case-insensitive match on the name)
    std::string defaultExtension;   // "qlp": appended to a saved name that has no extension
    std::string folder;             // initial folder; empty: the user's home
    std::string name;               // suggested file name (save), may be empty
};
