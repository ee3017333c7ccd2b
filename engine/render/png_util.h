// PNG files of 8-bit RGB pixels: screenshots out, test pictures back in; and
// PNG files read into RGBA textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/projector.h"

namespace engine {

// Rows top to bottom, 3 bytes a pixel, no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // The pixel at column x, row y (from the top); no bounds check.
  const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// False (and a log line) when the size does not match the pixels or the file can't be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// Any PNG, converted to 8-bit RGB (alpha composited on black); nothing (and a log line) when unreadable.
std::optional<RgbImage> readPng(const std::string& path);

// Any PNG as an RGBA texture, row 0 at the bottom (the Texture convention).
// Refused before any pixel memory is taken when the header announces more
// than `maxPixels` pixels. Nothing, with the reason in `error`, when the file
// is missing, damaged, empty or too large; logs nothing itself.
std::optional<Texture> readPngTexture(const std::string& path, std::size_t maxPixels, std::string* error);

}  // namespace engine
