// Scene objects: a name, a tag, an active flag, a transform and components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Behaviour;

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";

  Transform transform;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  Scene& scene() const { return *scene_; }
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);

  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // Searches this object and then its descendants, depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // Searches this object and then its ancestors.
  template <class T>
  T* getComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  SceneObject* parentObject() const;
  SceneObject* child(int index) const;
  // Descendant by slash-separated path of names ("Panel/Button"), active or not.
  SceneObject* findChild(std::string_view path) const;

  bool compareTag(std::string_view t) const { return tag == t; }

 private:
  friend class Scene;
  friend class Transform;
  void addComponentImpl(std::unique_ptr<Component> c, unsigned hooks);
  void refreshActive(bool parentActive);
  void markDestroyed();

  // The last few getComponent answers by type (null ones too). Components are
  // only ever added while the object lives, so adding one clears them.
  struct Lookup {
    const std::type_info* type = nullptr;
    void* found = nullptr;
  };
  static constexpr unsigned kLookups = 4;
  mutable Lookup lookups_[kLookups];
  mutable unsigned nextLookup_ = 0;

  Scene* scene_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

// Which hooks a behaviour class overrides, found at compile time, so the
// frame loop only calls the hooks a class has.
enum HookBits : unsigned {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookGui = 1u << 3,
};

template <class T>
constexpr unsigned hooksOf();

}  // namespace engine

#include "engine/core/object_inl.h"
