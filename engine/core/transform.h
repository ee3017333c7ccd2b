// Position, rotation and scale in a parent-child hierarchy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;
struct ColliderState;  // physics' record of one collider (engine/physics)

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  // Local values, relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  // Inline: the hot callers hand over a quaternion in registers, which an
  // out-of-line call would spill and reload as one wide load (a stall).
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markChanged();
  }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    markChanged();
  }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    markChanged();
    scaleOrParentVersion_ = localVersion_;
  }
  void setLocalPositionAndRotation(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    markChanged();
  }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees.x, degrees.y, degrees.z)); }

  // World values. Scale is treated as uniform-ish: rotation ignores parent scale.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setPositionAndRotation(Vec3 p, Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees.x, degrees.y, degrees.z)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().conjugate() * world; }

  void translate(Vec3 delta) { setPosition(position() + delta); }
  void rotate(Vec3 eulerDegrees);  // about the local axes
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 target, Vec3 up = Vec3::up());

  Transform* parent() const { return parent_; }
  // Re-parents; keeps the world pose when `keepWorldPose`, else keeps the local values.
  void setParent(Transform* parent, bool keepWorldPose = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  Transform* find(std::string_view name) const;  // direct child by name, active or not
  Transform* root();

  // Bumped on every change of this transform or an ancestor's; systems that
  // mirror transforms (physics) compare it to skip unchanged objects.
  uint64_t version() const {
    uint64_t v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_) v = v > p->localVersion_ ? v : p->localVersion_;
    return v;
  }

  // This transform's own last change (local values or parent), ancestors left
  // out; and its own last change of scale or parent alone. A system that
  // walks the chain itself can tell from these what a change could affect.
  uint64_t localVersion() const { return localVersion_; }
  uint64_t scaleOrParentVersion() const { return scaleOrParentVersion_; }
  // The latest version handed out to any transform: a change made after this
  // call gets a greater one.
  static uint64_t latestVersion() { return versionCounter_; }

  // A system that mirrors this transform (physics) watches it. A change of a
  // watched transform, or of an ancestor of one, queues the changed transform
  // once in its engine's moved list (Engine::takeMovedTransforms); the watcher
  // then looks only below the queued ones for what moved.
  void watch() { addWatches(1); }
  void unwatch() { addWatches(-1); }
  int watches() const { return watches_; }                 // on this transform itself
  bool watchedBelow() const { return watchedBelow_ > 0; }  // here or in a descendant
  // Physics keeps here its record of the first collider on this transform,
  // the others chained behind it, so that a moved transform leads straight
  // to its colliders. Physics sets and clears it; the transform never reads it.
  ColliderState* colliderLink() const { return colliderLink_; }
  void setColliderLink(ColliderState* first) { colliderLink_ = first; }

 private:
  friend class Scene;
  friend class Engine;
  void markChanged() {
    localVersion_ = ++versionCounter_;
    if (watchedBelow_ > 0 && !queued_) queueMoved();
  }
  void addWatches(int n);
  void queueMoved();

  static inline uint64_t versionCounter_ = 1;  // the latest version handed out

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t localVersion_ = 1;
  uint64_t scaleOrParentVersion_ = 1;
  int watches_ = 0;
  int watchedBelow_ = 0;
  bool queued_ = false;
  ColliderState* colliderLink_ = nullptr;
};

}  // namespace engine
