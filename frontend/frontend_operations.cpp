/*
 * Registers member functions of GUIs and NativeAdScene with the engine's reflection under text
 * names, so that code holding only a name can reach them. Methods that finish within the call go
 * in through add, the two coroutines through addSequence. Registering runs none of the operations
 * and needs no live object of either class.
 */
#include "frontend/frontend_operations.h"

#include "engine/core/reflection.h"
#include "frontend/guis.h"
#include "frontend/native_ad_scene.h"

namespace frontend {
namespace {

using engine::Reflection;

}  // namespace

void registerFrontendOperations() {
  // Main menu.
  Reflection::add<GUIs>("OnPlay", &GUIs::OnPlay);
  Reflection::add<GUIs>("OnQuit", &GUIs::OnQuit);
  Reflection::add<GUIs>("OnQuitYes", &GUIs::OnQuitYes);
  Reflection::add<GUIs>("OnQuitNo", &GUIs::OnQuitNo);
  Reflection::add<GUIs>("rateUs", &GUIs::rateUs);
  Reflection::add<GUIs>("moreApps", &GUIs::moreApps);
  Reflection::add<GUIs>("LevelSelection", &GUIs::LevelSelection);
  Reflection::add<GUIs>("LevelBackbtn", &GUIs::LevelBackbtn);
  Reflection::add<GUIs>("levelp1", &GUIs::levelp1);
  Reflection::add<GUIs>("levelp2", &GUIs::levelp2);
  Reflection::add<GUIs>("levelp3", &GUIs::levelp3);
  Reflection::add<GUIs>("levelp3back", &GUIs::levelp3back);
  Reflection::add<GUIs>("ToggleParkingMode", &GUIs::ToggleParkingMode);
  // Onload returns a Routine that has to be started, so it is registered as a sequence instead of
  // with add.
  Reflection::addSequence<GUIs>("Onload", &GUIs::Onload);

  // Ad SDK start-up.
  Reflection::add<NativeAdScene>("initialization", &NativeAdScene::initialization);
  Reflection::add<NativeAdScene>("ConfigureAdUnits", &NativeAdScene::ConfigureAdUnits);
  Reflection::add<NativeAdScene>("OnSdkInitializedEvent", &NativeAdScene::OnSdkInitializedEvent);
  Reflection::add<NativeAdScene>("showHideMiniAdIcon", &NativeAdScene::showHideMiniAdIcon);
  Reflection::addSequence<NativeAdScene>("delay17seconds", &NativeAdScene::delay17seconds);
}

}  // namespace frontend
