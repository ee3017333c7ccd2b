/*
 * Serves house ads behind the calls of an ad mediation SDK. A game call is journaled first, then
 * checks its unit where it acts on one, and then changes the banners, the full-screen ads or the
 * one overlay. Time does the rest: frameStart compares the engine's real time with the times
 * stored at request, marks ads as loaded and closes overlays that are due. Events are not raised
 * on the spot but queued by emit, and deliver hands them to the listeners as the last step of
 * frameStart. Plugins must therefore be loaded before a request, and frames must run before an ad
 * becomes ready.
 */
#include "engine/ads/mediation_sdk.h"

#include <algorithm>
#include <charconv>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace engine::ads {
namespace {

// Frame times are sums of 1/60 and the like; a deadline reached up to rounding counts.
constexpr double kTimeSlack = 1e-9;

// Gives the shortest text that reads back as the same double, so 99999.0 becomes "99999". to_chars
// writes no terminating zero, so the string is cut at result.ptr.
std::string numberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Joins the settings in key order, since the map is sorted: {b: 2, a: 1} gives "a=1;b=2". No
// settings give an empty text. Testing the text for emptiness is enough to place the separators,
// because even an empty key and value add "=".
std::string settingsText(const MediationSettings& settings) {
  std::string text;
  for (const auto& [key, value] : settings) {
    if (!text.empty()) text += ';';
    text += key + "=" + value;
  }
  return text;
}

std::string_view pluginName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::RewardedVideo:
      return "rewarded-video";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "ad";
}

// Lists the hooks that are set, in the order AdListener declares them, for the journal entry of
// addListener. A hook added to AdListener needs a line here too, or the journal will not show it.
std::vector<std::string> hookNames(const AdListener& l) {
  std::vector<std::string> names;
  const auto add = [&names](bool set, const char* name) {
    if (set) names.emplace_back(name);
  };
  add(static_cast<bool>(l.sdkInitialized), "sdkInitialized");
  add(static_cast<bool>(l.bannerLoaded), "bannerLoaded");
  add(static_cast<bool>(l.interstitialLoaded), "interstitialLoaded");
  add(static_cast<bool>(l.interstitialFailed), "interstitialFailed");
  add(static_cast<bool>(l.interstitialShown), "interstitialShown");
  add(static_cast<bool>(l.interstitialClosed), "interstitialClosed");
  add(static_cast<bool>(l.rewardedVideoLoaded), "rewardedVideoLoaded");
  add(static_cast<bool>(l.rewardedVideoFailed), "rewardedVideoFailed");
  add(static_cast<bool>(l.rewardedVideoShown), "rewardedVideoShown");
  add(static_cast<bool>(l.rewardedVideoRewarded), "rewardedVideoRewarded");
  add(static_cast<bool>(l.rewardedVideoClosed), "rewardedVideoClosed");
  return names;
}

}  // namespace

// Loading wins over the visibility: a banner hidden before it has loaded reads Loading, and turns
// Hidden once loaded.
BannerState Banner::state() const {
  if (!loaded) return BannerState::Loading;
  return visible ? BannerState::Shown : BannerState::Hidden;
}

namespace {
std::filesystem::path creativeFolderOf(const MediationOptions& options) {
  return options.creativeFolder.value_or(Files::assetFolder() / "ads");
}
}  // namespace

// The folder is read from options_, not from the parameter, which has been moved from by then.
// This relies on options_ being declared before houseAds_, as members are initialised in order of
// declaration.
MediationSdk::MediationSdk(Engine& engine, MediationOptions options)
    : engine_(engine), options_(std::move(options)), houseAds_(creativeFolderOf(options_)) {}

// Changes the engine's existing SDK in place: listeners, known units, banners and the journal
// stay. Load times already worked out keep the old delay, while the closing time of an overlay
// that closes by itself follows the new overlayTime.
MediationSdk& MediationSdk::install(Engine& engine, MediationOptions options) {
  MediationSdk& sdk = engine.require<MediationSdk>("ad SDK");
  sdk.options_ = std::move(options);
  sdk.houseAds_ = HouseAds(creativeFolderOf(sdk.options_));
  return sdk;
}

