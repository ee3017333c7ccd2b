/*
 * Exercises the texture library through real PNG files in a scratch folder and textures put in
 * from code. The fixture points a library at that folder and captures the log, so tests can count
 * lines as well as check pixels. Most cases call `find` twice or change something between calls,
 * which shows what is remembered: loaded textures, put textures and names that failed.
 */
#include "engine/render/texture_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/render/png_util.h"
#include "engine/render/tests/render_test_support.h"

namespace engine {
namespace {

// 2 x 2 pixels: red and green on the top row, blue and white below.
const std::vector<uint8_t> kQuad = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Copies the four RGBA bytes of one texel. Two pointers cannot be list elements of a byte vector,
// so the braces pick the iterator-range constructor.
std::vector<uint8_t> pixel(const Texture& t, int x, int y) { return {t.at(x, y), t.at(x, y) + 4}; }

// Member order matters: `folder` is built first because `library` takes its path from it.
class TextureLibraryTest : public ::testing::Test {
 protected:
  test::ScratchFolder folder;
  TextureLibrary library{{.folder = std::filesystem::path(folder.file(""))}};
  test::LogLines log;
};

TEST_F(TextureLibraryTest, APngLoadsOnceWithRowZeroAtTheBottom) {
  ASSERT_TRUE(writePng(folder.file("quad.png"), 2, 2, kQuad));
  const auto texture = library.find("quad.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 2);
  EXPECT_EQ(texture->height, 2);
  // The file's top row comes back as y = 1, and the three-byte source pixels gain an alpha of 255.
  EXPECT_EQ(pixel(*texture, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));  // bottom-left: blue
  EXPECT_EQ(pixel(*texture, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));  // top-right: green
  EXPECT_EQ(pixel(*texture, 0, 1), (std::vector<uint8_t>{255, 0, 0, 255}));  // top-left: red
  // Read once: removing the file changes nothing for the name.
  std::filesystem::remove(folder.file("quad.png"));
  // Comparing pointers proves that the same object is handed out, not an equal one read again.
  EXPECT_EQ(library.find("quad.png"), texture);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(TextureLibraryTest, ANameWithoutExtensionOrAnAbsolutePathFindsTheFile) {
  std::filesystem::create_directories(folder.file("ui"));
  ASSERT_TRUE(writePng(folder.file("ui/knob.png"), 2, 2, kQuad));
  EXPECT_NE(library.find("ui/knob"), nullptr);
  // This library's folder is no use for the lookup, so a hit can come only from the absolute name.
  TextureLibrary elsewhere{{.folder = std::filesystem::path("/nonexistent")}};
  EXPECT_NE(elsewhere.find(folder.file("ui/knob.png")), nullptr);
}

TEST_F(TextureLibraryTest, PutTexturesWinOverFilesAndReplacingRaisesTheVersion) {
  ASSERT_TRUE(writePng(folder.file("icon.png"), 2, 2, kQuad));
  // The widths tell the sources apart: 2 is the file, 3 the first put, 5 the second.
  Texture mine(3, 1);
  mine.version = 7;
  library.put("icon.png", mine);
  const auto first = library.find("icon.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 3);
  library.put("icon.png", Texture(5, 1));  // version 0 asked: still newer than the one it replaces
  const auto second = library.find("icon.png");
  EXPECT_EQ(second->width, 5);
  // The first put keeps its 7; the second asks for 0 and gets 8, one above the highest so far.
  EXPECT_GT(second->version, first->version);
  EXPECT_EQ(first->width, 3);  // a holder keeps the old pixels
  library.erase("icon.png");
  EXPECT_EQ(library.find("icon.png")->width, 2);  // back to the file
}

TEST_F(TextureLibraryTest, AMissingNameLogsOnceUntilItIsPut) {
  EXPECT_EQ(library.find("nothing"), nullptr);
  EXPECT_EQ(library.find("nothing"), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("nothing"), std::string::npos) << log.lines[0];
  // Putting a name that failed before must make it findable, with no further log line.
  library.put("nothing", Texture(1, 1));
  EXPECT_NE(library.find("nothing"), nullptr);
  EXPECT_EQ(library.find(""), nullptr);  // empty: a plain colour, not a lookup
  EXPECT_EQ(log.lines.size(), 1u);
}

struct BadFile {
  const char* name;
  std::string bytes;
};

class TextureLibraryBadFileTest : public TextureLibraryTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(TextureLibraryBadFileTest, GivesNullWithOneLineNamingTheFile) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // `find` reads them.
  std::ofstream(folder.file("bad.png"), std::ios::binary) << GetParam().bytes;
  EXPECT_EQ(library.find("bad.png"), nullptr);
  EXPECT_EQ(library.find("bad.png"), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("bad.png"), std::string::npos) << log.lines[0];
}

// Writes a valid 64 x 64 PNG and returns the first half of its bytes, giving a file that starts
// correctly and then breaks off. The scratch folder is gone on return; only the string survives.
std::string truncatedPng() {
  test::ScratchFolder scratch;
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 31);
  writePng(scratch.file("full.png"), 64, 64, rgb);
  std::ifstream in(scratch.file("full.png"), std::ios::binary);
  std::string all{std::istreambuf_iterator<char>(in), {}};
  return all.substr(0, all.size() / 2);
}

// The lambda turns `name` into the test name suffix, so each name must be unique and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Files, TextureLibraryBadFileTest,
                         ::testing::Values(BadFile{"Empty", ""}, BadFile{"Text", "not a picture at all"},
                                           BadFile{"Truncated", truncatedPng()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureLibraryTest, AFileOverThePixelCapIsRefused) {
  // 4 x 2 is 8 pixels against a cap of 4, while 2 x 2 is exactly 4.
  ASSERT_TRUE(writePng(folder.file("big.png"), 4, 2, std::vector<uint8_t>(4 * 2 * 3, 9)));
  ASSERT_TRUE(writePng(folder.file("small.png"), 2, 2, kQuad));
  TextureLibrary capped{{.folder = std::filesystem::path(folder.file("")), .maxPixels = 4}};
  EXPECT_NE(capped.find("small.png"), nullptr);  // exactly at the cap
  EXPECT_EQ(capped.find("big.png"), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("4 x 2"), std::string::npos) << log.lines[0];
}

TEST(TextureLibraryEngineTest, EachEngineHasItsOwnLibrary) {
  Engine a, b;
  TextureLibrary::of(a).put("shared?", Texture(1, 1));
  EXPECT_EQ(&TextureLibrary::of(a), a.system<TextureLibrary>());
  EXPECT_NE(TextureLibrary::of(a).find("shared?"), nullptr);
  // Catches the line that the expected miss in `b` writes, keeping it off stderr.
  test::LogLines log;
  EXPECT_EQ(TextureLibrary::of(b).find("shared?"), nullptr);
}

}  // namespace
}  // namespace engine
