/*
 * Converts a decoded icon into the engine's texture form by checking its size and copying its rows
 * in reverse order.
 */
#include "adsdk/icon_visuals.h"

#include <algorithm>

namespace adsdk {

engine::Texture toEngineTexture(const IconTexture& icon) {
  const size_t row = icon.width > 0 ? static_cast<size_t>(icon.width) * 4 : 0;
  // The pixel count must fit exactly, which keeps the copies below in bounds: a 2 by 3 icon needs
  // 8 * 3 = 24 bytes.
  if (row == 0 || icon.height <= 0 || icon.rgba.size() != row * static_cast<size_t>(icon.height)) return {};
  engine::Texture out;
  out.width = icon.width;
  out.height = icon.height;
  out.rgba.resize(icon.rgba.size());
  // Icon rows run top to bottom; the texture's run bottom to top.
  for (size_t y = 0; y < static_cast<size_t>(icon.height); ++y)
    std::copy_n(
        icon.rgba.begin() + static_cast<std::ptrdiff_t>(row * (static_cast<size_t>(icon.height) - 1 - y)),
        row, out.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
  return out;
}

}  // namespace adsdk