MediationSdk& MediationSdk::current() { return Engine::current().require<MediationSdk>("ad SDK"); }

double MediationSdk::now() const { return engine_.timeState().realtime; }

void MediationSdk::record(std::string op, std::vector<std::string> args) {
  journal_.record({std::move(op), std::move(args), now(), engine_.timeState().frameCount});
}

// Each format has its own set, so an id loaded for banners is still unknown as an interstitial.
bool MediationSdk::knowsAdUnit(AdFormat format, const std::string& adUnitId) const {
  switch (format) {
    case AdFormat::Banner:
      return bannerUnits_.contains(adUnitId);
    case AdFormat::Interstitial:
      return interstitialUnits_.contains(adUnitId);
    case AdFormat::RewardedVideo:
      return rewardedUnits_.contains(adUnitId);
  }
  return false;
}

// An empty id gets its own message before the lookup; loadPlugins never stores one, so the lookup
// would refuse it as well. `op` serves only the log text.
bool MediationSdk::checkUnit(AdFormat format, const std::string& adUnitId, const char* op) const {
  if (adUnitId.empty()) {
    Log::write(std::string("Ads: ") + op + " ignored: empty ad unit id");
    return false;
  }
  if (!knowsAdUnit(format, adUnitId)) {
    Log::warning(std::string("Ads: ") + op + " ignored: no " + std::string(pluginName(format)) +
                 " plugin loaded for ad unit '" + adUnitId + "'");
    return false;
  }
  return true;
}

// --- Initialisation and plugins ---

void MediationSdk::initializeSdk(const SdkConfiguration& configuration) {
  record("initializeSdk", {configuration.adUnitId});
  // Only a call that got as far as Pending blocks later ones. A call with an empty ad unit leaves
  // NotStarted in place, so the game can try again.
  if (init_ != InitState::NotStarted) {
    Log::warning("Ads: initializeSdk ignored: the SDK is already initialised or initialising");
    return;
  }
  if (configuration.adUnitId.empty()) {
    Log::warning("Ads: initializeSdk failed: the configuration names no ad unit");
    return;
  }
  init_ = InitState::Pending;
  // frameStart waits for a higher frame number than this one: a call made in frame 10 completes in
  // frame 11 at the earliest.
  initFrame_ = engine_.timeState().frameCount;
  initAdUnitId_ = configuration.adUnitId;
}

bool MediationSdk::isSdkInitialized() {
  record("isSdkInitialized", {});
  return init_ == InitState::Done;
}

void MediationSdk::loadPlugins(AdFormat format, const std::vector<std::string>& adUnitIds, const char* op) {
  // The list is journaled as given, empty ids included.
  record(op, adUnitIds);
  // Bound by reference, so the inserts below land in the member set. Units add up over several
  // calls, and a repeated id changes nothing.
  std::set<std::string>& units = format == AdFormat::Banner         ? bannerUnits_
                                 : format == AdFormat::Interstitial ? interstitialUnits_
                                                                    : rewardedUnits_;
  // Collected in a flag so that a call logs one line, however many empty ids it holds.
  bool skippedEmpty = false;
  for (const std::string& id : adUnitIds) {
    if (id.empty()) {
      skippedEmpty = true;
      continue;
    }
    units.insert(id);
  }
  if (skippedEmpty) Log::write(std::string("Ads: ") + op + ": empty ad unit id skipped");
}

void MediationSdk::loadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  loadPlugins(AdFormat::Banner, adUnitIds, "loadBannerPluginsForAdUnits");
}
void MediationSdk::loadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  loadPlugins(AdFormat::Interstitial, adUnitIds, "loadInterstitialPluginsForAdUnits");
}
void MediationSdk::loadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) {
  loadPlugins(AdFormat::RewardedVideo, adUnitIds, "loadRewardedVideoPluginsForAdUnits");
}

// --- Banners ---

