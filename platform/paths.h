// Where the plug-in finds its files and keeps its settings on this system.
#pragma once

#include <string>

namespace platform {

// The folder of the loaded plug-in binary (the installation folder), or the
// environment variable LYRENA_HOME when set; always ends with '/' (on
// Windows too, whose file functions take '/' as well as '\').
std::string installationFolder();

// The user's own folder of the instrument, $XDG_CONFIG_HOME/lyrena/ (with
// ~/.config when unset): settings and everything else the plug-in writes
// for the user, as a system-wide installation folder is read-only. Ends
// with '/'.
std::string userFolder();

// The instrument's state that outlives no session, $XDG_STATE_HOME/lyrena/
// (with ~/.local/state when unset): the score's undo snapshots. Ends with
// '/'.
std::string stateFolder();

// Where SettingsStore keeps the settings: userFolder() + "settings.ini";
// on Windows the registry key below HKEY_CURRENT_USER
// "SOFTWARE\Quorix Software Derevizidor\LYRENA 2\Settings". userFolder()
// and stateFolder() are %APPDATA%\LYRENA\ and %LOCALAPPDATA%\LYRENA\ there.
std::string settingsFile();

// mkdir -p for the folder part of path (the part up to its last '/').
bool makeParentFolders(const std::string& path);

}  // namespace platform
