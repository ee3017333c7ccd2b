/*
 * Checks the picture statistics on one-row images small enough to work out by hand, including
 * boxes that reach past the picture and boxes that hold no pixels.
 */
#include "engine/render/tests/image_stats.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using engine::RgbImage;
using engine::test::PixelBox;

// Width x 1 pixels, each given.
RgbImage row(std::initializer_list<std::array<uint8_t, 3>> pixels) {
  // Three bytes per pixel, back to back with no padding, which is the layout the statistics step
  // through.
  RgbImage image;
  image.width = static_cast<int>(pixels.size());
  image.height = 1;
  for (const auto& p : pixels) image.rgb.insert(image.rgb.end(), p.begin(), p.end());
  return image;
}

TEST(ImageStatsTest, DistinctColoursCountOnlyTheTopBitsOfEachChannel) {
  // 0 and 7 share their top five bits; 8 does not; the blue channel tells the last one apart.
  const RgbImage image = row({{0, 0, 0}, {7, 7, 7}, {8, 0, 0}, {0, 0, 200}});
  EXPECT_EQ(engine::test::distinctColours(image, 8), 4u);
  // Five bits drop the low three: 7 becomes 0, 8 becomes 1 and 200 becomes 25, leaving three
  // colours. With one bit only 200 differs from 0.
  EXPECT_EQ(engine::test::distinctColours(image, 5), 3u);
  EXPECT_EQ(engine::test::distinctColours(image, 1), 2u);
  EXPECT_EQ(engine::test::distinctColours(RgbImage{}, 5), 0u);
}

TEST(ImageStatsTest, MeanLumaAndShareOverAClippedBoxAndTheirEmptyCases) {
  const RgbImage image = row({{255, 255, 255}, {0, 0, 0}, {255, 0, 0}});
  EXPECT_NEAR(*engine::test::meanLuma(image, {0, 0, 2, 1}), 127.5, 1e-9);
  // White has luma 255 and red 0.299 * 255 = 76.245; black fails the test, so the mean is taken
  // over two pixels.
  EXPECT_NEAR(*engine::test::meanLuma(image, {-5, -5, 50, 50}, [](const uint8_t* p) { return p[0] > 0; }),
              (255 + 0.299 * 255) / 2, 1e-9)
      << "the box clipped to the picture, only the pixels asked for";
  EXPECT_FALSE(engine::test::meanLuma(image, {1, 0, 1, 1}).has_value()) << "an empty box";
  EXPECT_FALSE(engine::test::meanLuma(image, {0, 0, 3, 1}, [](const uint8_t*) { return false; }).has_value());
  EXPECT_NEAR(engine::test::shareOf(image, {0, 0, 3, 1}, [](const uint8_t* p) { return p[0] == 255; }),
              2.0 / 3, 1e-9);
  // Clipping to a width of 3 turns the box into 3..3, which is empty and gives 0 instead of
  // dividing by zero.
  EXPECT_EQ(engine::test::shareOf(image, {3, 0, 9, 1}, [](const uint8_t*) { return true; }), 0);
}

}  // namespace
