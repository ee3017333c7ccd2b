// Template definitions for object.h.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {

// A member pointer's type names the class that declares the member, so an inherited hook still has
// type Behaviour::*. An override in an intermediate base counts as well. A class overriding update
// and onGui yields 1 | 8 = 9.
template <class T>
constexpr unsigned hooksOf() {
  unsigned hooks = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    // T is the object's own class (addComponent makes a T).
    if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) hooks |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>)
      hooks |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) hooks |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onGui), void (Behaviour::*)(GuiPass)>) hooks |= kHookGui;
  }
  return hooks;
}

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  // The reference stays good after the move, because the component lives on the heap and only its
  // ownership passes to the object.
  T& ref = *owned;
  addComponentImpl(std::move(owned), hooksOf<T>());
  return ref;
}

template <class T>
T* SceneObject::getComponent() const {
  const std::type_info* type = &typeid(T);
  // The void pointer was stored from a T* under this same type, so the cast back is exact. A hit
  // may be a remembered null.
  for (const Lookup& l : lookups_)
    if (l.type == type) return static_cast<T*>(l.found);
  T* found = nullptr;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) {
      found = t;
      break;
    }
  }
  // Slots are reused in turn: a fifth type replaces the first.
  lookups_[nextLookup_++ % kLookups] = {type, found};
  return found;
}

// Bypasses the lookup cache and returns matches in the order they were added.
template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  // Nothing below an inactive object is active, so the whole subtree can be skipped.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* c : transform.children()) {
    if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  // Own matches come before those of the children, parents first at each level.
  for (T* t : getComponents<T>()) out.push_back(t);
  for (Transform* c : transform.children()) {
    for (T* t : c->object().getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

// Active state is ignored on the way up, and the nearest match wins.
template <class T>
T* SceneObject::getComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parentObject()) {
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
