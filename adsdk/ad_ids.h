// AdIDs: the process-wide holder of every value the ad configuration document
// delivers (ad-network identifiers, the ad unit identifiers the placement facade
// copies, the text flags of the start-up screens), and the passphrase of the
// start-up document's cipher.
//
// Used only through its statics; nothing resets them. A configured text that no
// document has supplied yet is absent (nullopt), which is not the same as the
// empty text: a flag is on only when it holds exactly "1", and an absent flag
// is neither on nor off for the readers that tell the two apart. The seven ad
// unit identifiers start as empty texts instead. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace adsdk {

// A publisher setting read from engine::PublisherSettings the first time it is used and
// fixed from then on, so the value holds whatever the settings file, the
// environment and the command line made of it at start-up. A missing setting
// reads as the empty text (one log line names the key; the value is never logged).
class FixedSetting {
 public:
  explicit constexpr FixedSetting(std::string_view key) : key_(key) {}

  const std::string& value() const;
  operator const std::string&() const { return value(); }
  operator std::string_view() const { return value(); }

  std::string_view key() const { return key_; }

 private:
  std::string_view key_;
  mutable std::optional<std::string> value_;
};

// The settings key of the start-up document's passphrase.
inline constexpr std::string_view kCipherPassphraseSetting = "cipher_passphrase";

class AdIDs {
 public:
  AdIDs() = delete;

  static inline std::optional<std::string> AdmobBannerID;
  static inline std::optional<std::string> AdmobInterID;
  static inline std::optional<std::string> LeadboltAppTrackerID;
  static inline std::optional<std::string> HeyZapPublisherKey;
  static inline std::optional<std::string> FlurryID;  // analytics key of the start-up panel
  static inline std::optional<std::string> GoogleAnalyticsID;
  static inline std::optional<std::string> AppName;  // the product's title, set with the SDK's configuration
  static inline std::optional<std::string> AppBundleID;  // the bundle version text, set likewise
  static inline std::optional<std::string> UnityAdID;
  static inline std::optional<std::string> StartAppID;  // also kept in the preference "StartAppID"

  // Passphrase of the start-up document (16 ASCII characters); it must be the one
  // the installed document was enciphered with. A secret: never logged.
  static inline const FixedSetting Cipher_Passwords{kCipherPassphraseSetting};

  static inline std::optional<std::string> ShowNewVersionDialog;
  static inline std::optional<std::string> ShowMiniAdIconOnGameStart;
  static inline std::optional<std::string> LoadingWaitTimeOnGameStart;  // decimal seconds
  static inline std::optional<std::string> ForceDownloadNewGameOnCancelButtonClick;
  static inline std::optional<std::string> EnableDelayForbuttonsOnDialogs;
  static inline std::optional<std::string> EnableDelayForLevelSelectionLoadingPanel;
  static inline std::optional<std::string> ShowBigBannerOnGameStart;
  static inline std::optional<std::string> ShowBigBannerOnMainMenu;
  static inline std::optional<std::string> AdMobAppID;

  // Ad unit identifiers; empty until a document supplies them.
  static inline std::string _bannerAdUnitId;
  static inline std::string _BigBannerAdUnitId;
  static inline std::string _interstitialOnSelectionId;  // non-empty: a configuration has been applied
  static inline std::string _interstitialOnGpEndId;
  static inline std::string _interstitialOnExit;
  static inline std::string _VideoOnRewardId;
  static inline std::string _NativeAdID;
};

// True only for a present text that is exactly "1".
inline bool isOn(const std::optional<std::string>& flag) { return flag.has_value() && *flag == "1"; }

}  // namespace adsdk
