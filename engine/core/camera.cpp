#include "engine/core/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr std::string_view kMainTag = "MainCamera";

// Every camera alive, so that finding the main one looks at a few cameras
// instead of every object of the scenes.
std::vector<Camera*>& allCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera::Camera() { allCameras().push_back(this); }
Camera::~Camera() { std::erase(allCameras(), this); }

Camera* Camera::main() {
  Engine& e = Engine::current();
  Camera* only = nullptr;
  int candidates = 0;
  for (Camera* c : allCameras()) {
    const SceneObject& o = c->object();
    if (!c->isActiveAndEnabled() || !o.activeInHierarchy() || o.tag != kMainTag) continue;
    if (&o.scene() != &e.scene() && &o.scene() != &e.persistentScene()) continue;
    only = c;
    ++candidates;
  }
  if (candidates <= 1) return only;
  // Several: the first in the order of the scenes' objects.
  for (SceneObject* o : e.findAllWithTag(kMainTag))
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
