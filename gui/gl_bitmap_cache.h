// The skin: every bitmap resource, loaded once per process the first time a
// cache object is made, and kept until the process ends.
#pragma once

class CGLBitmap;

class CGLBitmapCache {
public:
    CGLBitmapCache();
    // The bitmap of a resource id (gui/skin_ids.h); an empty bitmap, which
    // draws nothing, when the id has none.
    const CGLBitmap& bitmap(int id) const;
    // Background b (0..9, others as 0), left or right 450 x 600 half.
    const CGLBitmap& background(int b, bool right) const;
    // Font image 0..3 (others as 0).
    const CGLBitmap& font(int n) const;
};
