#include "driving/driving_operations.h"

#include "driving/camera_views.h"
#include "driving/driving_controls.h"
#include "driving/play_ui.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "progress/scene_flags.h"

namespace driving {
namespace {

using engine::Reflection;

}  // namespace

void registerDrivingOperations() {
  // Out of the player's sight, a drive pauses as its pause button does.
  engine::Application::setBackgroundHandler([] {
    PlayUI* ui = PlayUI::inst;
    if (ui && ui->RcPanel && ui->RcPanel->activeInHierarchy()) ui->OnPause();
  });
  // Level layout.
  Reflection::add<PlayUI>("LevelSelection", &PlayUI::LevelSelection);
  Reflection::addSequence<PlayUI>("btnAnimoff", &PlayUI::btnAnimoff);

  // Pause and navigation.
  Reflection::add<PlayUI>("ShowCarCpanel", &PlayUI::ShowCarCpanel);
  Reflection::add<PlayUI>("HideCarCpanel", &PlayUI::HideCarCpanel);
  Reflection::add<PlayUI>("OnPause", &PlayUI::OnPause);
  Reflection::add<PlayUI>("OnResume", &PlayUI::OnResume);
  Reflection::add<PlayUI>("OnRestart", &PlayUI::OnRestart);
  Reflection::add<PlayUI>("OnRetry", &PlayUI::OnRetry);
  Reflection::add<PlayUI>("OnCompleteRestart", &PlayUI::OnCompleteRestart);
  Reflection::add<PlayUI>("OnHome", &PlayUI::OnHome);
  Reflection::add<PlayUI>("OnNext", &PlayUI::OnNext);
  Reflection::add<PlayUI>("cameraReverse", &PlayUI::cameraReverse);

  // Showroom.
  Reflection::add<PlayUI>("CarCheck", &PlayUI::CarCheck);
  Reflection::add<PlayUI>("NextModleBtn", &PlayUI::NextModleBtn);
  Reflection::add<PlayUI>("PreviousModleBtn", &PlayUI::PreviousModleBtn);
  Reflection::add<PlayUI>("buyCars", &PlayUI::buyCars);
  Reflection::add<PlayUI>("textoff", &PlayUI::textoff);
  Reflection::add<PlayUI>("ModleSelctionBtn", &PlayUI::ModleSelctionBtn);
  Reflection::addSequence<PlayUI>("NextCar", &PlayUI::NextCar);
  Reflection::addSequence<PlayUI>("PreviousCar", &PlayUI::PreviousCar);
  Reflection::addSequence<PlayUI>("Loadinghidee", &PlayUI::Loadinghidee);

  // On-screen steering: buttons or the wheel.
  Reflection::add<ControlLayout>("useButtons", &ControlLayout::useButtons);
  Reflection::add<ControlLayout>("useWheel", &ControlLayout::useWheel);

  // The driving camera's next view, as the CAM button gives it.
  Reflection::add<CameraViews>("next", &CameraViews::next);

  // The static flag the main menu reads; scenarios may set it (0 or 1).
  Reflection::addStatic(
      PlayUI::kClassName, "setIsnextClick",
      [](const engine::OperationArg& a) { progress::SceneFlags::isnextClick = engine::argInt(a) != 0; },
      engine::ArgKind::Int);
}

}  // namespace driving
