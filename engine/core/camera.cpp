#include "engine/core/camera.h"

#include "engine/core/engine.h"

namespace engine {

Camera* Camera::main() {
  for (SceneObject* o : Engine::current().findAllWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

Camera* Camera::viewing() {
  if (Camera* m = main()) return m;
  Camera* best = nullptr;
  Engine& e = Engine::current();
  for (Scene* s : {&e.scene(), &e.persistentScene()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy())
        for (Camera* c : o->getComponents<Camera>())
          if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

}  // namespace engine
