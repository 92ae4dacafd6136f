// One clipboard of 80 band values for every partial and band editor of the
// process: what "Copy" took in one editor "Paste" gives in any other, also
// in another instance's window. User-interface thread only.
#pragma once

class CPartialClipboard {
public:
    static constexpr int kValues = 80;

    // Takes count values (at most kValues; the rest become 0) and marks the
    // clipboard valid.
    static void copy(const float* values, int count);
    // Writes count values back, reversed when mirrored (the last of the
    // count values first); false, out untouched, while nothing was copied.
    static bool paste(float* out, int count, bool mirrored = false);
    static bool valid();
    // Empties it (tests).
    static void clear();
};
