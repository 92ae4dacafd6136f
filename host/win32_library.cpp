/*
 * Thin Windows wrappers that load a plug-in library, look up its exported symbols and unload it,
 * passing the handles around as void pointers.
 */
#include "host/library.h"

#include <cstdio>
#include <windows.h>

namespace host {

void* openLibrary(const std::string& path, std::string& why) {
    // The plug-in's own folder first for whatever it loads itself.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        const DWORD code = GetLastError();
        char text[256] = {};
        if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                            sizeof text, nullptr))
            std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(code));
        // On failure the handle is null and why holds the system message without its trailing
        // newline and full stop; on success why is left untouched.
        why = text;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
    }
    return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace host