void MediationSdk::requestBanner(const std::string& adUnitId, AdPosition position, AdSize maxSize) {
  record("requestBanner", {adUnitId, std::string(positionName(position)), sizeText(maxSize)});
  if (!checkUnit(AdFormat::Banner, adUnitId, "requestBanner")) return;
  // The old banner is removed rather than reset, so the new one moves to the end of banners_, is
  // visible again and waits the full delay.
  std::erase_if(banners_, [&](const Banner& b) { return b.adUnitId == adUnitId; });
  Banner banner;
  banner.adUnitId = adUnitId;
  banner.position = position;
  banner.size = maxSize;
  banner.frame = bannerFrame(position, maxSize);
  // With the default delay of 0.5, a request at 2.0 loads at the first frame start from 2.5 on.
  banner.loadsAt = now() + options_.loadDelay;
  banners_.push_back(std::move(banner));
}

void MediationSdk::showBanner(const std::string& adUnitId, bool visible) {
  record("showBanner", {adUnitId, visible ? "true" : "false"});
  if (!checkUnit(AdFormat::Banner, adUnitId, "showBanner")) return;
  for (Banner& b : banners_)
    if (b.adUnitId == adUnitId) b.visible = visible;
}

void MediationSdk::destroyBanner(const std::string& adUnitId) {
  record("destroyBanner", {adUnitId});
  if (!checkUnit(AdFormat::Banner, adUnitId, "destroyBanner")) return;
  // A banner destroyed while still loading never raises bannerLoaded, since frameStart no longer
  // finds it.
  std::erase_if(banners_, [&](const Banner& b) { return b.adUnitId == adUnitId; });
}

// The pointer leads into banners_, so a later requestBanner or destroyBanner can leave it
// dangling.
const Banner* MediationSdk::banner(const std::string& adUnitId) const {
  for (const Banner& b : banners_)
    if (b.adUnitId == adUnitId) return &b;
  return nullptr;
}

BannerState MediationSdk::bannerState(const std::string& adUnitId) const {
  const Banner* b = banner(adUnitId);
  return b ? b->state() : BannerState::None;
}

// --- Interstitials and rewarded videos ---

MediationSdk::FullScreenAd* MediationSdk::findFullScreen(AdFormat format, const std::string& adUnitId) {
  for (FullScreenAd& ad : fullScreenAds_)
    if (ad.format == format && ad.adUnitId == adUnitId) return &ad;
  return nullptr;
}

const MediationSdk::FullScreenAd* MediationSdk::findFullScreen(AdFormat format,
                                                               const std::string& adUnitId) const {
  for (const FullScreenAd& ad : fullScreenAds_)
    if (ad.format == format && ad.adUnitId == adUnitId) return &ad;
  return nullptr;
}

// At most one of `ready` and `loading` is set: requestFullScreen starts loading only when both are
// off, and frameStart clears one as it sets the other. After a show both are off, which reads None
// although the record remains.
FullScreenAdState MediationSdk::adState(AdFormat format, const std::string& adUnitId) const {
  const FullScreenAd* ad = findFullScreen(format, adUnitId);
  if (!ad) return FullScreenAdState::None;
  if (ad->ready) return FullScreenAdState::Ready;
  return ad->loading ? FullScreenAdState::Loading : FullScreenAdState::None;
}

// Keeps one record per format and unit and reuses it for later ads, so fullScreenAds_ grows only
// with new pairs.
void MediationSdk::requestFullScreen(AdFormat format, const std::string& adUnitId) {
  FullScreenAd* ad = findFullScreen(format, adUnitId);
  if (!ad) {
    ad = &fullScreenAds_.emplace_back();
    ad->format = format;
    ad->adUnitId = adUnitId;
  }
  // Returning here also keeps the first load time: repeated requests do not push it back.
  if (ad->loading || ad->ready) return;
  ad->loading = true;
  ad->loadsAt = now() + options_.loadDelay;
}

bool MediationSdk::isReady(AdFormat format, const std::string& adUnitId, const char* op) {
  if (!checkUnit(format, adUnitId, op)) return false;
  return adState(format, adUnitId) == FullScreenAdState::Ready;
}

