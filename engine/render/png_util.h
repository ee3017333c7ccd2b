// PNG files of 8-bit RGB pixels: screenshots out, test pictures back in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace engine
