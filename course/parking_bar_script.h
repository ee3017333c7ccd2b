// The parking goal: a trigger volume at the end of the course. A collider
// tagged "Player" entering it completes the level: the vehicle is frozen, the
// finish camera takes over and the arrival reward is paid. Five seconds of game
// time later the points panel counts three bars up, one after the other (time,
// stunts, bonus), to targets drawn on the goal's first frame; each bar pays the
// amount it counted when it gets there. Two seconds after the last bar the
// level-complete panel comes up, the stored level and the unlocked-level mark
// advance (once per load of the scene), audio is muted and the end-of-game ad
// placements are called.
//
// That is Arcade parking. In Precise parking ("parking_mode" 1) entering only
// arms the goal: the arrival runs once the vehicle has stood wholly inside the
// bay lines, nearly still and lined up with the bay, for a hold of one second
// (see ParkingBay), and then everything above follows as it is.
//
// Coins and progress live in the preference store: "cashin" (balance),
// "level_number" (level being played), "compare" (highest unlocked level).
// `cashnmber`, shown as the coins earned, is every coin this goal paid. The
// HUD counts the coins up as they are paid; the store gets them at completion,
// with the level, the furthest level and the score's records, in one
// transaction, so that a failed write leaves none of them half-written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/prefs/prefs.h"
#include "progress/player_settings.h"

namespace engine {
class Animator;
class Collider;
class SceneObject;
class Slider;
class Text;
}  // namespace engine

namespace course {

class LevelScore;
class ParkingBay;
struct BayJudging;

class ParkingbarScript : public engine::Behaviour {
  BY_BEHAVIOUR(ParkingbarScript)
 public:
  // Scene references. A missing one skips only the steps that touch it.
  engine::SceneObject* ParkingBar = nullptr;     // holder of the goal's progress bar; off when one leaves
                                                 // (in Precise parking, on while the hold counts)
  engine::SceneObject* CompletePanel = nullptr;  // level-complete panel
  engine::SceneObject* rcpanel = nullptr;        // on-screen driving controls; off on arrival
  engine::SceneObject* PointsPanel = nullptr;    // results panel with the three tally bars
  engine::SceneObject* outerr = nullptr;         // "Outer", set at completion when the button delay is on
  engine::SceneObject* saveFailedText =
      nullptr;                             // on the complete panel: on when the completion was not stored
  engine::Slider* PBar = nullptr;          // the goal's progress bar; 0 when a collider leaves
                                           // (in Precise parking, filled over the hold)
  engine::Slider* TimeSlider = nullptr;    // time tally bar (maximum at least 100)
  engine::Slider* BonusSlider = nullptr;   // bonus tally bar (maximum at least 49)
  engine::Slider* StuntsSlider = nullptr;  // stunts tally bar (maximum at least 149)

  bool unlockL = true;   // a completion may still advance "level_number" and "compare"
  bool bslider = false;  // the bonus bar is counting
  bool tslider = false;  // the time bar is counting
  bool sslider = false;  // the stunts bar is counting

  engine::Animator* anim = nullptr;         // the goal's animator: bool parameters "cal" and "Paint"
  engine::SceneObject* rccam = nullptr;     // driving camera; off on arrival
  engine::SceneObject* finalCam = nullptr;  // finish camera; on on arrival
  engine::SceneObject* shashka = nullptr;   // arrival effect; on on arrival
  engine::Text* BBonusText = nullptr;       // the bonus bar's count, "+N"
  engine::Text* SStuntsText = nullptr;      // the stunts bar's count, "+N"
  engine::Text* TTimeText = nullptr;        // the time bar's count, "+N"
  engine::Text* cashEarned = nullptr;       // the total at the end, " N"
  engine::Text* cashText = nullptr;         // the HUD's coin balance, " N", kept up with every payment
                                            // (the stored balance plus what this load has not stored yet)
  ParkingBay* bay = nullptr;                // the bay's lines and state; null: Precise never arms
  LevelScore* score = nullptr;              // told of the arrival; may be null

  int32_t Timer = 0;         // time bar target, 20..100 (drawn on the first frame)
  int32_t bonuser = 0;       // bonus bar target, 10..49 (drawn on the first frame)
  int32_t stunter = 0;       // stunts bar target, 30..149 (drawn on the first frame)
  int32_t dumpingvalue = 0;  // whole part of the counting bar's value: what it pays when it finishes (coins)
  int32_t cashnmber = 0;     // total shown at the end: every coin paid, arrival reward and bars (coins)

  progress::ParkingMode mode = progress::ParkingMode::Arcade;  // read from "parking_mode" at start
  // The school level this goal ends (1..), 0 on a course. A school level is
  // always judged as Precise, pays the arrival reward alone and, completed,
  // moves "school_level" on to the next school level (the courses' progress
  // stays as it is).
  int schoolLevel = 0;

  void start() override;                                  // draws the targets: Timer, stunter, bonuser
  void fixedUpdate() override;                            // Precise: the parking check and its hold
  void update() override;                                 // one step of the tally
  void onTriggerEnter(engine::Collider& other) override;  // arrival, for "Player" only
  void onTriggerExit(engine::Collider& other) override;   // bar reset, for any collider

  // Timed sequences, in game time.
  engine::Routine Ddelay();  // 5 s, then the points panel and the time bar
  // 2 s, then the level-complete panel, progress, mute and ads. The coins paid
  // since arrival, the next and furthest level and the score's records are
  // stored then, in one transaction: all of them or, on a failed write, none
  // (and `saveFailedText` comes on).
  engine::Routine completed();

  // Stores the mode ("parking_mode", 0 Arcade, anything else Precise) and uses it from now on.
  void setParkingMode(int stored);
  float heldFor() const { return heldFor_; }              // (s) the vehicle has stood parked so far
  int32_t coinsToStore() const { return unsavedCoins_; }  // paid, not in "cashin" until completion (coins)

 private:
  void tally();  // update's work while a bar is counting
  // A counting step of `bar` towards `target`; false once the bar is at or past it.
  bool count(engine::Slider* bar, int32_t target, float rate, engine::Text* label);
  // The arrival itself, in either mode; `accuracy` of the parking in Precise.
  void arrive(engine::Collider& vehicle, std::optional<float> accuracy, std::optional<BayJudging> judging);
  void pay(int32_t amount);       // into the coins to store, the earned total and the HUD
  bool saveCompletion();          // completed()'s one transaction; false when nothing could be stored
  void showHold(float fraction);  // Precise: the goal's bar fills over the hold; off at 0

  engine::Collider* waiting_ = nullptr;  // Precise: the vehicle's collider inside the volume
  float heldFor_ = 0;
  bool parked_ = false;       // Precise: the hold completed and the arrival ran
  int32_t unsavedCoins_ = 0;  // paid since the last stored completion, not in "cashin" yet (coins)
  std::vector<engine::PreferenceStore::Write> unsavedResults_;  // the score's records, not stored yet
};

}  // namespace course
