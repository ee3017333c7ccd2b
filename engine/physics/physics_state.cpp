/*
 * Looks up body and collider records by serial, and traces a Bullet hit back to its collider.
 */
#include "engine/physics/physics_state.h"

#include <algorithm>

namespace engine {
namespace {

template <class T>
T* findBySerial(const std::vector<std::unique_ptr<T>>& list, uint64_t serial) {
  auto it = std::lower_bound(list.begin(), list.end(), serial,
                             [](const std::unique_ptr<T>& s, uint64_t v) { return s->serial < v; });
  // The search stops at the next larger serial when one is gone: 5 in {3, 7} lands on 7.
  return it != list.end() && (*it)->serial == serial ? it->get() : nullptr;
}

}  // namespace

BodyState* PhysicsRecords::findBody(uint64_t serial) const { return findBySerial(bodies, serial); }
ColliderState* PhysicsRecords::findCollider(uint64_t serial) const { return findBySerial(colliders, serial); }

ColliderState* memberOf(const btCollisionObject* o, int part, int index) {
  if (ColliderState* c = colliderOf(o)) return c;
  BodyState* b = bodyOf(o);
  if (!b || b->solids.empty()) return nullptr;
  // rebuildCompound adds children in `solids` order, so the child index fits both.
  if (part < 0 && index >= 0 && index < static_cast<int>(b->solids.size()))
    return b->solids[static_cast<size_t>(index)];
  for (ColliderState* c : b->solids)
    if (c->isMesh) return c;
  // With several solids and no mesh the hit is ambiguous, so null.
  return b->solids.size() == 1 ? b->solids.front() : nullptr;
}

}  // namespace engine
