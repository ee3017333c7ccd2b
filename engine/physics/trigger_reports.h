// Trigger overlaps found after each step, turned into onTriggerEnter/Exit
// reports for the behaviours that hear them. Internal to engine/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/physics/physics_state.h"

namespace engine {

class SceneObject;

// A trigger overlap between two colliders, by serial, low first.
struct OverlapPair {
  uint64_t a = 0, b = 0;
  auto operator<=>(const OverlapPair&) const = default;
};

// What one listener has heard: `listener` is a collider serial, or a body
// serial when `wholeBody`; `other` is the collider it overlaps.
struct Hearing {
  uint64_t listener = 0;
  uint64_t other = 0;
  bool wholeBody = false;
  auto operator<=>(const Hearing&) const = default;
};

class TriggerReports {
 public:
  explicit TriggerReports(const PhysicsRecords& records) : records_(records) {}

  // Reads this step's trigger overlaps from the dispatcher's contacts and
  // reports what began and ended since the last step.
  void afterStep(btCollisionDispatcher& dispatcher);
  // Ends the overlaps of a collider that left the world: the other sides
  // hear it leave at once.
  void dropOverlapsOf(uint64_t serial);
  // Silently drops everything about a collider or body that is going away.
  void forget(uint64_t serial);

 private:
  struct Report {
    Hearing hearing;
    bool enter = false;
  };

  void findOverlaps(btCollisionDispatcher& dispatcher);
  std::vector<Hearing> hearingsOf(const std::vector<OverlapPair>& pairs) const;
  void setOverlaps(std::vector<OverlapPair> next);
  SceneObject* listenerOf(const Hearing& h) const;
  void deliver();

  const PhysicsRecords& records_;
  // Overlaps found after the last step (less those that left since), what
  // each listener has been told, and reports not yet delivered.
  std::vector<OverlapPair> overlaps_;
  std::vector<OverlapPair> found_;  // this step's, kept to spare an allocation per step
  std::vector<Hearing> heard_;
  std::deque<Report> reports_;
  bool delivering_ = false;
};

}  // namespace engine
