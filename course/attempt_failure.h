// The one failure path of an attempt, used by everything that ends one (fail
// volumes, spikes, a vehicle tipped over or stuck). At the touch
// `announceFailure` hides the driving controls, names the cause on the fail
// banner and the fail panel's hint (unless an earlier touch already did: the
// first thing that ended the attempt names it), shows the banner and mutes
// audio. `kFailPanelDelay` seconds of game time later `showFailPanel` logs
// "Failll", brings up the fail panel, calls the end-of-game ad placements,
// logs "SBB BF" and slows the world almost to a stop.
#pragma once

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace course {

// What ended the attempt.
enum class FailCause { Crash, Fall, Spikes, TippedOver, Stuck, Jackknifed };

inline constexpr double kFailPanelDelay = 5;     // touch to fail panel (s of game time)
inline constexpr float kFailTimeScale = 0.001f;  // the world while the fail panel is up

const char* failBanner(FailCause cause);  // "CRASHED!", "FELL OFF!", ...
const char* failHint(FailCause cause);    // the fail panel's line on what went wrong

// The scene references of the failure path; a missing one skips only the steps that touch it.
struct FailViews {
  engine::SceneObject* failText = nullptr;  // the banner (a label's object), on at the touch
  engine::Text* failHint = nullptr;         // the fail panel's hint
  engine::SceneObject* rcpanel = nullptr;   // on-screen driving controls, off at the touch
};

// True once a touch has put the banner up (the attempt is already failing).
bool failureShown(const FailViews& views);

void announceFailure(const FailViews& views, FailCause cause);

// Which big-banner call the fail panel makes: the fail volume's hide-and-show,
// or the spikes' init of the big banner at the top left.
enum class FailBanner { HideAndShowBig, InitBigTopLeft };

// The end of `levelFail`. Returns "Outer" when the dialog-button delay brought it in, else null.
engine::SceneObject* showFailPanel(engine::SceneObject* failPanel, FailBanner banner);

}  // namespace course
