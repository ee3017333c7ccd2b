#include "progress/keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/render/graphics_quality.h"

namespace {

// Two settings under one key would overwrite each other's saved value.
TEST(StoredKeysTest, EveryStoredKeyIsDistinct) {
  namespace keys = progress::keys;
  std::set<std::string> seen;
  for (const char* key : keys::kFixed) EXPECT_TRUE(seen.insert(key).second) << "\"" << key << "\" twice";
  EXPECT_TRUE(seen.insert(std::string(engine::kGraphicsQualityKey)).second);
  // The per-level records live under their own prefixes, clear of every fixed key.
  for (int level = 0; level <= 14; ++level) {
    EXPECT_TRUE(seen.insert(keys::bestTimeKey(level)).second) << level;
    EXPECT_TRUE(seen.insert(keys::starsKey(level)).second) << level;
  }
  // The school's records too, for more school levels than there are.
  for (int level = 1; level <= 30; ++level) {
    EXPECT_TRUE(seen.insert(keys::schoolBestTimeKey(level)).second) << level;
    EXPECT_TRUE(seen.insert(keys::schoolStarsKey(level)).second) << level;
  }
}

}  // namespace
