#include "effects/scs.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace effects {

void SCS::update() {
  if (!Player || Player->destroyed()) return;
  transform().setPosition(Player->transform.position());
  transform().rotate({0, CloudsSpeed * engine::Time::deltaTime(), 0});
}

}  // namespace effects
