/*
 * Takes the player through the start scene once the ad configuration has arrived. GUI passes wait
 * for a store link and the loaded scene, then one pass stores the delay settings and raises either
 * the new-game dialog or the loading panel. Both dialog handlers end at that same panel, which
 * enables the ad SDK start-up. Independently, a timer in update() moves to the next scene.
 */
#include "adsdk/show_loading_panel.h"

#include <optional>
#include <string>

#include "adsdk/ad_ids.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/start_scene_exit.h"
#include "engine/analytics/analytics.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/web/url_opener.h"

namespace adsdk {
namespace {

void setActive(engine::SceneObject* object, bool on) {
  if (object) object->setActive(on);
}

// Throws std::bad_optional_access on an unset flag, which onGui catches; only the exact text "1"
// gives 1, so "true" gives 0.
int32_t flagValue(const std::optional<std::string>& flag) { return flag.value() == "1" ? 1 : 0; }

// The store link of the promoted new game, empty until an icon has taken it.
const std::string& newGameStoreLink() { return MiniADdIcon2_script::miniicon_url; }

}  // namespace

void ShowLoadingPanel::update() {
  // Time keeps adding up while the start scene is still loading, so the move can come on the first
  // update after it has loaded.
  if (time > kFailSafeSeconds && startSceneLoaded()) {
    engine::Engine::current().loadNextScene();
  } else {
    time += engine::Time::deltaTime();
  }
}

void ShowLoadingPanel::onGui(engine::GuiPass) {
  leaveStartSceneWhenOffline();
  if (newGameStoreLink().empty() || !startSceneLoaded() || adsAlreadyShown) return;

  // Set before any value is read, so a throw below is not retried on the next pass.
  adsAlreadyShown = true;
  // A value that no configuration has supplied throws here: the rest is
  // skipped for good, without a word, and the scene is left by its other exits.
  try {
    engine::PreferenceStore::setInt("EnableDelayForbuttonsOnDialogs",
                                    flagValue(AdIDs::EnableDelayForbuttonsOnDialogs));
    engine::PreferenceStore::setInt("EnableDelayForLevelSelectionLoadingPanel",
                                    flagValue(AdIDs::EnableDelayForLevelSelectionLoadingPanel));
    if (AdIDs::ShowNewVersionDialog.value() == "1") {
      setActive(DownloadNewGameDialog, true);
    } else {
      setActive(DownloadNewGameDialog, false);
      showLoadingPanel();
    }
    setActive(Spinner, false);
    // Read last: without this ID the dialog or panel is already up and only analytics is skipped.
    engine::Analytics::start(AdIDs::FlurryID.value());
    engine::Analytics::logEvent("Game started");
  } catch (const std::bad_optional_access&) {
  }
}

void ShowLoadingPanel::OpenNewGameStoreLink() {
  showLoadingPanel();
  engine::UrlOpener::open(newGameStoreLink());
  setActive(DownloadNewGameDialog, false);
}

void ShowLoadingPanel::CanceledNewGameStoreLink() {
  showLoadingPanel();
  setActive(DownloadNewGameDialog, false);
  if (isOn(AdIDs::ForceDownloadNewGameOnCancelButtonClick)) engine::UrlOpener::open(newGameStoreLink());
}

void ShowLoadingPanel::showLoadingPanel() {
  // Without a panel the start-up is not enabled either.
  if (!Loading_Panel_NativeAd) return;
  Loading_Panel_NativeAd->setActive(true);
  if (AdSdkStartUp) {
    AdSdkStartUp->setEnabled(true);
  } else {
    engine::Log::warning("ShowLoadingPanel: no ad SDK start-up is wired to the loading panel");
  }
}

}  // namespace adsdk
