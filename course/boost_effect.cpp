#include "course/boost_effect.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace course {

void newone::start() {
  Bostshashka = engine::Engine::current().findWithTag("booost");
  if (!Bostshashka) return;
  if (engine::SceneObject* effect = Bostshashka->child(0)) effect->setActive(true);
}

}  // namespace course
