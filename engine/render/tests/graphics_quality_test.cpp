/*
 * Checks the three graphics levels from several sides: the settings each one gives, the level
 * picked from a renderer's name, and the choice kept in the preference store. The store tests
 * share a fixture that opens a database in a scratch folder, while the others need no setup. The
 * cloud density factor is state of the whole process, so its test has to put back the value it
 * found.
 */
#include "engine/render/graphics_quality.h"

#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "engine/render/tests/render_test_support.h"

namespace {

using engine::GraphicsQuality;

TEST(GraphicsQualityTest, EachLevelUpDrawsAtLeastAsMuch) {
  const auto low = engine::settingsFor(GraphicsQuality::Low);
  const auto medium = engine::settingsFor(GraphicsQuality::Medium);
  const auto high = engine::settingsFor(GraphicsQuality::High);
  EXPECT_EQ(low.samples, 0);
  EXPECT_EQ(medium.samples, 2);
  EXPECT_EQ(high.samples, 4);
  EXPECT_GT(high.shadowMapSize, 0) << "the sun casts shadows at high";
  // Equal sizes are allowed here, so lower levels may go without shadows; only high must have a
  // map.
  EXPECT_LE(low.shadowMapSize, medium.shadowMapSize);
  EXPECT_LE(medium.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(low.cloudDensity, medium.cloudDensity);
  EXPECT_EQ(high.cloudDensity, 1);
  EXPECT_EQ(low.drawDistanceScale, 1) << "low keeps the scene's own fog";
  EXPECT_LT(low.drawDistanceScale, medium.drawDistanceScale);
  EXPECT_LT(medium.drawDistanceScale, high.drawDistanceScale);
}

TEST(GraphicsQualityTest, SoftwareRenderersAreKnownAndDefaultToLow) {
  struct Case {
    const char* name;
    bool software;
  };
  // The Radeon name also mentions LLVM, so matching that word alone would take real hardware for
  // software. An empty name counts as hardware and gets high.
  for (const Case c :
       {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
        Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false}, Case{"", false}}) {
    EXPECT_EQ(engine::isSoftwareRenderer(c.name), c.software) << c.name;
    EXPECT_EQ(engine::defaultQualityFor(c.name), c.software ? GraphicsQuality::Low : GraphicsQuality::High)
        << c.name;
  }
}

// The folder is a member, so it exists before SetUp and goes away after TearDown, by which time
// the store is closed.
class StoredQualityTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine::PreferenceStore::open(folder.file("prefs.sqlite"))); }
  void TearDown() override { engine::PreferenceStore::close(); }
  engine::test::ScratchFolder folder;
};

TEST_F(StoredQualityTest, AStoredLevelIsReadBackAndAnythingElseGivesTheFallback) {
  EXPECT_EQ(engine::storedQuality(GraphicsQuality::Medium), GraphicsQuality::Medium) << "nothing stored";
  engine::storeQuality(GraphicsQuality::High);
  // The level is saved as its number, so renumbering the enum would change what existing
  // preferences mean.
  EXPECT_EQ(engine::PreferenceStore::getInt(engine::kGraphicsQualityKey), 2);
  EXPECT_EQ(engine::storedQuality(GraphicsQuality::Low), GraphicsQuality::High);
  engine::storeQuality(GraphicsQuality::Low);
  // The fallback is high, so low can only have come from the store.
  EXPECT_EQ(engine::storedQuality(GraphicsQuality::High), GraphicsQuality::Low) << "0 is a level, not absent";

  engine::test::LogLines log;
  // The valid numbers are 0 to 2; these are the nearest ones outside on either side.
  for (const int bad : {3, -1}) {
    engine::PreferenceStore::setInt(engine::kGraphicsQualityKey, bad);
    EXPECT_EQ(engine::storedQuality(GraphicsQuality::Medium), GraphicsQuality::Medium) << bad;
  }
  engine::PreferenceStore::setString(engine::kGraphicsQualityKey, "high");
  EXPECT_EQ(engine::storedQuality(GraphicsQuality::Medium), GraphicsQuality::Medium) << "a string";
}

TEST(GraphicsQualityTest, NamesAndTheNextLevelGoRoundTheThree) {
  EXPECT_STREQ(engine::qualityName(GraphicsQuality::Low), "LOW");
  EXPECT_STREQ(engine::qualityName(GraphicsQuality::Medium), "MEDIUM");
  EXPECT_STREQ(engine::qualityName(GraphicsQuality::High), "HIGH");
  EXPECT_EQ(engine::nextQuality(GraphicsQuality::Low), GraphicsQuality::Medium);
  EXPECT_EQ(engine::nextQuality(GraphicsQuality::Medium), GraphicsQuality::High);
  EXPECT_EQ(engine::nextQuality(GraphicsQuality::High), GraphicsQuality::Low);
}

TEST(GraphicsQualityTest, CloudDensityFactorIsOneUntilARendererSetsItAndStaysInRange) {
  EXPECT_EQ(engine::cloudDensityFactor(), 1) << "headless: the full field";
  engine::setCloudDensityFactor(0.5f);
  EXPECT_EQ(engine::cloudDensityFactor(), 0.5f);
  engine::setCloudDensityFactor(7);
  EXPECT_EQ(engine::cloudDensityFactor(), 1);
  engine::setCloudDensityFactor(-1);
  EXPECT_EQ(engine::cloudDensityFactor(), 0);
  // The factor outlives this test; left at 0 it would thin out the clouds for whatever runs next
  // in the process.
  engine::setCloudDensityFactor(1);
}

}  // namespace
