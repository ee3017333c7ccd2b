#include "scenes/scenes.h"

#include "adsdk/adsdk_operations.h"
#include "adsdk/game_start_script.h"
#include "adsdk/show_loading_panel.h"
#include "course/course_operations.h"
#include "driving/driving_operations.h"
#include "engine/core/engine.h"
#include "frontend/mediation_ads.h"
#include "scenes/demo_scene.h"
#include "scenes/driving_controls.h"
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
  connectClickSound();
}

void registerOperations() {
  vehicle::registerVehicleOperations();
  course::registerCourseOperations();
  driving::registerDrivingOperations();
  registerDrivingControlsOperations();
  adsdk::registerAdsdkOperations();
  adsdk::registerGameStartScriptOperations();
  adsdk::registerShowLoadingPanelOperations();
  frontend::registerMediationAdsOperations();
}

}  // namespace scenes
