/*
 * Owns a scene's objects and takes them through building, going live, removal and teardown.
 * Destruction has two steps: destroy marks an object at once, and removeDestroyed later detaches,
 * unlinks and frees it. Searches walk objects_ in list order, so one that returns a single object
 * gives the earliest match.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { teardown(); }

SceneObject& Scene::create(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& o = *owned;
  objects_.push_back(std::move(owned));
  if (parent) o.transform.setParent(&parent->transform, false);
  return o;
}

void Scene::destroy(SceneObject& object) {
  if (object.destroyed()) return;
  object.markDestroyed();
  hasDestroyed_ = true;
}

void Scene::goLive() {
  // Set first, so that objects created by the hooks below already find the scene live.
  live_ = true;
  // Index loop: awake and onEnable may create objects, which attach themselves.
  for (size_t i = 0; i < objects_.size(); ++i) {
    SceneObject& o = *objects_[i];
    for (size_t c = 0; c < o.components_.size(); ++c) engine_->attachComponent(*o.components_[c]);
  }
}

void Scene::removeDestroyed() {
  if (!hasDestroyed_) return;
  hasDestroyed_ = false;
  // Detaching comes first, while the marked objects are still in memory.
  for (auto& o : objects_)
    if (o->destroyed_)
      for (auto& c : o->components_) c->detached();
  for (auto& o : objects_) {
    if (!o->destroyed_) continue;
    Transform* p = o->transform.parent();
    // A surviving parent would keep a dangling pointer to the freed child; a parent that is
    // destroyed too needs no unlinking.
    if (p && !p->object().destroyed_) std::erase(p->children_, &o->transform);
  }
  std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

// Hands over ownership of this one object; its children and transform links are untouched. Returns
// null if the object is not in this scene.
std::unique_ptr<SceneObject> Scene::extract(SceneObject& object) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->get() == &object) {
      auto owned = std::move(*it);
      objects_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void Scene::adopt(std::unique_ptr<SceneObject> object) {
  object->scene_ = this;
  // The newcomer goes to the end of the list, so searches reach it last.
  objects_.push_back(std::move(object));
}

void Scene::teardown() {
  // A scene that never went live has not had its components attached by goLive, so there is
  // nothing to detach.
  if (live_) {
    for (auto& o : objects_) {
      o->destroyed_ = true;
      for (auto& c : o->components_) c->detached();
    }
  }
  live_ = false;
  objects_.clear();
}

SceneObject* Scene::find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    const size_t slash = name.find('/');
    // For "Menu/Panel/Title" the root is "Menu" and the rest, "Panel/Title", goes to findChild. If
    // that fails, the next active root of the same name is tried.
    const std::string_view rootName = name.substr(0, slash);
    for (const auto& o : objects_) {
      if (o->transform.parent() || o->name != rootName || !o->activeInHierarchy()) continue;
      SceneObject* found = o->findChild(name.substr(slash + 1));
      if (found && found->activeInHierarchy()) return found;
    }
    return nullptr;
  }
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && o->name == name) return o.get();
  return nullptr;
}

SceneObject* Scene::findAny(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->name == name) return o.get();
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->transform.parent()) out.push_back(o.get());
  return out;
}

}  // namespace engine
