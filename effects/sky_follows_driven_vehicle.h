// The turning sky's link to whichever vehicle is driven.
#pragma once

#include "engine/core/behaviour.h"

namespace effects {

class SCS;

// On the sky object, before its SCS: points the SCS at the vehicle being
// driven (the active object tagged "Player") whenever it has none or the one
// it had was switched off, as the showroom pages through the models.
class SkyFollowsDrivenVehicle : public engine::Behaviour {
  BY_BEHAVIOUR(SkyFollowsDrivenVehicle)
 public:
  void update() override;

 private:
  [[gnu::noinline]] void retarget();  // finds the SCS and, when it needs one, the vehicle
  // Components stay on their object for its life, so once found it is kept.
  SCS* scs_ = nullptr;
};

}  // namespace effects
