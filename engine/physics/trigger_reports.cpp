#include "engine/physics/trigger_reports.h"

#include <algorithm>
#include <iterator>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void TriggerReports::afterStep(btCollisionDispatcher& dispatcher) {
  findOverlaps(dispatcher);
  if (found_ != overlaps_) setOverlaps(found_);
}

// Trigger overlaps from the narrowphase: contact points at or below zero
// distance between a trigger and anything it may hear. The manifolds are
// emptied once read: a persistent point is only re-measured along its old
// normal, so one kept from the entry would outlive the overlap. Triggers
// never reach the solver, so only this step's points count.
void TriggerReports::findOverlaps(btCollisionDispatcher& dispatcher) {
  found_.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const ColliderState* t0 = colliderOf(o0);
    const ColliderState* t1 = colliderOf(o1);
    if (!(t0 && t0->trigger) && !(t1 && t1->trigger)) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > 0) continue;
      const ColliderState* a = memberOf(o0, p.m_partId0, p.m_index0);
      const ColliderState* b = memberOf(o1, p.m_partId1, p.m_index1);
      if (!a || !b || a == b) continue;
      found_.push_back({std::min(a->serial, b->serial), std::max(a->serial, b->serial)});
    }
    m->clearManifold();
  }
  std::stable_sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
}

// Who hears what for a set of overlaps: a collider's own object when it holds
// no body, and the owner body's object once per other collider.
std::vector<Hearing> TriggerReports::hearingsOf(const std::vector<OverlapPair>& pairs) const {
  std::vector<Hearing> out;
  auto hear = [&out](const ColliderState& x, const ColliderState& y) {
    if (!x.body || &x.body->body->object() != &x.collider->object())
      out.push_back({x.serial, y.serial, false});
    if (x.body) out.push_back({x.body->serial, y.serial, true});
  };
  for (const OverlapPair& p : pairs) {
    const ColliderState* a = records_.findCollider(p.a);
    const ColliderState* b = records_.findCollider(p.b);
    if (!a || !b) continue;
    hear(*a, *b);
    hear(*b, *a);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Moves to a new overlap set: queues exits, then enters, each in serial
// order, and delivers them.
void TriggerReports::setOverlaps(std::vector<OverlapPair> next) {
  if (next == overlaps_) return;
  std::vector<Hearing> nextHeard = hearingsOf(next);
  std::vector<Hearing> gone, began;
  std::set_difference(heard_.begin(), heard_.end(), nextHeard.begin(), nextHeard.end(),
                      std::back_inserter(gone));
  std::set_difference(nextHeard.begin(), nextHeard.end(), heard_.begin(), heard_.end(),
                      std::back_inserter(began));
  overlaps_ = std::move(next);
  heard_ = std::move(nextHeard);
  for (const Hearing& h : gone) reports_.push_back({h, false});
  for (const Hearing& h : began) reports_.push_back({h, true});
  deliver();
}

void TriggerReports::dropOverlapsOf(uint64_t serial) {
  std::vector<OverlapPair> next = overlaps_;
  std::erase_if(next, [serial](const OverlapPair& p) { return p.a == serial || p.b == serial; });
  if (next.size() != overlaps_.size()) setOverlaps(std::move(next));
}

void TriggerReports::forget(uint64_t serial) {
  std::erase_if(overlaps_, [serial](const OverlapPair& p) { return p.a == serial || p.b == serial; });
  std::erase_if(heard_, [serial](const Hearing& h) { return h.listener == serial || h.other == serial; });
  std::erase_if(reports_, [serial](const Report& r) {
    return r.hearing.listener == serial || r.hearing.other == serial;
  });
}

SceneObject* TriggerReports::listenerOf(const Hearing& h) const {
  if (h.wholeBody) {
    const BodyState* b = records_.findBody(h.listener);
    return b ? &b->body->object() : nullptr;
  }
  const ColliderState* c = records_.findCollider(h.listener);
  return c ? &c->collider->object() : nullptr;
}

// Calls the behaviours. A handler may switch objects off, destroy them or
// change bodies: what that causes is queued behind and delivered by this
// same loop, and every report looks its parties up again by serial.
void TriggerReports::deliver() {
  if (delivering_) return;
  delivering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering_};
  while (!reports_.empty()) {
    const Report r = reports_.front();
    reports_.pop_front();
    SceneObject* listener = listenerOf(r.hearing);
    if (!listener) continue;
    std::vector<Behaviour*> hearers;
    for (const auto& comp : listener->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) hearers.push_back(b);
    for (Behaviour* b : hearers) {
      const ColliderState* other = records_.findCollider(r.hearing.other);
      if (!other || listenerOf(r.hearing) != listener) break;
      if (!b->isActiveAndEnabled()) continue;
      if (r.enter)
        b->onTriggerEnter(*other->collider);
      else
        b->onTriggerExit(*other->collider);
    }
  }
}

}  // namespace engine
