// Desktop shell services: opening documents and web pages, and error
// messages to the user (shell.cpp on Linux, win32_shell.cpp on Windows).
#pragma once

namespace platform {

// Opens a file or address with the desktop's default program (xdg-open;
// ShellExecute "open" on Windows). True when the opener reported success.
bool shellOpen(const char* target);

// Shows an error to the user: on stderr on Linux, in a message box with
// the error icon on Windows.
void errorBox(const char* title, const char* text);

}  // namespace platform
