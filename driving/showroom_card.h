// The showroom's card for the model on show: its name and three bars, speed,
// grip and weight, worked out from the vehicles' own data so the card says
// what the model does on the road.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "vehicle/vehicle_settings.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace driving {

struct ModelStats {
  std::string name;
  float speed = 0;   // pulling power: peak engine torque per tonne, as a share of the fleet's best (0..1]
  float grip = 0;    // tyre grip: the sum over the wheels of their grip, as a share of the fleet's best
  float weight = 0;  // mass, as a share of the fleet's heaviest
};

// One entry per model, in order. Each bar is the model's figure over the
// fleet's largest, so the best of the fleet fills its bar.
std::vector<ModelStats> showroomStats(const std::vector<vehicle::VehicleSettings>& fleet);

// On the showroom panel: follows the model the driving scene's controller shows.
class ShowroomCard : public engine::Behaviour {
  BY_BEHAVIOUR(ShowroomCard)
 public:
  std::vector<ModelStats> models;  // index = model number
  engine::Text* name = nullptr;
  engine::Slider* speed = nullptr;
  engine::Slider* grip = nullptr;
  engine::Slider* weight = nullptr;

  void update() override;
  int shownModel() const { return shown_; }

 private:
  void show(int model);
  int shown_ = -1;
};

}  // namespace driving
