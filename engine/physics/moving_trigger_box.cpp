#include "engine/physics/moving_trigger_box.h"

namespace engine {
namespace {

bool contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& min,
              const btVector3& max) {
  for (int k = 0; k < 3; ++k)
    if (min[k] < outerMin[k] || max[k] > outerMax[k]) return false;
  return true;
}

// The bounds the step's refresh gives an object: its shape's, widened by the
// contact breaking threshold.
void boundsOf(const btCollisionObject& o, btVector3& min, btVector3& max) {
  o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  min -= threshold;
  max += threshold;
}

}  // namespace

void startSweep(ColliderState& cs) {
  boundsOf(*cs.object, cs.sweptMin, cs.sweptMax);
  // The step's refresh hands these bounds to the broadphase.
  cs.boxMin = cs.sweptMin;
  cs.boxMax = cs.sweptMax;
}

void coverSweep(ColliderState& cs, btBroadphaseInterface& broadphase, btDispatcher& dispatcher) {
  btBroadphaseProxy* proxy = cs.object->getBroadphaseHandle();
  if (!proxy) return;
  btVector3 min, max;
  boundsOf(*cs.object, min, max);
  if (contains(cs.boxMin, cs.boxMax, min, max)) return;
  cs.sweptMin.setMin(min);
  cs.sweptMax.setMax(max);
  const btVector3 reach(kMaxSweep, kMaxSweep, kMaxSweep);
  if (!contains(min - reach, max + reach, cs.sweptMin, cs.sweptMax)) {
    // Too far: the step's refresh places it as it is, and the sweep starts there.
    startSweep(cs);
    return;
  }
  broadphase.setAabb(proxy, cs.sweptMin, cs.sweptMax, &dispatcher);
  cs.boxMin = cs.sweptMin;
  cs.boxMax = cs.sweptMax;
}

}  // namespace engine
