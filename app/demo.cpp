/*
 * Drives the tagged vehicle by autopilot in fixed steps and prints how far it got. Engine, options
 * and trace come from the session, which must already be started. The loop ends at the frame
 * budget or once the autopilot has finished.
 */
#include "app/demo.h"

#include <cmath>
#include <cstdio>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "progress/object_names.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_controller.h"

namespace app {

int runHeadlessDemo(Session& session) {
  engine::Engine& e = session.engine();
  // The demo course leaves the player's saved progress alone.
  if (e.buildIndexOf("Demo") >= 0) e.loadSceneNow("Demo");
  engine::SceneObject* vehicle = e.findWithTag(progress::names::kPlayerTag);
  auto* pilot = vehicle ? vehicle->getComponent<vehicle::Autopilot>() : nullptr;
  if (!pilot) {
    std::fprintf(stderr, "brambleyard: the demo scene has no vehicle with an autopilot\n");
    return 1;
  }
  pilot->setEnabled(true);
  pilot->engage();
  const engine::Vec3 from = vehicle->transform.position();
  // Rounded because the quotient can land just under a whole number: 20 s at 1/60 s is 1200
  // frames.
  const long long frames = std::llround(session.options().demoSeconds / session.options().frameTime);
  double topSpeed = 0;
  for (long long i = 0; i < frames && !pilot->finished(); ++i) {
    e.frame(session.options().frameTime);
    // Without a controller the top speed stays 0 and the drive goes on.
    if (auto* c = vehicle->getComponent<vehicle::VehicleController>())
      topSpeed = std::max<double>(topSpeed, c->speed());
  }
  const engine::Vec3 to = vehicle->transform.position();
  std::printf("demo: scene \"%s\", %lld frames, %.2f s of game time\n", e.scene().name().c_str(),
              engine::Time::frameCount(), engine::Time::time());
  // The distance is the straight line from start to end, so a drive that loops back shows less
  // than it covered.
  std::printf("demo: %s drove %.1f m (top speed %.1f m/s), autopilot %s\n", vehicle->name.c_str(),
              engine::distance(from, to), topSpeed,
              pilot->finished() ? "reached its last waypoint" : "still driving");
  std::printf("demo: %lld trace lines\n", session.trace().lines());
  return 0;
}

}  // namespace app
