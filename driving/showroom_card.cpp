/*
 * Works out each model's bar figures from the vehicle data, then puts one model's name and figures
 * on the card whenever the controller's model number changes.
 */
#include "driving/showroom_card.h"

#include <algorithm>

#include "driving/play_ui.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace driving {

std::vector<ModelStats> showroomStats(const std::vector<vehicle::VehicleSettings>& fleet) {
  std::vector<ModelStats> stats;
  float bestSpeed = 0, bestGrip = 0, heaviest = 0;
  for (const vehicle::VehicleSettings& v : fleet) {
    ModelStats s;
    s.name = v.name;
    // Mass is divided by 1000 to get tonnes: torque 3000 at mass 1500 gives 3000 / 1.5 = 2000.
    s.speed = v.engine.maxTorque / (v.chassis.mass / 1000);
    for (const vehicle::WheelSettings& w : v.wheels) s.grip += w.frictionSlip;
    s.weight = v.chassis.mass;
    bestSpeed = std::max(bestSpeed, s.speed);
    bestGrip = std::max(bestGrip, s.grip);
    heaviest = std::max(heaviest, s.weight);
    stats.push_back(s);
  }
  // A second pass, because the largest figures are known only once the whole fleet is read. A
  // column whose largest is 0 stays 0 instead of dividing by it.
  for (ModelStats& s : stats) {
    s.speed = bestSpeed > 0 ? s.speed / bestSpeed : 0;
    s.grip = bestGrip > 0 ? s.grip / bestGrip : 0;
    s.weight = heaviest > 0 ? s.weight / heaviest : 0;
  }
  return stats;
}

void ShowroomCard::update() {
  const PlayUI* ui = PlayUI::inst;
  if (ui && ui->ModleNum != shown_) show(ui->ModleNum);
}

void ShowroomCard::show(int model) {
  // Noted before the range check, so a number without a model is tried once, not every frame; the
  // card then keeps what it showed.
  shown_ = model;
  if (model < 0 || model >= static_cast<int>(models.size())) return;
  const ModelStats& s = models[static_cast<size_t>(model)];
  if (name) name->text = s.name;
  for (auto [bar, value] : {std::pair{speed, s.speed}, std::pair{grip, s.grip}, std::pair{weight, s.weight}})
    if (bar) bar->setValue(value);
}

}  // namespace driving
