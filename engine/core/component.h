// The base of everything attached to a scene object.
#pragma once

#include <string_view>

namespace engine {

class SceneObject;
class Transform;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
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
