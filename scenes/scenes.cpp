#include "scenes/scenes.h"

#include "adsdk/adsdk_operations.h"
#include "course/course_operations.h"
#include "driving/driving_operations.h"
#include "effects/effects_operations.h"
#include "engine/core/engine.h"
#include "frontend/frontend_operations.h"
#include "placements/placements_operations.h"
#include "scenes/demo_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/gui_scene.h"
#include "scenes/sound_wiring.h"
#include "scenes/start_scene.h"
#include "vehicle/vehicle_operations.h"

namespace scenes {

void registerScenes(engine::Engine& engine) {
  // Build order: the start-up screen, the main menu, the driving scene; the
  // demo course comes last and is loaded by name.
  engine.registerScene(kStartScene, buildStartScene);
  engine.registerScene(kGuiScene, buildGuiScene);
  engine.registerScene(kGamePlayScene, buildGamePlayScene);
  engine.registerScene("Demo", buildDemoScene);
  // The click observer belongs to the Button class, not to `engine`, so registering the scenes of
  // a second engine simply sets it again.
  connectClickSound();
}

void registerOperations() {
  // Every folder's operations, so that a scenario can be checked against them
  // before any scene is built.
  vehicle::registerVehicleOperations();
  effects::registerEffectsOperations();
  adsdk::registerAdsdkOperations();
  placements::registerPlacementsOperations();
  course::registerCourseOperations();
  driving::registerDrivingOperations();
  frontend::registerFrontendOperations();
}

}  // namespace scenes
