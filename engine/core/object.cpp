/*
 * Keeps each object's effective active state in step with its ancestors and tells components when
 * it changes. A change walks down the transform tree, and component hooks run only while the scene
 * is live. Destroying marks a whole subtree and switches it off, but frees nothing here.
 */
#include "engine/core/object.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Component::transform() const { return object_->transform; }

SceneObject::SceneObject(Scene& scene, std::string n)
    : name(std::move(n)), transform(*this), scene_(&scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (destroyed_) return;
  activeSelf_ = active;
  const Transform* p = transform.parent();
  refreshActive(p ? p->object().activeInHierarchy() : true);
}

void SceneObject::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !destroyed_;
  // Descendants depend on this result alone, so an unchanged one ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (scene_->live()) {
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->activeChanged(now);
  }
  // Copy: a hook may re-parent children.
  const std::vector<Transform*> kids = transform.children();
  for (Transform* c : kids) c->object().refreshActive(now);
}

void SceneObject::addComponentImpl(std::unique_ptr<Component> c, unsigned hooks) {
  Component* raw = c.get();
  // The owner and hook bits are set before attachComponent, so the engine receives a component
  // that already has them.
  raw->object_ = this;
  if (auto* b = dynamic_cast<Behaviour*>(raw)) b->hooks_ = hooks;
  components_.push_back(std::move(c));
  // A remembered null answer may be wrong once a component is added.
  for (Lookup& l : lookups_) l = {};
  if (scene_->live()) scene_->engine().attachComponent(*raw);
}

void SceneObject::markDestroyed() {
  if (destroyed_) return;
  const bool wasActive = activeInHierarchy_;
  // Set before the children and hooks run, so a nested call returns at once and setActive can no
  // longer revive the object.
  destroyed_ = true;
  for (Transform* c : transform.children()) c->object().markDestroyed();
  if (wasActive) {
    activeInHierarchy_ = false;
    if (scene_->live())
      for (size_t i = 0; i < components_.size(); ++i) components_[i]->activeChanged(false);
  }
}

SceneObject* SceneObject::parentObject() const {
  return transform.parent() ? &transform.parent()->object() : nullptr;
}

SceneObject* SceneObject::child(int index) const {
  Transform* t = transform.child(index);
  return t ? &t->object() : nullptr;
}

// Each step looks up one name under the last match: "Panel/Button" finds Panel, then Button inside
// it. A missing step or an empty path gives null.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    Transform* next = at->transform.find(part);
    at = next ? &next->object() : nullptr;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at == this ? nullptr : at);
}

}  // namespace engine
