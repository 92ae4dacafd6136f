// Bitmap resource ids of the skin that the drawing layer itself needs; the
// bitmap cache names the rest.
#pragma once

namespace skin {

constexpr int kBackgrounds = 10;
// Background b (0..9) is stored as two 450 x 600 halves.
constexpr int backgroundLeft(int b) { return 1 + 2 * b; }
constexpr int backgroundRight(int b) { return 2 + 2 * b; }
// Font images 0..3 (fonts 0..2: four quarter-pixel phase rows of 10-pixel
// cells for codes 32..126; font 3: one row, codes 32..255).
constexpr int font(int n) { return 21 + n; }
// Metric tables (ResourceType::kFontMetrics) of fonts 0..3: by font number.
constexpr int fontMetrics(int n) { return n; }
// Ids from here on belong to the bitmap cache's own list.
constexpr int kFirstCacheId = 25;
constexpr int kBitmapCount = 125;

}  // namespace skin
