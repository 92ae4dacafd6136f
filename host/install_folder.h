// Where the command-line tool finds the instrument: $LYRENA_HOME, else the
// first of these folders that holds the plug-in (kPluginFile). On Linux:
//   LYRENA/ beside the tool               (build/lyrena next to build/LYRENA/)
//   ../lib/lxvst/LYRENA/ from the tool    (PREFIX/bin/lyrena, PREFIX/lib/lxvst/LYRENA/)
//   ~/.lxvst/LYRENA/                      (a user's installation)
// On Windows: the tool's own folder (lyrena.exe beside lyrena.dll), then
// LYRENA\ beside the tool.
#pragma once

#include <string>

// Sets LYRENA_HOME to the folder found when it is unset, so that code of the
// instrument running in the tool reads the same data files as the plug-in
// it loads; returns the folder, ending with '/'. When no folder holds the
// plug-in: LYRENA/ beside the tool, which a failed load then names.
std::string toolInstallationFolder();

// The plug-in's file name on this system: "lyrena.so" or "lyrena.dll".
extern const char kPluginFile[];
