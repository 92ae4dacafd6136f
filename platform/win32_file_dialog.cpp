/*
 * Asks the user for a file to open or save through the Windows common dialog. The request's filter
 * text and patterns become the dialog's zero-separated filter list, its name seeds the result
 * buffer, and its folder becomes the starting folder. Paths go to Windows with backslashes and
 * come back with forward slashes.
 */
#include <cstring>
#include <vector>
#include <windows.h>
#include <commdlg.h>

#include "platform/file_dialog.h"

namespace platform {

namespace {

std::string withBackslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

bool hasSystemFileDialog() { return true; }

bool runSystemFileDialog(const CFileRequest& r, std::string& path) {
    // "Project files (*.qlp)\0*.qlp\0\0": the text, then the patterns joined by ';'.
    std::string filter = r.filterText;
    filter.push_back('\0');
    // The first pattern gets no leading ';', so {"*.qlp", "*.bak"} becomes "*.qlp;*.bak".
    for (size_t i = 0; i < r.patterns.size(); ++i) filter += (i ? ";" : "") + r.patterns[i];
    filter.push_back('\0');
    // This second zero ends the list; std::string keeps embedded zeros, so c_str() hands all of
    // them to the dialog.
    filter.push_back('\0');

    std::vector<char> file(MAX_PATH * 2, '\0');
    const std::string name = withBackslashes(r.name);
    // The name is copied only when the zero already in the buffer still follows it; a longer name
    // leaves the field empty.
    if (name.size() < file.size()) std::memcpy(file.data(), name.c_str(), name.size());
    const std::string folder = withBackslashes(r.folder);

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = r.title.c_str();
    ofn.lpstrDefExt = r.defaultExtension.empty() ? nullptr : r.defaultExtension.c_str();
    // No read-only box, the process's current folder kept, a question
    // before an existing file is overwritten.
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER |
                (r.save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = r.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    if (!chosen) return false;
    // The dialog leaves a zero-terminated path in the buffer.
    path = file.data();
    for (char& c : path)
        if (c == '\\') c = '/';
    // False when the user cancels, the dialog fails, or the answer is empty.
    return !path.empty();
}

}  // namespace platform
