/*
 * Looks the tagged object up once, at start; without it or a first child, nothing is switched on.
 */
#include "course/boost_effect.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "progress/object_names.h"

namespace course {

void newone::start() {
  Bostshashka = engine::Engine::current().findWithTag(progress::names::kBoostTag);
  if (!Bostshashka) return;
  if (engine::SceneObject* effect = Bostshashka->child(0)) effect->setActive(true);
}

}  // namespace course
