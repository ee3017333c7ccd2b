/*
 * Checks the PNG reader and writer against each other and on input they must refuse. Files go to a
 * scratch folder, and the failing cases also count the log lines, since each failure has to leave
 * exactly one.
 */
#include "engine/render/png_util.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/tests/render_test_support.h"

namespace {

TEST(PngTest, WrittenPixelsReadBackUnchangedWithTheFirstRowOnTop) {
  engine::test::ScratchFolder folder;
  const std::vector<uint8_t> rgb = {255, 0,  0,  0, 255, 0, 0,   0,   255,  // top row: red, green, blue
                                    10,  20, 30, 0, 0,   0, 255, 255, 255};
  ASSERT_TRUE(engine::writePng(folder.file("a.png"), 3, 2, rgb));
  const auto image = engine::readPng(folder.file("a.png"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgb, rgb);
  // `at` takes column then row: (2, 0) is the blue pixel ending the top row, and (0, 1) starts the
  // second row with 10, 20, 30.
  EXPECT_EQ(image->at(2, 0)[2], 255);
  EXPECT_EQ(image->at(0, 1)[1], 20);
}

TEST(PngTest, WriteRefusesPixelsThatDoNotMatchTheSize) {
  engine::test::ScratchFolder folder;
  engine::test::LogLines log;
  // A 2 by 2 picture needs 12 bytes, so this is one short. The 0 by 0 picture does match its empty
  // data but is refused too.
  EXPECT_FALSE(engine::writePng(folder.file("short.png"), 2, 2, std::vector<uint8_t>(11)));
  EXPECT_FALSE(engine::writePng(folder.file("empty.png"), 0, 0, {}));
  EXPECT_FALSE(std::filesystem::exists(folder.file("short.png")));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(PngTest, WriteIntoAMissingFolderFailsWithALogLine) {
  engine::test::ScratchFolder folder;
  engine::test::LogLines log;
  EXPECT_FALSE(engine::writePng(folder.file("no/such/folder/a.png"), 1, 1, {1, 2, 3}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no/such/folder/a.png"), std::string::npos);
}

TEST(PngTest, ReadingAMissingOrNonPngFileGivesNothing) {
  engine::test::ScratchFolder folder;
  std::ofstream(folder.file("text.png")) << "not a picture";
  engine::test::LogLines log;
  EXPECT_FALSE(engine::readPng(folder.file("missing.png")).has_value());
  EXPECT_FALSE(engine::readPng(folder.file("text.png")).has_value());
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
