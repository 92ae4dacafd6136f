/*
 * Keeps the settings as an ordered list of name/text pairs searched one by one. set() overwrites a
 * value in place or appends a new one, so saving keeps the order in which names first appeared.
 * Texts are stored as given and parsed on each get; the number flag only records which setter
 * stored the value.
 */
#include "platform/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const std::string* SettingsStore::find(const char* name) const {
    for (const Value& v : values)
        if (v.name == name) return &v.text;
    return nullptr;
}

bool SettingsStore::getString(const char* name, char* out, size_t maxLen) const {
    const std::string* v = find(name);
    // out must hold maxLen + 1 bytes, as the terminator is copied too; a value holding a zero byte
    // is refused, since as a C string it would end early.
    if (!v || v->size() > maxLen || v->find('\0') != std::string::npos) return false;
    std::memcpy(out, v->c_str(), v->size() + 1);
    return true;
}

bool SettingsStore::getInt(const char* name, long& out) const {
    const std::string* v = find(name);
    if (!v || v->empty()) return false;
    char* end = nullptr;
    errno = 0;
    long x = std::strtol(v->c_str(), &end, 10);
    // errno reports a number beyond long's range, *end any text after the digits: "12" gives 12,
    // "12a" fails; "" is refused above, as strtol would read it as 0.
    if (errno || *end) return false;
    out = x;
    return true;
}

void SettingsStore::set(const char* name, std::string text, bool number) {
    // Line-based format: line breaks in a value would split it.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    for (Value& v : values)
        if (v.name == name) {
            v.text = std::move(text);
            v.number = number;
            return;
        }
    values.push_back({name, std::move(text), number});
}

void SettingsStore::setString(const char* name, const char* value) { set(name, value, false); }

void SettingsStore::setInt(const char* name, long value) { set(name, std::to_string(value), true); }
