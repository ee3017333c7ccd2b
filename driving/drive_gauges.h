// The driving HUD's gauges: the driven vehicle's speed in km/h, the parking
// mode, and in Precise parking the hold: a ring that fills, with its share in
// words, while the vehicle stands parked in the bay and the goal counts;
// with a trailer hitched, the signed hitch angle in words and as a mark on a
// bar, and a warning while reversing past the trailer's warning angle.
#pragma once

#include <string>

#include "engine/core/behaviour.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace course {
class ParkingbarScript;
}

namespace driving {

// "42 km/h", whole km/h, backwards too; not-a-number shows 0.
std::string speedText(float kmh);
// "HOLD 60%": the share of the hold done, clamped to 0..100.
std::string holdText(float fraction);
// "HITCH 23°", "HITCH -23°": the hitch angle in whole degrees; not-a-number shows 0.
std::string hitchText(float degrees);

class DriveGauges : public engine::Behaviour {
  BY_BEHAVIOUR(DriveGauges)
 public:
  engine::Text* speed = nullptr;             // "42 km/h"
  engine::Text* mode = nullptr;              // "ARCADE" or "PRECISE"
  engine::SceneObject* hold = nullptr;       // the hold's widgets; on only while the hold counts
  engine::Image* holdRing = nullptr;         // a radial fill over the hold
  engine::Text* holdLabel = nullptr;         // "HOLD 60%"
  course::ParkingbarScript* goal = nullptr;  // the mode and the hold; null: no mode, no hold
  engine::SceneObject* hitch = nullptr;      // the hitch gauge; on only while a trailer is hitched
  engine::Text* hitchLabel = nullptr;        // "HITCH 23°"
  engine::SceneObject* hitchMark = nullptr;  // slides along the gauge's bar: centre straight, ends the stops
  float hitchBarHalfWidth = 80;              // the mark's travel either way from the centre (px)
  engine::SceneObject* jackknife = nullptr;  // "JACKKNIFE!"; on while the hitch status warns

  void update() override;

 private:
  long shownKmh_ = -1000000;  // what the speed text shows, so it is made only when it changes
  int shownHold_ = -1;
  long shownHitch_ = -1000000;

  void updateHitch(engine::SceneObject* driven);
};

}  // namespace driving
