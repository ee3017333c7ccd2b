// Numbers about a picture for the screenshot checks: how many colours it
// has, how bright a part of it is, how much of a part passes a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

#include "engine/render/png_util.h"

namespace engine::test {

// Pixels from (x0, y0) up to but not including (x1, y1), y from the top;
// clipped to the picture wherever it is used.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

using PixelTest = std::function<bool(const uint8_t* rgb)>;

inline PixelBox clipped(const RgbImage& image, PixelBox b) {
  return {std::clamp(b.x0, 0, image.width), std::clamp(b.y0, 0, image.height),
          std::clamp(b.x1, 0, image.width), std::clamp(b.y1, 0, image.height)};
}

// Colours in the picture told apart by the top `bits` bits of each channel.
inline size_t distinctColours(const RgbImage& image, int bits) {
  const int drop = 8 - std::clamp(bits, 1, 8);
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    seen.insert(uint32_t(image.rgb[i] >> drop) << 16 | uint32_t(image.rgb[i + 1] >> drop) << 8 |
                uint32_t(image.rgb[i + 2] >> drop));
  return seen.size();
}

// Perceived brightness of a pixel, 0..255 (Rec. 601 weights).
inline double luma(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

// The mean brightness of the box's pixels that pass `only` (all when unset);
// nothing when none does.
inline std::optional<double> meanLuma(const RgbImage& image, PixelBox box, const PixelTest& only = {}) {
  const PixelBox b = clipped(image, box);
  double sum = 0;
  long n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x)
      if (const uint8_t* p = image.at(x, y); !only || only(p)) {
        sum += luma(p);
        ++n;
      }
  if (n == 0) return std::nullopt;
  return sum / static_cast<double>(n);
}

// The share of the box's pixels that pass; 0 for an empty box.
inline double shareOf(const RgbImage& image, PixelBox box, const PixelTest& test) {
  const PixelBox b = clipped(image, box);
  long hits = 0, all = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x, ++all)
      if (test(image.at(x, y))) ++hits;
  return all ? static_cast<double>(hits) / static_cast<double>(all) : 0;
}

}  // namespace engine::test
