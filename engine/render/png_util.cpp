/*
 * Writes RGB pixels to PNG files and reads PNG files into RGB images or RGBA textures, through
 * libpng's simplified interface. Reading takes two steps: the first fetches the header, which
 * gives the size, then the output format is chosen and the buffer sized from both, and the second
 * step decodes into it. Each failed libpng call is followed by png_image_free before returning.
 */
#include "engine/render/png_util.h"

#include <png.h>

#include <cstring>

#include "engine/base/log.h"

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // Signs are checked first, since a negative size would become huge in the cast. The product is
  // taken in size_t, so it does not overflow int; 2 x 2 pixels need exactly 12 bytes.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    Log::warning("PNG not written to " + path + ": " + std::to_string(rgb.size()) + " bytes for " +
                 std::to_string(width) + " x " + std::to_string(height) + " RGB pixels");
    return false;
  }
  png_image image;
  // libpng needs the structure zeroed, with the version set, before its first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The zeros mean no conversion to 8 bits, as the data already is, and a row stride worked out
  // from the width, for rows without padding.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    Log::warning("PNG not written to " + path + ": " + image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

std::optional<RgbImage> readPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Log::warning("PNG not read from " + path + ": " + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  // Set after the header is read, because that step fills in the file's own format; PNG_IMAGE_SIZE
  // then counts 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  // The zero fill matters: with no background colour given, libpng blends transparent pixels onto
  // what the buffer already holds, here black.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    Log::warning("PNG not read from " + path + ": " + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

std::optional<Texture> readPngTexture(const std::string& path, std::size_t maxPixels, std::string* error) {
  const auto fail = [&](const std::string& why) -> std::optional<Texture> {
    if (error) *error = why;
    return std::nullopt;
  };
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  // The side limits keep the later casts to int in range, even when maxPixels is very large.
  if (pixels == 0 || pixels > maxPixels || image.width > 0x7fffffffu || image.height > 0x7fffffffu) {
    png_image_free(&image);
    return fail(std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels, more than the " + std::to_string(maxPixels) + " allowed");
  }
  image.format = PNG_FORMAT_RGBA;
  Texture out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A negative stride stores the rows bottom-up: the file's first row lands at the top of the texture.
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  // The pointer passed is still the buffer's start; libpng finds the last row itself when the
  // stride is negative. At 4 x 3 pixels the stride is -16, and the file's first row goes to byte
  // 32.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  return out;
}

}  // namespace engine
