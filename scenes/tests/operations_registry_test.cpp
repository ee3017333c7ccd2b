// Every class with named operations is in the reflection table as soon as the
// folders have registered them, before any scene or behaviour exists: a
// scenario is checked against the table before its first scene is built.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "scenes/scenes.h"

namespace {

struct ClassOperation {
  const char* className;
  const char* operation;  // one operation the class offers
};

const std::vector<ClassOperation> kEveryClassWithOperations{
    // vehicle/
    {"VehicleController", "camreturn"},
    {"Autopilot", "engage"},
    // effects/
    {"Clouds", "DensitySlider"},
    {"Shadows", "SetNoise"},
    // adsdk/
    {"UtilsLumoSdk", "setRating"},
    {"PelmoraAds", "InitializeAllAdNetworks"},
    {"GameStartScript", "LoadFile"},
    {"ShowLoadingPanel", "OpenNewGameStoreLink"},
    {"MiniADdIcon_script", "OnMiniaddicon"},
    {"MiniADdIcon2_script", "GetAddPackage"},
    {"MiniADdIcon3_script", "setback"},
    {"MiniADdIcon4_script", "goblack"},
    {"MiniADdIcon5_script", "onmove"},
    {"ScreenFader", "FadeToBlack"},
    {"SlideShow", "HideMiniAd"},
    {"MiniAd_Hide", "HideMiniAd"},
    // placements/
    {"MediationAds", "showBanner"},
    // course/
    {"player_Car", "changeCameraPosition"},
    {"nos", "NOSDESTROY"},
    {"ParkingbarScript", "completed"},
    {"FailScript", "levelFail"},
    {"Pplayer", "levelFail"},
    {"StrandedVehicle", "recover"},
    // driving/
    {"PlayUI", "OnPause"},
    {"ControlLayout", "useWheel"},
    {"CameraViews", "next"},
    // frontend/
    {"GUIs", "OnPlay"},
    {"NativeAdScene", "initialization"},
};

TEST(OperationsRegistry, EveryClassIsRegisteredBeforeAnySceneExists) {
  scenes::registerOperations();
  std::set<std::string> listed;
  for (const ClassOperation& c : kEveryClassWithOperations) {
    listed.insert(c.className);
    EXPECT_TRUE(engine::Reflection::hasClass(c.className)) << c.className;
    EXPECT_NE(engine::Reflection::find(c.className, c.operation), nullptr)
        << c.className << "." << c.operation;
  }
  // A class registered but missing here would go unchecked: the list is the whole table.
  const std::vector<std::string> registered = engine::Reflection::classes();
  EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), listed);
}

}  // namespace
