/*
 * Opens a document or link with its associated program through the Windows shell, and shows an
 * error message box over the active window.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"

namespace platform {

bool shellOpen(const char* target) {
    if (!target || !*target) return false;
    // ShellExecute answers a value above 32 on success.
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void errorBox(const char* title, const char* text) {
    MessageBoxA(GetActiveWindow(), text, title, MB_OK | MB_ICONERROR);
}

}  // namespace platform
