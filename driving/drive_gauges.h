// The driving HUD's gauges: the driven vehicle's speed in km/h, the parking
// mode, and in Precise parking the hold: a ring that fills, with its share in
// words, while the vehicle stands parked in the bay and the goal counts.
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

class DriveGauges : public engine::Behaviour {
  BY_BEHAVIOUR(DriveGauges)
 public:
  engine::Text* speed = nullptr;             // "42 km/h"
  engine::Text* mode = nullptr;              // "ARCADE" or "PRECISE"
  engine::SceneObject* hold = nullptr;       // the hold's widgets; on only while the hold counts
  engine::Image* holdRing = nullptr;         // a radial fill over the hold
  engine::Text* holdLabel = nullptr;         // "HOLD 60%"
  course::ParkingbarScript* goal = nullptr;  // the mode and the hold; null: no mode, no hold

  void update() override;

 private:
  long shownKmh_ = -1000000;  // what the speed text shows, so it is made only when it changes
  int shownHold_ = -1;
};

}  // namespace driving
