#include "effects/sky_follows_driven_vehicle.h"

#include "effects/turning_sky.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "progress/object_names.h"

namespace effects {

void SkyFollowsDrivenVehicle::update() {
  // The common frame, an SCS that follows a vehicle still there and switched on,
  // returns here before the rest is set up.
  const engine::SceneObject* player = scs_ ? scs_->Player : nullptr;
  if (player && !player->destroyed() && player->activeInHierarchy()) return;
  retarget();
}

void SkyFollowsDrivenVehicle::retarget() {
  if (!scs_) scs_ = object().getComponent<SCS>();
  SCS* scs = scs_;
  if (!scs) return;
  if (scs->Player && !scs->Player->destroyed() && scs->Player->activeInHierarchy()) return;
  scs->Player = engine::Engine::current().findWithTag(progress::names::kPlayerTag);
}

}  // namespace effects
