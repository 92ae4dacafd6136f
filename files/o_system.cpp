/*
 * Builds installation-folder paths in each object's own buffer and opens documents or web pages
 * through the desktop shell, logging the failure and showing an error box when the shell refuses.
 */
#include "files/o_system.h"

#include <cstdio>

#include "files/debug.h"
#include "files/global_data.h"
#include "platform/shell.h"

const char* COSystem::path(const char* fileName) {
    std::snprintf(buffer, sizeof buffer, "%s%s", globalData().installFolder, fileName ? fileName : "");
    return buffer;
}

namespace {

// message must hold one %s, which receives the target.
bool openOrComplain(const char* target, const char* message) {
    if (platform::shellOpen(target)) return true;
    char text[COSystem::kPathLen + 64];
    std::snprintf(text, sizeof text, message, target ? target : "");
    CDebug::line(text);
    platform::errorBox("Error", text);
    return false;
}

}  // namespace

bool COSystem::openDocument(const char* file) { return openOrComplain(file, "Document >%s< not found"); }
bool COSystem::openWebPage(const char* address) { return openOrComplain(address, "Web page >%s< not found"); }
