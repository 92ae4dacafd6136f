/*
 * Serves each skin bitmap from a fixed table indexed by resource id. The first request for an id
 * decodes it under std::call_once, and callers on other threads wait for that decode to finish. A
 * failed load leaves an empty bitmap in the slot and is never retried. The named helpers map onto
 * bitmap through clamped ids.
 */
#include "gui/gl_bitmap_cache.h"

#include <atomic>
#include <mutex>

#include "gui/gl_bitmap.h"
#include "gui/skin_ids.h"

namespace {

struct Slot {
    std::once_flag once;
    CGLBitmap image;
};

// Index = resource id; slot 0 stays empty and answers every unknown id.
Slot* slots() {
    // A function-local static, built on first use and thread-safe by the language rules.
    static Slot table[skin::kBitmapCount + 1];
    return table;
}

std::atomic<int> decodedCount{0};

}  // namespace

const CGLBitmap& CGLBitmapCache::bitmap(int id) const {
    // Slot 0 is never loaded, so unknown ids get an empty bitmap.
    if (id < 1 || id > skin::kBitmapCount) return slots()[0].image;
    Slot& slot = slots()[id];
    std::call_once(slot.once, [&slot, id] {
        slot.image.loadResource(id);
        // Counts attempts, failed loads included. Relaxed ordering suffices because only the
        // counter itself is read.
        decodedCount.fetch_add(1, std::memory_order_relaxed);
    });
    return slot.image;
}

int CGLBitmapCache::decoded() { return decodedCount.load(std::memory_order_relaxed); }

const CGLBitmap& CGLBitmapCache::background(int b, bool right) const {
    // Out-of-range background and font numbers fall back to 0 rather than the empty slot.
    if (b < 0 || b >= skin::kBackgrounds) b = 0;
    return bitmap(right ? skin::backgroundRight(b) : skin::backgroundLeft(b));
}

const CGLBitmap& CGLBitmapCache::font(int n) const {
    if (n < 0 || n > 3) n = 0;
    return bitmap(skin::font(n));
}