// A unit that checkUnit refuses raises no event at all; the failures after it log a line and queue
// the failed event of their format.
void MediationSdk::showFullScreen(AdFormat format, const std::string& adUnitId, const char* op) {
  if (!checkUnit(format, adUnitId, op)) return;
  const bool rewarded = format == AdFormat::RewardedVideo;
  const auto fail = [&](const std::string& error) {
    Log::warning(std::string("Ads: ") + op + " for '" + adUnitId + "' failed: " + error);
    if (rewarded) {
      emit(&AdListener::rewardedVideoFailed, adUnitId, error);
    } else {
      emit(&AdListener::interstitialFailed, adUnitId, error);
    }
  };
  // Tested before the ad is looked up, so a ready ad stays ready and can be shown once the current
  // overlay is gone.
  if (overlay_) return fail("another full-screen ad is on screen");
  FullScreenAd* ad = findFullScreen(format, adUnitId);
  if (!ad || !ad->ready) return fail(ad && ad->loading ? "the ad is still loading" : "no ad loaded");

  ad->ready = false;  // each loaded ad is shown once
  AdOverlay overlay;
  overlay.format = format;
  overlay.adUnitId = adUnitId;
  overlay.creative = std::move(ad->creative);
  overlay.shownAt = now();
  // A rewarded video shown at 3.0 with an overlayTime of 1.0 counts as watched from 4.0.
  // finishOverlay does not read this for interstitials.
  overlay.watchedAt = rewarded ? overlay.shownAt + options_.overlayTime : overlay.shownAt;
  overlay_ = std::move(overlay);
  if (rewarded) {
    emit(&AdListener::rewardedVideoShown, adUnitId);
  } else {
    emit(&AdListener::interstitialShown, adUnitId);
  }
}

void MediationSdk::requestInterstitial(const std::string& adUnitId, const std::string& keywords,
                                       const std::string& userDataKeywords) {
  // The keywords go no further than the journal; the request depends on the unit alone.
  record("requestInterstitial", {adUnitId, keywords, userDataKeywords});
  if (!checkUnit(AdFormat::Interstitial, adUnitId, "requestInterstitial")) return;
  requestFullScreen(AdFormat::Interstitial, adUnitId);
}

bool MediationSdk::isInterstitialReady(const std::string& adUnitId) {
  record("isInterstitialReady", {adUnitId});
  return isReady(AdFormat::Interstitial, adUnitId, "isInterstitialReady");
}

void MediationSdk::showInterstitial(const std::string& adUnitId) {
  record("showInterstitial", {adUnitId});
  showFullScreen(AdFormat::Interstitial, adUnitId, "showInterstitial");
}

void MediationSdk::requestRewardedVideo(const std::string& adUnitId,
                                        const MediationSettings& mediationSettings,
                                        const std::string& keywords, const std::string& userDataKeywords,
                                        double latitude, double longitude, const std::string& customerId) {
  // Apart from the unit id, these values are only journaled. An unknown location appears as
  // "99999" for both coordinates.
  record("requestRewardedVideo", {adUnitId, settingsText(mediationSettings), keywords, userDataKeywords,
                                  numberText(latitude), numberText(longitude), customerId});
  if (!checkUnit(AdFormat::RewardedVideo, adUnitId, "requestRewardedVideo")) return;
  requestFullScreen(AdFormat::RewardedVideo, adUnitId);
}

bool MediationSdk::isRewardedVideoReady(const std::string& adUnitId) {
  record("isRewardedVideoReady", {adUnitId});
  return isReady(AdFormat::RewardedVideo, adUnitId, "isRewardedVideoReady");
}

void MediationSdk::showRewardedVideo(const std::string& adUnitId, const std::string& customData) {
  record("showRewardedVideo", {adUnitId, customData});
  showFullScreen(AdFormat::RewardedVideo, adUnitId, "showRewardedVideo");
}

void MediationSdk::reportApplicationOpen(const std::string& storeAppId) {
  record("reportApplicationOpen", {storeAppId});
}

