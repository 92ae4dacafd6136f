// SettingsStore on Windows: the values of a registry key below
// HKEY_CURRENT_USER; the path given is the key's name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <windows.h>

#include "platform/settings_store.h"

bool SettingsStore::load(const std::string& path) {
    values.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        BYTE data[1024];
        DWORD size = sizeof data;
        const LONG rc = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;  // a value too long for us: skipped like a bad line
        std::string n(name, nameLength);
        if (find(n.c_str())) continue;
        if (type == REG_DWORD && size == 4) {
            DWORD v = 0;
            std::memcpy(&v, data, 4);
            // Stored as a signed 32-bit number, as the program writes it.
            values.push_back({n, std::to_string(long(static_cast<int32_t>(v))), true});
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // The text up to its terminating zero (stored values may pad).
            std::string text(reinterpret_cast<const char*>(data), size);
            text.resize(std::strlen(text.c_str()));
            values.push_back({n, text, false});
        }
    }
    RegCloseKey(key);
    return true;
}

bool SettingsStore::save(const std::string& path) const {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const Value& v : values) {
        LONG rc;
        if (v.number) {
            const DWORD d = static_cast<DWORD>(std::strtol(v.text.c_str(), nullptr, 10));
            rc = RegSetValueExA(key, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
        } else {
            rc = RegSetValueExA(key, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                                DWORD(v.text.size() + 1));
        }
        ok = ok && rc == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}
