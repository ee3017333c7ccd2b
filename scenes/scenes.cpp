#include "scenes/scenes.h"

#include "engine/core/engine.h"
#include "adsdk/adsdk_operations.h"
#include "course/course_operations.h"
#include "driving/driving_operations.h"
#include "frontend/mediation_ads.h"
#include "scenes/demo_scene.h"
#include "scenes/gameplay_scene.h"
#include "vehicle/vehicle_operations.h"

namespace scenes {

void registerScenes(engine::Engine& engine) {
  // The game's own scenes ("Start", "GUI", "GamePlay") join here ahead of the
  // demo; until the first two exist the demo stays first, so headless runs
  // still open on a scene.
  engine.registerScene("Demo", buildDemoScene);
  engine.registerScene(kGamePlayScene, buildGamePlayScene);
}

void registerOperations() {
  vehicle::registerVehicleOperations();
  course::registerCourseOperations();
  driving::registerDrivingOperations();
  adsdk::registerAdsdkOperations();
  frontend::registerMediationAdsOperations();
}

}  // namespace scenes
