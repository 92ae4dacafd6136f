#include "gui/gl_bitmap_cache.h"

#include "gui/gl_bitmap.h"
#include "gui/skin_ids.h"

namespace {

// Index = resource id; slot 0 stays empty and answers every unknown id.
CGLBitmap* images() {
    static CGLBitmap table[skin::kBitmapCount + 1];
    return table;
}

bool loaded = false;

}  // namespace

CGLBitmapCache::CGLBitmapCache() {
    if (loaded) return;
    loaded = true;
    CGLBitmap* table = images();
    for (int id = 1; id <= skin::kBitmapCount; ++id) table[id].loadResource(id);
}

const CGLBitmap& CGLBitmapCache::bitmap(int id) const {
    if (id < 1 || id > skin::kBitmapCount) return images()[0];
    return images()[id];
}

const CGLBitmap& CGLBitmapCache::background(int b, bool right) const {
    if (b < 0 || b >= skin::kBackgrounds) b = 0;
    return bitmap(right ? skin::backgroundRight(b) : skin::backgroundLeft(b));
}

const CGLBitmap& CGLBitmapCache::font(int n) const {
    if (n < 0 || n > 3) n = 0;
    return bitmap(skin::font(n));
}
