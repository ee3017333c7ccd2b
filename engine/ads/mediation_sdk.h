// The ad mediation SDK, our own: the game's ad placements call it as they
// would a vendor's, and it serves house ads.
//
// How it behaves:
//   - Ad units are known only after the plugins of their format are loaded
//     (loadBannerPluginsForAdUnits and its two siblings). A call that names a
//     unit its format does not know, or an empty unit, logs one warning line
//     and does nothing else.
//   - initializeSdk needs a configuration naming a non-empty ad unit. The
//     initialised event comes at the start of the next frame, on the main
//     thread, never inside the call; isSdkInitialized turns true then.
//   - Every ad, whatever its format, finishes loading `loadDelay` real seconds
//     after it was requested. A banner then shows at its position and size
//     unless it was hidden meanwhile.
//   - Interstitials and rewarded videos show as a full-screen overlay with a
//     close button, one at a time. Runs that close overlays by themselves
//     (headless runs, unless told otherwise) close them `overlayTime` real
//     seconds after they came up; otherwise the renderer calls closeOverlay()
//     when the close button is clicked. A rewarded video pays its reward when
//     it is closed after having been up for `overlayTime` (watched to the end);
//     closed earlier it pays nothing.
//   - Events (loaded, failed, shown, rewarded, closed, initialised) reach the
//     listeners at the start of a frame, never inside the call that caused
//     them, so a handler may call the SDK freely.
//   - Every call made by game code is recorded in the journal first, whatever
//     happens next. Inspection (banners(), overlay(), adState()) and the
//     renderer's closeOverlay() are not game calls and are not recorded.
//
// It is an engine System, one per engine, so its state lives as long as the
// engine, across scene loads. Real time throughout: a paused game (time
// scale near 0) still gets its ads loaded and its overlays closed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/ad_journal.h"
#include "engine/ads/ad_types.h"
#include "engine/ads/house_ads.h"
#include "engine/core/engine.h"

namespace engine::ads {

// What the SDK's manager hands to initializeSdk.
struct SdkConfiguration {
  std::string adUnitId;  // any of the app's units; initialisation fails when empty
};

// Per-network extras of a rewarded-video request; house ads ignore them.
using MediationSettings = std::map<std::string, std::string>;

// The latitude and longitude that mean "location unknown".
inline constexpr double kUnknownLocation = 99999.0;

// Event hooks; set the ones wanted and leave the rest empty.
struct AdListener {
  std::function<void(const std::string& adUnitId)> sdkInitialized;
  std::function<void(const std::string& adUnitId, AdSize size)> bannerLoaded;
  std::function<void(const std::string& adUnitId)> interstitialLoaded;
  std::function<void(const std::string& adUnitId, const std::string& error)> interstitialFailed;
  std::function<void(const std::string& adUnitId)> interstitialShown;
  std::function<void(const std::string& adUnitId)> interstitialClosed;
  std::function<void(const std::string& adUnitId)> rewardedVideoLoaded;
  std::function<void(const std::string& adUnitId, const std::string& error)> rewardedVideoFailed;
  std::function<void(const std::string& adUnitId)> rewardedVideoShown;
  std::function<void(const std::string& adUnitId, const AdReward& reward)> rewardedVideoRewarded;
  std::function<void(const std::string& adUnitId)> rewardedVideoClosed;
};

enum class BannerState {
  None,     // no banner for the unit (never requested, or destroyed)
  Loading,  // requested, not yet loaded
  Shown,    // loaded and visible
  Hidden,   // loaded and hidden
};

struct Banner {
  std::string adUnitId;
  AdPosition position = AdPosition::TopLeft;
  AdSize size = kStandardBanner;
  Rect frame;  // where it sits on the reference canvas
  bool loaded = false;
  bool visible = true;  // as last asked; hiding a loading banner keeps it hidden once loaded
  double loadsAt = 0;   // real time at which it loads (or loaded)
  Creative creative;    // chosen when it loads

  BannerState state() const;
};

// Interstitials and rewarded videos, per unit.
enum class FullScreenAdState {
  None,     // nothing requested, or the loaded ad has been shown
  Loading,  // requested, not yet loaded
  Ready,    // loaded, can be shown
};

// The full-screen ad on screen, for the renderer to draw and hit-test.
struct AdOverlay {
  AdFormat format = AdFormat::Interstitial;  // Interstitial or RewardedVideo
  std::string adUnitId;
  Creative creative;
  double shownAt = 0;    // real time it came up
  double watchedAt = 0;  // real time from which closing pays the reward (rewarded videos)
  Rect frame{0, 0, kReferenceWidth, kReferenceHeight};
  Rect closeButton{kReferenceWidth - 80, 16, 64, 64};
};

struct MediationOptions {
  double loadDelay = 0.5;    // real seconds from a request to a loaded ad
  double overlayTime = 1.0;  // real seconds an overlay stays up when it closes by itself;
                             // also the length of a rewarded video
  std::optional<bool> overlaysCloseByThemselves;        // unset: in headless runs only
  std::optional<std::filesystem::path> creativeFolder;  // unset: <asset folder>/ads
  AdReward reward;                                      // what a watched rewarded video pays
};

class MediationSdk : public System {
 public:
  explicit MediationSdk(Engine& engine, MediationOptions options = {});

