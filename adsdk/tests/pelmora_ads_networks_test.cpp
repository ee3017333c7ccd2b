// Identifier unscrambling, the network start and the rewarded-video hook.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "adsdk/ad_ids.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/sdk_utils.h"
#include "adsdk/tests/ad_state_test_support.h"
#include "engine/prefs/prefs.h"
#include "engine/web/network.h"

namespace adsdk {
namespace {

using engine::PreferenceStore;

constexpr const char* kUndecodable = "Unable to Decrypt ID. Please verify the Encrypted IDs.";

struct DecodeCase {
  const char* name;
  std::string scrambled;
  std::string plain;
};

class DecryptIdTest : public test::AdStateTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecryptIdTest, UnscramblesAndIsItsOwnInverse) {
  UtilsLumoSdk::isDebugOn = true;
  EXPECT_EQ(PelmoraAds::decryptID(GetParam().scrambled), GetParam().plain);
  // Each swap undoes itself, so a second pass gives the first text back: "abcde" becomes "acbed",
  // which becomes "abcde" again. Scrambling and unscrambling are therefore the same call.
  EXPECT_EQ(PelmoraAds::decryptID(GetParam().plain), GetParam().scrambled);
  // Logging is on, so an empty log means that no message was raised for a text that is long
  // enough.
  EXPECT_TRUE(log.lines.empty());
}

// Units are UTF-16 code units: "é" is one unit, "😀" two.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecryptIdTest,
    ::testing::Values(DecodeCase{"FiveUnits", "abcde", "acbed"},
                      DecodeCase{"SixUnitsKeepTheLast", "abcdef", "acbedf"},
                      DecodeCase{"Seven", "1234567", "1325476"}, DecodeCase{"Eight", "12345678", "13254768"},
                      DecodeCase{"SpacesKept", " a b ", "  a b"},
                      DecodeCase{"TwoByteCharactersAreOneUnit", "a\u00e9\u00ee\u00f8\u00fc",
                                 "a\u00ee\u00e9\u00fc\u00f8"},
                      // A character outside the BMP is two units, which the swaps reverse or
                      // split; each half then stands on its own, and a second pass restores it.
                      DecodeCase{"ReversedPair", "a\U0001F600bc",
                                 "a\xED\xB8\x80\xED\xA0\xBD"
                                 "cb"},
                      DecodeCase{"SplitPair", "ab\U0001F600cd",
                                 std::string("a") + "\xED\xA0\xBD"
                                                    "b"
                                                    "c"
                                                    "\xED\xB8\x80"
                                                    "d"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShortCase {
  const char* name;
  std::string text;
};

class DecryptIdShortTest : public test::AdStateTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(DecryptIdShortTest, FewerThanFiveUnitsGiveEmptyTextAndTheMessage) {
  UtilsLumoSdk::isDebugOn = true;
  EXPECT_EQ(PelmoraAds::decryptID(GetParam().text), "");
  // The whole log is compared, so the message must come exactly once.
  EXPECT_EQ(log.lines, std::vector<std::string>{kUndecodable});
}

// The limit counts UTF-16 units, not bytes: ThreeUnitsWithAPair takes five bytes in UTF-8, but its
// a and surrogate pair make only three units, and it is refused.
INSTANTIATE_TEST_SUITE_P(Texts, DecryptIdShortTest,
                         ::testing::Values(ShortCase{"Empty", ""}, ShortCase{"Four", "abcd"},
                                           // Five bytes, but only four units.
                                           ShortCase{"FourUnitsInMoreBytes", "ab\u00e9\u00e8"},
                                           ShortCase{"ThreeUnitsWithAPair", "a\U0001F600"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterised fixture runs once with no parameter, so GetParam must not be
// called here.
TEST_F(DecryptIdTest, ShortTextIsSilentWithDebugLoggingOff) {
  EXPECT_EQ(PelmoraAds::decryptID("abc"), "");
  EXPECT_TRUE(log.lines.empty());
}

class InitializeAllAdNetworksTest : public test::AdStateTest, public ::testing::WithParamInterface<bool> {};

// The network start is a preference write, whatever the connection: the connection
// decides earlier, when the SDK is configured, whether a document comes at all.
TEST_P(InitializeAllAdNetworksTest, StoresTheStartAppIdentifierOnlineOrOffline) {
  // Forces the connection state for this case; the same results are expected for both.
  engine::Network::setOverride(GetParam());
  AdIDs::StartAppID = "start-app-42";
  PelmoraAds::InitializeAllAdNetworks();
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "start-app-42");

  // The second start finds "start-app-42" already stored. An absent identifier must overwrite it
  // with the empty text, not leave the old one in place.
  AdIDs::StartAppID.reset();
  PelmoraAds::InitializeAllAdNetworks();
  EXPECT_TRUE(PreferenceStore::hasKey("StartAppID"));
  EXPECT_EQ(PreferenceStore::getString("StartAppID"), "");
  EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Connection, InitializeAllAdNetworksTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Online" : "Offline"); });

class RecordingCallback : public IuserInIcentivizedCallback {
 public:
  // Keeps a reference to the test's log lines, not a copy, so the list must outlive the callback.
  explicit RecordingCallback(const std::vector<std::string>& log) : log_(log) {}
  void incentivizeUsers() override {
    ++rewards;
    // The number of lines at this moment tells whether the reward came before or after the event's
    // own log line.
    logLinesAtReward = log_.size();
  }
  int rewards = 0;
  size_t logLinesAtReward = 0;

 private:
  const std::vector<std::string>& log_;
};

class VideoAdRewardedEventTest : public test::AdStateTest {};

TEST_F(VideoAdRewardedEventTest, WithoutACallbackOnlyLogs) {
  UtilsLumoSdk::isDebugOn = true;
  PelmoraAds::VideoAdRewardedEvent(5);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CallbackObj is Null..User will not be rewarded."});
}

TEST_F(VideoAdRewardedEventTest, RewardsThroughTheCallbackThenLogs) {
  UtilsLumoSdk::isDebugOn = true;
  RecordingCallback callback(log.lines);
  // callbackObj holds a plain pointer to this local object, which has to live until the event
  // below has returned.
  PelmoraAds::callbackObj = &callback;
  // An argument of 0 still earns the reward, while 5 in the test above earned none: what counts is
  // whether a callback is set.
  PelmoraAds::VideoAdRewardedEvent(0);
  EXPECT_EQ(callback.rewards, 1);
  // Zero lines when the callback ran puts the reward first; logging before it would give 1.
  EXPECT_EQ(callback.logLinesAtReward, 0u);
  EXPECT_EQ(log.lines, std::vector<std::string>{"The Video was successfully shown. User shall be rewarded."});
}

}  // namespace
}  // namespace adsdk
