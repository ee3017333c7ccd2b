/*
 * Drives the SDK's static functions by class and operation name, as a scenario does, and checks
 * the results in the log, the preference store and the argument kinds the registry reports.
 */
#include "adsdk/adsdk_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/core/reflection.h"
#include "engine/prefs/prefs.h"

namespace adsdk {
namespace {

class AdsdkOperationsTest : public test::AdStateTest {
 protected:
  void SetUp() override {
    // Opens the scratch preference store in which the rating and StartAppID end up.
    test::AdStateTest::SetUp();
    registerAdsdkOperations();
  }

  static void call(const char* cls, const char* op, const engine::OperationArg& arg = {}) {
    const engine::Operation* operation = engine::Reflection::find(cls, op);
    // A failed ASSERT leaves call() but not the test, which goes on with its next line.
    ASSERT_NE(operation, nullptr) << cls << "." << op;
    EXPECT_TRUE(operation->isStatic);
    operation->call(nullptr, arg);
  }
};

TEST_F(AdsdkOperationsTest, ScenarioCallsReachTheStatics) {
  UtilsLumoSdk::isDebugOn = true;
  call("UtilsLumoSdk", "Log", std::string("from a scenario"));
  call("UtilsLumoSdk", "setRating");
  AdIDs::StartAppID = "sa-1";
  call("PelmoraAds", "InitializeAllAdNetworks");
  call("PelmoraAds", "VideoAdRewardedEvent", 3);
  // callbackObj is null after the fixture's reset, so the reward event ends in the second line.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"from a scenario", "CallbackObj is Null..User will not be rewarded."}));
  EXPECT_EQ(engine::PreferenceStore::getInt("LUMOAppRatedOrNot"), 1);
  EXPECT_EQ(engine::PreferenceStore::getString("StartAppID"), "sa-1");
  EXPECT_EQ(engine::Reflection::find("UtilsLumoSdk", "Log")->arg, engine::ArgKind::Text);
  EXPECT_EQ(engine::Reflection::find("PelmoraAds", "VideoAdRewardedEvent")->arg, engine::ArgKind::Int);
}

}  // namespace
}  // namespace adsdk
