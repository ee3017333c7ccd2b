#include "adsdk/sdk_utils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "adsdk/tests/ad_state_test_support.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

class UtilsLumoSdkTest : public test::AdStateTest {};

TEST_F(UtilsLumoSdkTest, LogIsSilentUnlessDebugIsOn) {
  UtilsLumoSdk::Log("hidden line");
  EXPECT_TRUE(log.lines.empty());
  UtilsLumoSdk::isDebugOn = true;
  UtilsLumoSdk::Log("line one\nline two");
  EXPECT_EQ(log.lines, std::vector<std::string>{"line one\nline two"});
}

TEST_F(UtilsLumoSdkTest, InternetConnectedFollowsReachability) {
  engine::Network::setOverride(true);
  EXPECT_TRUE(UtilsLumoSdk::isInternetConnected());
  engine::Network::setOverride(false);
  EXPECT_FALSE(UtilsLumoSdk::isInternetConnected());
}

struct BooleanCase {
  const char* name;
  std::optional<PreferenceStore::Value> stored;  // nothing: key absent
  bool value;
};

class GetBooleanValueTest : public test::AdStateTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(GetBooleanValueTest, TrueOnlyForTheIntegerOne) {
  if (const auto& stored = GetParam().stored) {
    if (std::holds_alternative<int32_t>(*stored))
      PreferenceStore::setInt("flag", std::get<int32_t>(*stored));
    else
      PreferenceStore::setString("flag", std::get<std::string>(*stored));
  }
  EXPECT_EQ(UtilsLumoSdk::getBooleanValue("flag"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Stored, GetBooleanValueTest,
                         ::testing::Values(BooleanCase{"Absent", std::nullopt, false},
                                           BooleanCase{"One", int32_t{1}, true},
                                           BooleanCase{"Zero", int32_t{0}, false},
                                           BooleanCase{"Two", int32_t{2}, false},
                                           BooleanCase{"MinusOne", int32_t{-1}, false},
                                           BooleanCase{"TextOne", std::string("1"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UtilsLumoSdkTest, WrappersUseTheGivenKeys) {
  UtilsLumoSdk::setBooleanValue("b", true);
  EXPECT_EQ(PreferenceStore::getInt("b"), 1);
  UtilsLumoSdk::setBooleanValue("b", false);
  EXPECT_EQ(PreferenceStore::getInt("b"), 0);
  EXPECT_FALSE(PreferenceStore::hasKey("b_missing"));
  EXPECT_EQ(UtilsLumoSdk::getIntValue("i"), 0);
  EXPECT_EQ(UtilsLumoSdk::getStringValue("s"), "");
  UtilsLumoSdk::setIntValue("i", -7);
  UtilsLumoSdk::setStringValue("s", "text");
  UtilsLumoSdk::setAdID("BannerAd", "unit-9");
  EXPECT_EQ(PreferenceStore::getInt("i"), -7);
  EXPECT_EQ(PreferenceStore::getString("s"), "text");
  EXPECT_EQ(PreferenceStore::getString("BannerAd"), "unit-9");
  EXPECT_EQ(UtilsLumoSdk::getAdID("BannerAd"), "unit-9");
}

TEST_F(UtilsLumoSdkTest, RatingFlagLivesUnderItsKey) {
  EXPECT_FALSE(UtilsLumoSdk::isRated());
  PreferenceStore::setInt("LUMOAppRatedOrNot", 2);
  EXPECT_FALSE(UtilsLumoSdk::isRated());
  UtilsLumoSdk::setRating();
  EXPECT_EQ(PreferenceStore::getInt("LUMOAppRatedOrNot"), 1);
  EXPECT_TRUE(UtilsLumoSdk::isRated());
}

}  // namespace
}  // namespace adsdk
