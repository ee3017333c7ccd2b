// Fuzz entry: decoding a downloaded cross-promotion icon with decodePng.
//
// Any bytes must give either an image whose pixel buffer matches its size and
// no error text, or no image and a non-empty error text; nothing may throw.
// A broken promise aborts, so it is reported like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "adsdk/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const adsdk::PngDecodeResult result = adsdk::decodePng(std::span<const std::uint8_t>(data, size));
  if (result.image) {
    const adsdk::RgbaImage& image = *result.image;
    const bool sized = image.width > 0 && image.height > 0 &&
                       static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) <=
                           adsdk::kMaxPngPixels &&
                       image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
    if (!sized || !result.error.empty()) std::abort();
  } else if (result.error.empty()) {
    std::abort();
  }
  return 0;
}