  // The engine's SDK (one of its standard systems), given `options` in place
  // of the ones it has. Call it before the first ad call: the house ads start
  // over from the first creative.
  static MediationSdk& install(Engine& engine, MediationOptions options = {});
  // The current engine's SDK.
  static MediationSdk& current();

  // --- Calls made by game code; each one is journaled. ---

  void initializeSdk(const SdkConfiguration& configuration);
  bool isSdkInitialized();

  void loadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
  void loadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds);
  void loadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds);

  // One banner per unit; requesting again replaces it (and loads anew).
  void requestBanner(const std::string& adUnitId, AdPosition position, AdSize maxSize = kStandardBanner);
  void showBanner(const std::string& adUnitId, bool visible);  // no effect without a banner
  void destroyBanner(const std::string& adUnitId);

  // A request while one is loading or ready for the unit changes nothing.
  void requestInterstitial(const std::string& adUnitId, const std::string& keywords = "",
                           const std::string& userDataKeywords = "");
  bool isInterstitialReady(const std::string& adUnitId);
  // Without a ready ad, or while another overlay is up: the failed event, one log line.
  void showInterstitial(const std::string& adUnitId);

  void requestRewardedVideo(const std::string& adUnitId, const MediationSettings& mediationSettings = {},
                            const std::string& keywords = "", const std::string& userDataKeywords = "",
                            double latitude = kUnknownLocation, double longitude = kUnknownLocation,
                            const std::string& customerId = "");
  bool isRewardedVideoReady(const std::string& adUnitId);
  void showRewardedVideo(const std::string& adUnitId, const std::string& customData = "");

  // Install attribution for ad networks; there are none behind house ads, so
  // only the journal sees it.
  void reportApplicationOpen(const std::string& storeAppId = "");

  // Listeners stay until removed; one whose owner dies must be removed first.
  int addListener(AdListener listener);
  void removeListener(int handle);

  // --- Inspection and the renderer; not journaled. ---

  const AdJournal& journal() const { return journal_; }
  AdJournal& journal() { return journal_; }
  int addJournalListener(AdJournal::Listener listener) { return journal_.addListener(std::move(listener)); }
  void removeJournalListener(int handle) { journal_.removeListener(handle); }

  bool knowsAdUnit(AdFormat format, const std::string& adUnitId) const;
  BannerState bannerState(const std::string& adUnitId) const;
  const Banner* banner(const std::string& adUnitId) const;         // null without one
  const std::vector<Banner>& banners() const { return banners_; }  // oldest request first
  FullScreenAdState adState(AdFormat format, const std::string& adUnitId) const;
  const std::optional<AdOverlay>& overlay() const { return overlay_; }
  bool overlaysCloseByThemselves() const;

  // The overlay's close button was clicked: the overlay goes at once, its
  // events follow at the next frame start. No effect without an overlay.
  void closeOverlay();

  const MediationOptions& options() const { return options_; }
  const std::filesystem::path& creativeFolder() const { return houseAds_.folder(); }

  void frameStart() override;

 private:
  struct FullScreenAd {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    bool loading = false;
    bool ready = false;
    double loadsAt = 0;
    Creative creative;
  };
  enum class InitState { NotStarted, Pending, Done };
  using Event = std::function<void(const AdListener&)>;

  void record(std::string op, std::vector<std::string> args);
  // False, with the one warning line, when `adUnitId` is empty or unknown to `format`.
  bool checkUnit(AdFormat format, const std::string& adUnitId, const char* op) const;
  void loadPlugins(AdFormat format, const std::vector<std::string>& adUnitIds, const char* op);
  void requestFullScreen(AdFormat format, const std::string& adUnitId);
  bool isReady(AdFormat format, const std::string& adUnitId, const char* op);
  void showFullScreen(AdFormat format, const std::string& adUnitId, const char* op);
  FullScreenAd* findFullScreen(AdFormat format, const std::string& adUnitId);
  const FullScreenAd* findFullScreen(AdFormat format, const std::string& adUnitId) const;
  void finishOverlay();
  double now() const;

  template <class... Hook, class... Args>
  void emit(std::function<void(Hook...)> AdListener::*hook, Args... args) {
    queued_.push_back([hook, args...](const AdListener& listener) {
      if (listener.*hook) (listener.*hook)(args...);
    });
  }
  void deliver();

  Engine& engine_;
  MediationOptions options_;
  HouseAds houseAds_;
  AdJournal journal_;

  InitState init_ = InitState::NotStarted;
  long long initFrame_ = 0;  // frame of the initializeSdk call
  std::string initAdUnitId_;

  std::set<std::string> bannerUnits_, interstitialUnits_, rewardedUnits_;
  std::vector<Banner> banners_;
  std::vector<FullScreenAd> fullScreenAds_;
  std::optional<AdOverlay> overlay_;

  std::map<int, AdListener> listeners_;
  int nextListener_ = 1;
  std::vector<Event> queued_;
};

}  // namespace engine::ads
