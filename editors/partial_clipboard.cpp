/*
 * Keeps one process-wide set of kValues floats; copy fills it, zero-padding past count, and sets
 * the flag that paste and valid read, while clear only drops that flag.
 */
#include "editors/partial_clipboard.h"

#include <algorithm>

namespace {
float stored[CPartialClipboard::kValues] = {};
bool hasValues = false;
}  // namespace

void CPartialClipboard::copy(const float* values, int count) {
    count = std::clamp(count, 0, kValues);
    for (int i = 0; i < kValues; ++i) stored[i] = i < count ? values[i] : 0.0f;
    hasValues = true;
}

bool CPartialClipboard::paste(float* out, int count, bool mirrored) {
    if (!hasValues) return false;
    count = std::clamp(count, 0, kValues);
    // Mirroring reverses only the first count values: count 3 writes stored[2], stored[1],
    // stored[0].
    for (int i = 0; i < count; ++i) out[i] = stored[mirrored ? count - 1 - i : i];
    return true;
}

bool CPartialClipboard::valid() { return hasValues; }

void CPartialClipboard::clear() { hasValues = false; }
