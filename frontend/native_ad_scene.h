// The ad SDK's start-up on the start scene's loading panel. The start-up
// script enables it once a configuration has arrived; from then on it
//   - hands the mediation SDK the game's ad units (once per process) and, when
//     the SDK reports itself initialised, preloads the big banner, the three
//     interstitials and the rewarded video through MediationAds;
//   - keeps the big banner hidden during start-up unless the configuration
//     asks for it, and shows or hides the cross-promotion icon;
//   - moves on to the next scene in build order: at once without network,
//     after the configured wait once the SDK is up, or 31 s after it started
//     running, whichever comes first.
// It draws nothing: its immediate-mode GUI hook is only a frequent poll (both
// passes of every frame).
//
// Ad calls are fire-and-forget and must never keep the player on the start
// screen, so every step that calls into the SDK is guarded on its own: a
// failure is swallowed (one SDK debug line) and the next step runs. The one
// exception is the standard-banner fallback of a failed big-banner request,
// whose failure ends the initialised handler; the subscription catches it
// there, writes one log line and lets the frame go on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace frontend {

class NativeAdScene : public engine::Behaviour {
  BY_BEHAVIOUR(NativeAdScene)
 public:
  static constexpr float kTimeLimit = 31;           // s of game time before moving on in any case
  static constexpr double kDefaultWaitSeconds = 6;  // when the configured wait is absent or not a number

  // True until the SDK has been configured in this process; never set again.
  static inline bool isPluginsLoaded = true;

  bool adsAlreadyShown = false;  // this behaviour has started the SDK configuration
  float time = 0;                // s of game time this behaviour has been running

  engine::SceneObject* MiniAdIcon1 = nullptr;          // the cross-promotion icon
  engine::SceneObject* MediationManagerObj = nullptr;  // carries the SDK's MediationManager

  NativeAdScene();
  ~NativeAdScene() override;

  void update() override;                // the 31-second limit and the clock
  void onGui(engine::GuiPass) override;  // the poll

  // Configures the SDK unless it has been configured in this process.
  void initialization();
  // Plugin lists, the manager's ad unit (its object is kept across scene loads
  // from then on), the SDK's initialisation and the subscription to its
  // initialised event (never removed).
  void ConfigureAdUnits();
  // The preload, then delay17seconds. The argument is not used.
  void OnSdkInitializedEvent(std::string adUnitId);
  // Switches MiniAdIcon1 on for the flag "1", off for any other text; nothing
  // while the flag is absent or the icon missing.
  void showHideMiniAdIcon();
  // Waits the configured time, swaps the big banner for the standard one and
  // loads the next scene.
  engine::Routine delay17seconds();

  // The configured wait: the text as a decimal number of seconds (surrounding
  // blanks and a leading '+' allowed); absent, malformed, or not finite: 6.
  static double waitSeconds(const std::optional<std::string>& text);

 private:
  // Steps 1 to 5 of the initialised handler: the guarded preload.
  static void preloadAds();

  // Shared with the subscription so that an event arriving after this
  // behaviour has gone is not delivered to it.
  std::shared_ptr<NativeAdScene*> self_;
};

}  // namespace frontend