bool MediationSdk::overlaysCloseByThemselves() const {
  // A value set in the options wins in both directions, even `false` in a headless run.
  return options_.overlaysCloseByThemselves.value_or(engine_.options().headless);
}

void MediationSdk::closeOverlay() {
  // finishOverlay dereferences overlay_, so the check has to come first.
  if (overlay_) finishOverlay();
}

void MediationSdk::finishOverlay() {
  // Moving the content out leaves the optional engaged, so the reset is still needed; without it
  // the next show would fail as if an ad were on screen.
  const AdOverlay closing = std::move(*overlay_);
  overlay_.reset();
  if (closing.format == AdFormat::RewardedVideo) {
    // With watchedAt at 4.0, closing at 3.4 queues only the closed event, and closing at 4.0
    // queues the reward and then the closed event.
    if (now() + kTimeSlack >= closing.watchedAt)
      emit(&AdListener::rewardedVideoRewarded, closing.adUnitId, options_.reward);
    emit(&AdListener::rewardedVideoClosed, closing.adUnitId);
  } else {
    emit(&AdListener::interstitialClosed, closing.adUnitId);
  }
}

// --- Listeners and the frame ---

int MediationSdk::addListener(AdListener listener) {
  // Must come before the move below, which takes the hooks out of `listener`.
  record("addListener", hookNames(listener));
  // Handles count up from 1 and are not reused, so a stale handle cannot remove a later listener.
  // They also make the map call listeners in the order they were added.
  const int handle = nextListener_++;
  listeners_.emplace(handle, std::move(listener));
  return handle;
}

void MediationSdk::removeListener(int handle) {
  record("removeListener", {std::to_string(handle)});
  // Events still queued no longer reach this listener. An unknown handle removes nothing.
  listeners_.erase(handle);
}

void MediationSdk::frameStart() {
  // The slack lets thirty frames of 1/60 meet a delay of 0.5 even if their sum falls just short.
  const double t = now() + kTimeSlack;
  const long long frame = engine_.timeState().frameCount;

  if (init_ == InitState::Pending && frame > initFrame_) {
    init_ = InitState::Done;
    emit(&AdListener::sdkInitialized, initAdUnitId_);
  }
  for (Banner& b : banners_) {
    if (b.loaded || t < b.loadsAt) continue;
    b.loaded = true;
    b.creative = houseAds_.next(AdFormat::Banner, b.size);
    emit(&AdListener::bannerLoaded, b.adUnitId, b.size);
  }
  // emit only queues, so no handler can request an ad and reallocate this vector during the loop.
  for (FullScreenAd& ad : fullScreenAds_) {
    if (!ad.loading || t < ad.loadsAt) continue;
    ad.loading = false;
    ad.ready = true;
    ad.creative = houseAds_.next(ad.format);
    if (ad.format == AdFormat::RewardedVideo) {
      emit(&AdListener::rewardedVideoLoaded, ad.adUnitId);
    } else {
      emit(&AdListener::interstitialLoaded, ad.adUnitId);
    }
  }
  // For a rewarded video this is the moment stored in watchedAt, if overlayTime has not changed
  // since, so one that closes by itself pays its reward.
  if (overlay_ && overlaysCloseByThemselves() && t >= overlay_->shownAt + options_.overlayTime)
    finishOverlay();
  // Kept last, so that what the steps above queued goes out in this same frame, after the events
  // queued since the previous one.
  deliver();
}

void MediationSdk::deliver() {
  // Events raised by the handlers themselves wait for the next frame start.
  std::vector<Event> events;
  // The swap leaves queued_ empty for new events and keeps the list being walked from growing
  // under the loop.
  events.swap(queued_);
  for (const Event& event : events) {
    // The copy also keeps a handler alive while it removes itself. A listener removed by an
    // earlier handler is skipped by the check below, and one added meanwhile first hears the next
    // event.
    const auto listeners = listeners_;  // a handler may add or remove listeners
    for (const auto& [handle, listener] : listeners)
      if (listeners_.contains(handle)) event(listener);
  }
}

}  // namespace engine::ads
