// The user settings' named values. On Linux a small INI-style file,
// "[Settings]" followed by "Name=value" lines; on Windows the registry key
// below HKEY_CURRENT_USER that the path names (strings as REG_SZ, numbers
// as REG_DWORD).
#pragma once

#include <string>
#include <utility>
#include <vector>

class SettingsStore {
public:
    // Reads the file (key); a missing or unreadable one gives an empty
    // store. Lines that are not "Name=value" are skipped.
    bool load(const std::string& path);
    // Writes all values, creating the folder (key); false when it cannot.
    bool save(const std::string& path) const;

    // A string value only if it exists and fits maxLen characters (the
    // registry refuses values longer than the buffer as well).
    bool getString(const char* name, char* out, size_t maxLen) const;
    // An integer value only if the whole text is a number.
    bool getInt(const char* name, long& out) const;
    void setString(const char* name, const char* value);
    void setInt(const char* name, long value);

private:
    struct Value {
        std::string name, text;
        bool number = false;  // set by setInt: a double word in the registry
    };
    const std::string* find(const char* name) const;
    void set(const char* name, std::string text, bool number);
    std::vector<Value> values;
};
