#include "engine/core/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr std::string_view kMainTag = "MainCamera";

// Every camera alive. Game thread only. Never freed, so a camera that
// outlives static destruction (an engine held in a static) is safe.
std::vector<Camera*>& allCameras() {
  static auto* cameras = new std::vector<Camera*>;
  return *cameras;
}

}  // namespace

Camera::Camera() { allCameras().push_back(this); }

Camera::~Camera() { std::erase(allCameras(), this); }

Camera* Camera::main() {
  // A scene holds many objects and few cameras: when only one camera could be
  // the answer it is the answer, and the objects need not be searched. With
  // more than one, the first in the scenes' order wins, which the search finds.
  Engine& e = Engine::current();
  Camera* only = nullptr;
  int candidates = 0;
  for (Camera* c : allCameras()) {
    if (!c->isActiveAndEnabled()) continue;  // only an attached camera is
    const SceneObject& o = c->object();
    if (!o.activeInHierarchy() || o.tag != kMainTag) continue;
    if (&o.scene() != &e.scene() && &o.scene() != &e.persistentScene()) continue;
    only = c;
    if (++candidates > 1) break;
  }
  if (candidates <= 1) return only;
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
