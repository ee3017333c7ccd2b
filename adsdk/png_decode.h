// Decoding PNG images held in memory (downloaded or cached icon files) into
// 8-bit RGBA pixels. The bytes come from the network, so nothing in them is
// trusted: every libpng error is caught and reported, never thrown and never
// fatal, and an image is refused before any pixel memory is taken when its
// header announces more pixels than the cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace adsdk {

// 2048 x 2048 pixels: far above any icon, 16 MiB of RGBA at most.
inline constexpr std::size_t kMaxPngPixels = std::size_t{2048} * 2048;

// Rows top to bottom, 4 bytes a pixel (r, g, b, a), no padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct PngDecodeResult {
  std::optional<RgbaImage> image;  // nothing when the bytes could not be decoded
  std::string error;               // one short line when `image` is empty
};

// Any PNG (palette, grey, 16-bit, interlaced, with or without alpha) converted
// to 8-bit RGBA. Fails for an empty or truncated buffer, a damaged stream, or
// an image of zero size or of more than `maxPixels` pixels.
PngDecodeResult decodePng(std::span<const std::uint8_t> bytes, std::size_t maxPixels = kMaxPngPixels);

}  // namespace adsdk
