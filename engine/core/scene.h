// A scene: the objects that live and die together. Built by a function that
// creates objects and sets their fields, as a scene editor would.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return *engine_; }
  // True once the scene has been handed to the engine; objects created before
  // that wake together when building ends.
  bool live() const { return live_; }

  SceneObject& create(std::string name, SceneObject* parent = nullptr);
  // Switched off at once, removed at the end of the frame with its children.
  void destroy(SceneObject& object);

  // Active objects only, any depth. A name with '/' is a path from a root.
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // Any object, active or not, by exact name.
  SceneObject* findAny(std::string_view name) const;

  std::vector<SceneObject*> roots() const;
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

 private:
  friend class Engine;
  friend class SceneObject;
  void goLive();
  void removeDestroyed();
  std::unique_ptr<SceneObject> extract(SceneObject& object);
  void adopt(std::unique_ptr<SceneObject> object);
  void teardown();

  Engine* engine_;
  std::string name_;
  int buildIndex_;
  bool live_ = false;
  bool hasDestroyed_ = false;
  std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace engine
