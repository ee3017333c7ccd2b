#include "adsdk/png_decode.h"

#include <png.h>

#include <string_view>

namespace adsdk {
namespace {

PngDecodeResult failure(std::string_view what, png_image& image) {
  std::string error(what);
  if (image.message[0] != '\0') error += std::string(": ") + image.message;
  png_image_free(&image);  // libpng has freed it already on most errors; a second call does nothing
  return {std::nullopt, std::move(error)};
}

}  // namespace

PngDecodeResult decodePng(std::span<const std::uint8_t> bytes, std::size_t maxPixels) {
  // The simplified API keeps libpng's longjmp error handling inside libpng:
  // each call reports failure by its result and leaves the text in `message`.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (bytes.empty()) return {std::nullopt, "empty data"};
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return failure("not a readable PNG", image);

  const std::size_t width = image.width;
  const std::size_t height = image.height;
  if (width == 0 || height == 0 || width > maxPixels / height) {
    png_image_free(&image);
    return {std::nullopt, "image of " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels exceeds the limit of " + std::to_string(maxPixels)};
  }

  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    return failure("damaged PNG data", image);
  png_image_free(&image);
  return {std::move(out), {}};
}

}  // namespace adsdk
