// The base of everything attached to a scene object.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/component_pool.h"

namespace engine {

class SceneObject;
class Transform;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }

  static void* operator new(std::size_t bytes) { return allocateComponent(bytes); }
  static void operator delete(void* p, std::size_t bytes) { freeComponent(p, bytes); }
  Transform& transform() const;

 protected:
  Component() = default;

  // Platform hooks, not game hooks: physics and UI parts use them to join or
  // leave the engine's systems. `attached` runs once the object is in a live
  // scene; `activeChanged` whenever the component's effective state flips.
  virtual void attached() {}
  virtual void detached() {}
  virtual void activeChanged(bool /*active*/) {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;
  SceneObject* object_ = nullptr;
};

}  // namespace engine
