/*
 * Wraps dlopen, dlsym and dlclose; symbols are bound at load time and kept local to the library,
 * and a failed open puts dlerror's text, or a fixed message, in why.
 */
#include "host/library.h"

#include <dlfcn.h>

namespace host {

void* openLibrary(const std::string& path, std::string& why) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        why = error ? error : "unknown error";
    }
    return library;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

void closeLibrary(void* library) { dlclose(library); }

}  // namespace host
