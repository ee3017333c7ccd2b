// Decoding PNG bytes from memory: pixels come out as RGBA, and every kind of
// damaged or oversized input is refused with a message instead of a crash.
#include "adsdk/png_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "adsdk/tests/icon_test_support.h"
#include "engine/base/tests/test_support.h"

namespace adsdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putBigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A well-formed 8-bit RGB PNG whose header claims width x height and whose
// image data chunk holds `idat` as it is (checksums always right).
Bytes handMadePng(std::uint32_t width, std::uint32_t height, const Bytes& idat) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  putBigEndian(header, width);
  putBigEndian(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", idat);
  putChunk(out, "IEND", {});
  return out;
}

// Two rows of two pixels, compressed as a PNG stores them (a filter byte a row).
Bytes compressedPixels(const Bytes& rows) {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
  out.resize(size);
  return out;
}

const Bytes kRows{0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 10, 20, 30};

TEST(PngDecodeTest, GivesRgbaRowsTopToBottom) {
  const PngDecodeResult result = decodePng(handMadePng(2, 2, compressedPixels(kRows)));
  ASSERT_TRUE(result.image) << result.error;
  EXPECT_EQ(result.image->width, 2);
  EXPECT_EQ(result.image->height, 2);
  EXPECT_EQ(result.image->rgba, (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));
}

TEST(PngDecodeTest, ReadsWhatLibpngWrites) {
  engine::test::TempFolder tmp;
  const std::string file = test::pngBytes(tmp.path(), 5, 3, 1, 2, 3);
  const PngDecodeResult result = decodePng({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
  ASSERT_TRUE(result.image) << result.error;
  EXPECT_EQ(result.image->rgba.size(), 5u * 3 * 4);
  EXPECT_EQ((Bytes(result.image->rgba.begin(), result.image->rgba.begin() + 4)), (Bytes{1, 2, 3, 255}));
}

struct BadCase {
  const char* name;
  Bytes bytes;
  const char* errorStart;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class PngDecodeRefusalTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PngDecodeRefusalTest, GivesNoImageAndSaysWhy) {
  const PngDecodeResult result = decodePng(GetParam().bytes);
  EXPECT_FALSE(result.image);
  EXPECT_TRUE(result.error.starts_with(GetParam().errorStart)) << result.error;
}

Bytes truncated(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PngDecodeRefusalTest,
    ::testing::Values(
        BadCase{"Empty", {}, "empty data"},
        BadCase{"NotAPng", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a readable PNG"},
        BadCase{"CutInTheHeader", truncated(handMadePng(2, 2, compressedPixels(kRows)), 20),
                "not a readable PNG"},
        BadCase{"CutInThePixels", truncated(handMadePng(2, 2, compressedPixels(kRows)), 45),
                "damaged PNG data"},
        BadCase{"PixelsNotDeflate", handMadePng(2, 2, Bytes(16, 0xAB)), "damaged PNG data"},
        // 3.6 billion pixels announced in a few dozen bytes: refused before any pixel memory is taken.
        BadCase{"HugeHeader", handMadePng(60000, 60000, compressedPixels(kRows)),
                "image of 60000x60000 pixels"},
        BadCase{"ZeroWidth", handMadePng(0, 2, compressedPixels(kRows)), "not a readable PNG"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecodeTest, CapCountsPixels) {
  const Bytes png = handMadePng(2, 2, compressedPixels(kRows));
  EXPECT_TRUE(decodePng(png, 4).image);
  const PngDecodeResult refused = decodePng(png, 3);
  EXPECT_FALSE(refused.image);
  EXPECT_EQ(refused.error, "image of 2x2 pixels exceeds the limit of 3");
}

}  // namespace
}  // namespace adsdk
