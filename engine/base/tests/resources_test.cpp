#include "engine/base/resources.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files.h"
#include "engine/base/tests/test_support.h"

namespace engine {
namespace {

// This test executable embeds tests/data/ (see CMakeLists.txt) twice: under the plain
// file names and under the prefix "prefixed/".
class EmbeddedResourceTest : public testing::TestWithParam<const char*> {};

TEST_P(EmbeddedResourceTest, HoldsTheFileByteForByte) {
  const std::string name = GetParam();
  const auto onDisk = Files::readText(test::sourceDir() / "engine/base/tests/data" / name);
  ASSERT_TRUE(onDisk.has_value()) << name;
  const auto embedded = Resources::text(name);
  ASSERT_TRUE(embedded.has_value()) << name;
  EXPECT_EQ(*embedded, *onDisk);
  EXPECT_EQ(Resources::text("prefixed/" + name), *onDisk);
}

INSTANTIATE_TEST_SUITE_P(Files, EmbeddedResourceTest,
                         testing::Values("quoted.txt", "bytes.bin", "empty.txt"));

TEST(ResourcesTest, UnknownNamesGiveNothing) {
  EXPECT_EQ(Resources::text("absent.txt"), std::nullopt);
  EXPECT_EQ(Resources::text("quoted"), std::nullopt);  // the extension is part of the name
  EXPECT_EQ(Resources::text("prefixed/"), std::nullopt);
}

TEST(ResourcesTest, AddKeepsItsOwnCopyAndReplaces) {
  std::string text = "first";
  Resources::add("runtime.txt", text);
  text = "changed";
  EXPECT_EQ(Resources::text("runtime.txt"), "first");
  Resources::add("runtime.txt", "second");
  EXPECT_EQ(Resources::text("runtime.txt"), "second");
}

}  // namespace
}  // namespace engine
