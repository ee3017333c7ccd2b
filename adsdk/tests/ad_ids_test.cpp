/*
 * Checks what the ad fields hold before anything has written them, how a setting is read once and
 * then held, and which flag texts count as on. The first two tests depend on process-wide statics,
 * so they run in a child process that reports back through its exit code. The two FixedSetting
 * tests stay in the parent process and each use a setting name of their own, so neither sees what
 * the other stored.
 */
#include "adsdk/ad_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "adsdk/pelmora_ads.h"
#include "adsdk/string_cipher.h"
#include "engine/base/publisher_settings.h"
#include "engine/base/tests/test_support.h"

namespace adsdk {
namespace {

// Start values are those of a process that has not touched the SDK yet, so the
// checks run in a child that re-executes this test binary from the start
// ("threadsafe" death tests do), away from what earlier tests stored.
void inFreshProcess(void (*check)()) {
  // Google Test puts its flags back after each test, so the style is set here on every call and
  // not once for the binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed EXPECT in the child is not counted in the parent. The child therefore turns it into
  // exit code 1, which then fails the match with code 0.
  EXPECT_EXIT(
      {
        check();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AdIDsTest, StartValuesAreAbsentTextsAndEmptyUnitIds) {
  inFreshProcess([] {
    for (const std::optional<std::string>* field :
         {&AdIDs::AdmobBannerID, &AdIDs::AdmobInterID, &AdIDs::LeadboltAppTrackerID,
          &AdIDs::HeyZapPublisherKey, &AdIDs::FlurryID, &AdIDs::GoogleAnalyticsID, &AdIDs::AppName,
          &AdIDs::AppBundleID, &AdIDs::UnityAdID, &AdIDs::StartAppID, &AdIDs::ShowNewVersionDialog,
          &AdIDs::ShowMiniAdIconOnGameStart, &AdIDs::LoadingWaitTimeOnGameStart,
          &AdIDs::ForceDownloadNewGameOnCancelButtonClick, &AdIDs::EnableDelayForbuttonsOnDialogs,
          &AdIDs::EnableDelayForLevelSelectionLoadingPanel, &AdIDs::ShowBigBannerOnGameStart,
          &AdIDs::ShowBigBannerOnMainMenu, &AdIDs::AdMobAppID})
      EXPECT_EQ(*field, std::nullopt);
    for (const std::string* unit :
         {&AdIDs::_bannerAdUnitId, &AdIDs::_BigBannerAdUnitId, &AdIDs::_interstitialOnSelectionId,
          &AdIDs::_interstitialOnGpEndId, &AdIDs::_interstitialOnExit, &AdIDs::_VideoOnRewardId,
          &AdIDs::_NativeAdID})
      EXPECT_EQ(*unit, "");
    // The manager's document fields start the same way.
    EXPECT_FALSE(PelmoraAds::xmlObj.has_value());
    EXPECT_TRUE(PelmoraAds::isBackFilledEnabled);
    EXPECT_EQ(PelmoraAds::CrossPromoPackages, std::nullopt);
    EXPECT_EQ(PelmoraAds::PackageA, "");
    EXPECT_EQ(PelmoraAds::xmlURL, "");
    EXPECT_EQ(PelmoraAds::getaddsurlpackage(), std::nullopt);
    EXPECT_EQ(PelmoraAds::getaddsurlpackage5(), std::nullopt);
    EXPECT_EQ(PelmoraAds::callbackObj, nullptr);
  });
}

TEST(AdIDsTest, CipherPasswordsIsThePassphraseSettingAsFirstRead) {
  inFreshProcess([] {
    // The setting has to be in place before the first read, because that read fixes the value for
    // the rest of the process.
    engine::PublisherSettings::set("cipher_passphrase", "Qw5macCauv9ycdZx");
    EXPECT_EQ(AdIDs::Cipher_Passwords.value(), "Qw5macCauv9ycdZx");
    engine::PublisherSettings::set("cipher_passphrase", "changed-later-00");
    EXPECT_EQ(std::string_view(AdIDs::Cipher_Passwords), "Qw5macCauv9ycdZx");
    // The cipher takes it as it stands.
    EXPECT_EQ(StringCipher::Decrypt(StringCipher::Encrypt("<s/>", AdIDs::Cipher_Passwords),
                                    AdIDs::Cipher_Passwords),
              "<s/>");
  });
}

TEST(FixedSettingTest, MissingSettingIsEmptyAndLoggedWithoutValue) {
  engine::test::LogCapture log;
  const FixedSetting setting{"fixed_setting_test_missing"};
  EXPECT_EQ(setting.value(), "");
  // Set afterwards: the value stays what the first read found.
  engine::PublisherSettings::set("fixed_setting_test_missing", "late-secret");
  // A second read finds the same empty text and must not log again, which the count of one line
  // below confirms.
  EXPECT_EQ(setting.value(), "");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("\"fixed_setting_test_missing\""), std::string::npos) << log.lines[0];
  EXPECT_EQ(log.lines[0].find("late-secret"), std::string::npos);
}

TEST(FixedSettingTest, PresentSettingIsReadOnceSilently) {
  engine::test::LogCapture log;
  engine::PublisherSettings::set("fixed_setting_test_present", "s3cr3t-passphrase");
  const FixedSetting setting{"fixed_setting_test_present"};
  EXPECT_EQ(setting.value(), "s3cr3t-passphrase");
  engine::PublisherSettings::set("fixed_setting_test_present", "other");
  // The conversion to a string reference must give the held value too, not "other".
  EXPECT_EQ(static_cast<const std::string&>(setting), "s3cr3t-passphrase");
  EXPECT_TRUE(log.lines.empty());
}

struct FlagCase {
  std::optional<std::string> text;
  bool on;
};

class IsOnTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(IsOnTest, OnlyTheExactTextOneIsOn) { EXPECT_EQ(isOn(GetParam().text), GetParam().on); }

// " 1", "1 " and "11" rule out trimming and prefix matching; the absent text stands for a flag
// that no document has set.
INSTANTIATE_TEST_SUITE_P(Flags, IsOnTest,
                         ::testing::Values(FlagCase{"1", true}, FlagCase{std::nullopt, false},
                                           FlagCase{"", false}, FlagCase{"0", false}, FlagCase{" 1", false},
                                           FlagCase{"1 ", false}, FlagCase{"11", false},
                                           FlagCase{"true", false}));

}  // namespace
}  // namespace adsdk
