// Drives the VehicleController on the same object along world waypoints:
// pure-pursuit steering towards a point a look-ahead distance down the path,
// a speed target that slows for tight turns and for the end of the path, and
// a reverse-and-retry when the vehicle is stuck. With no waypoints it drives
// straight ahead at `demoSpeed`. Decisions depend only on the simulation, so a
// run repeats exactly.
//
// `reversing` backs along the waypoints instead. With a hitched Trailer on the
// object it is the trailer's axle that follows the path: pursuit on that axle
// asks for a hitch angle, and the steering holds the hitch at it (feedback on
// the hitch angle whose gain changes sign with the direction of travel, since
// a trailer pushed backwards swings out on its own). With no waypoints it
// backs straight, the trailer kept in line. `thenReverse` chains the two: a
// forward path, then one backed along.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace vehicle {

class VehicleController;

class Autopilot : public engine::Behaviour {
  BY_BEHAVIOUR(Autopilot)
 public:
  std::vector<engine::Vec3> waypoints;  // world positions, in order; the last one is the goal
  // Backed along once `waypoints` is done (drive forward past a bay, then reverse into it):
  // they become the waypoints and `reversing` is set. Empty: the drive ends with `waypoints`.
  std::vector<engine::Vec3> thenReverse;
  float lookAhead = 7;           // shortest distance to the pursued point (m)
  float lookAheadTime = 0.6f;    // look-ahead grows by speed times this (s)
  float cruiseSpeed = 11;        // on straights (m/s)
  float demoSpeed = 6;           // with no waypoints (m/s)
  float cornerAcceleration = 2;  // sideways acceleration allowed through turns (m/s^2)
  float deceleration = 2;        // planned braking towards turns and the goal (m/s^2)
  float arriveRadius = 3;        // a waypoint counts as reached within this (m)
  float goalRadius = 0.5f;       // the last one, where the vehicle stops, within this (m)
  float stuckTime = 2.5f;        // trying to move but not moving this long means stuck (s)
  float reverseTime = 2;         // how long a retry backs up (s)
  bool reversing = false;        // back along the waypoints, rear first (see above)
  float reverseSpeed = 1.4f;     // backing up (m/s)
  float hitchGain = 0.6f;        // how fast a hitch-angle error is closed per metre travelled (1/m)
  float maxHitchAim = 35;        // largest hitch angle the path may ask for (deg)

  bool finished() const { return finished_; }
  bool engaged() const { return engaged_; }
  int nextWaypoint() const { return next_; }

  // Takes the controls from the player and starts again from the first waypoint.
  void engage();
  // Stops driving and gives the controls back to the player.
  void release();

  void start() override;
  void fixedUpdate() override;

 private:
  struct Command {
    float steer = 0;
    float speed = 0;
  };
  Command pursue(engine::Vec3 position, float height, float speed);  // position flat, height its y
  struct PathPoint {
    engine::Vec3 point{};  // the pursued point, `reach` down the path (m)
    float legLength = 0;   // of the current leg (m)
    float along = 0;       // how far along it the position is (m)
  };
  PathPoint pointDownPath(engine::Vec3 position, float reach);
  void backUp(float speed);
  void planPath();
  float steerTowards(engine::Vec3 worldPoint, float speed) const;
  void advanceWaypoints(engine::Vec3 position);

  VehicleController* controller_ = nullptr;
  bool engaged_ = true;
  bool finished_ = false;
  int next_ = 0;
  engine::Vec3 segmentStart_{};  // where the current leg began (m)
  float stuckFor_ = 0;           // (s)
  float reversingFor_ = 0;       // time left backing up (s)
  float retrySteer_ = 0;

  // The remaining path and what depends only on it, made again when a
  // waypoint is reached or the waypoints or turn settings change.
  struct Plan {
    std::vector<engine::Vec3> waypoints;  // from the next one on, as planned for
    int next = -1;
    engine::Vec3 start{};
    float lookAhead = 0;
    float cornerAcceleration = 0;
    std::vector<engine::Vec3> path;  // the leg's start, then the waypoints not yet reached
    std::vector<float> length;       // [i]: from path[i - 1] to path[i]
    std::vector<float> cornerSpeed;  // [i]: speed through the turn at path[i], 0 where none
  };
  Plan plan_;
};

}  // namespace vehicle
