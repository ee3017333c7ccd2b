/*
 * Enters calls into the engine's reflection registry under a class name and an operation name, so
 * that a caller holding only text can reach the SDK. Three groups go in one after another:
 * statics, the start-up scripts, and the mini-ad icons with their faders and slides. Where an
 * operation takes an argument, a small wrapper turns the engine's variant into the text, integer
 * or float that the target expects, and the entry records which kind it takes.
 */
#include "adsdk/adsdk_operations.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "adsdk/game_start_script.h"
#include "adsdk/mini_ad_hide.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/pelmora_ads.h"
#include "adsdk/screen_fader.h"
#include "adsdk/sdk_utils.h"
#include "adsdk/show_loading_panel.h"
#include "adsdk/slide_show.h"
#include "engine/core/reflection.h"

namespace adsdk {
namespace {

using engine::ArgKind;
using engine::Behaviour;
using engine::OperationArg;
using engine::Reflection;

void addStaticOperations() {
  Reflection::addStatic(
      "UtilsLumoSdk", "Log", [](const OperationArg& a) { UtilsLumoSdk::Log(engine::argText(a)); },
      ArgKind::Text);
  Reflection::addStatic(
      "UtilsLumoSdk", "setRating", [](const OperationArg&) { UtilsLumoSdk::setRating(); }, ArgKind::None);
  Reflection::addStatic(
      "PelmoraAds", "InitializeAllAdNetworks",
      [](const OperationArg&) { PelmoraAds::InitializeAllAdNetworks(); }, ArgKind::None);
  Reflection::addStatic(
      "PelmoraAds", "VideoAdRewardedEvent",
      [](const OperationArg& a) { PelmoraAds::VideoAdRewardedEvent(engine::argInt(a)); }, ArgKind::Int);
}

// An operation of the start-up script that takes one text.
void addStartUpTextOperation(std::string_view name, void (*call)(GameStartScript&, std::string)) {
  Reflection::addOperation(GameStartScript::kClassName, name,
                           {[call](Behaviour* b, const OperationArg& a) {
                              // static_cast makes no run-time check, so the behaviour passed in
                              // must really be a GameStartScript, the class the entry is
                              // registered under.
                              call(*static_cast<GameStartScript*>(b), engine::argText(a));
                            },
                            false, ArgKind::Text});
}

void addStartUpOperations() {
  Reflection::addSequence<GameStartScript>("userDetailsXmlPath1", &GameStartScript::userDetailsXmlPath1);
  Reflection::add<GameStartScript>("userDetailsXmlPath", &GameStartScript::userDetailsXmlPath);
  // LoadFile returns a routine instead of finishing its work in the call, so the wrapper hands it
  // to startRoutine on the same script. The other three text operations are plain calls.
  addStartUpTextOperation("LoadFile",
                          [](GameStartScript& s, std::string file) { s.startRoutine(s.LoadFile(file)); });
  addStartUpTextOperation("temp_parsingxml",
                          [](GameStartScript& s, std::string obj) { s.temp_parsingxml(std::move(obj)); });
  addStartUpTextOperation("NetworkCallFailure",
                          [](GameStartScript& s, std::string error) { s.NetworkCallFailure(error); });
  addStartUpTextOperation("NetworkCallSuccess",
                          [](GameStartScript& s, std::string data) { s.NetworkCallSuccess(data); });

  Reflection::add<ShowLoadingPanel>("OpenNewGameStoreLink", &ShowLoadingPanel::OpenNewGameStoreLink);
  Reflection::add<ShowLoadingPanel>("CanceledNewGameStoreLink", &ShowLoadingPanel::CanceledNewGameStoreLink);
}

// A handler every icon script inherits from CrossPromoIcon, under the icon script's own class name.
template <class T>
void addIconHandler(std::string_view name, void (CrossPromoIcon::*handler)()) {
  // The member pointer belongs to the base and is applied to a T, so T must derive from
  // CrossPromoIcon.
  Reflection::addOperation(
      T::kClassName, name,
      {[handler](Behaviour* b, const OperationArg&) { (static_cast<T*>(b)->*handler)(); }, false,
       ArgKind::None});
}

// Runs once per icon class because entries are keyed by T::kClassName. One more line here gives a
// new CrossPromoIcon handler to all five scripts.
template <class T>
void addIconOperations() {
  addIconHandler<T>("OnMiniaddicon", &CrossPromoIcon::OnMiniaddicon);
  addIconHandler<T>("setback", &CrossPromoIcon::setback);
  addIconHandler<T>("setforth", &CrossPromoIcon::setforth);
  addIconHandler<T>("onmove", &CrossPromoIcon::onmove);
  addIconHandler<T>("setoriginalpos", &CrossPromoIcon::setoriginalpos);
  // The member pointer's type names CrossPromoIcon and not T, hence the second template argument.
  Reflection::addSequence<T, CrossPromoIcon>("Temp_atbackend_GetAddPackage",
                                             &CrossPromoIcon::Temp_atbackend_GetAddPackage);
  Reflection::addSequence<T, CrossPromoIcon>("GetAddPackage", &CrossPromoIcon::GetAddPackage);
  Reflection::addSequence<T, CrossPromoIcon>("GetAddPackage0", &CrossPromoIcon::GetAddPackage0);
  Reflection::addSequence<T, CrossPromoIcon>("GetAddPackage1", &CrossPromoIcon::GetAddPackage1);
  Reflection::addSequence<T, CrossPromoIcon>("GetAddPackage2", &CrossPromoIcon::GetAddPackage2);
  Reflection::addSequence<T, CrossPromoIcon>("goblack", &CrossPromoIcon::goblack);
  Reflection::addSequence<T, CrossPromoIcon>("goblack2", &CrossPromoIcon::goblack2);
}

// An integer 2 gives 2.0 and the text "0.8" gives 0.8. strtof stops at the first character it
// can't use, so "1.5x" gives 1.5 and "abc" gives 0, the same as an argument of another kind. The
// decimal point it expects follows the process's C locale.
float speedOf(const OperationArg& arg) {
  if (const int* whole = std::get_if<int>(&arg)) return static_cast<float>(*whole);
  if (const std::string* text = std::get_if<std::string>(&arg)) return std::strtof(text->c_str(), nullptr);
  return 0;
}

// ArgKind::Any is needed because the speed may come as a number or as text; speedOf sorts that out
// at call time.
void addFade(std::string_view name, void (ScreenFader::*fade)(float)) {
  Reflection::addOperation(
      ScreenFader::kClassName, name,
      {[fade](Behaviour* b, const OperationArg& a) { (static_cast<ScreenFader*>(b)->*fade)(speedOf(a)); },
       false, ArgKind::Any});
}

void addMiniAdOperations() {
  addIconOperations<MiniADdIcon_script>();
  addIconOperations<MiniADdIcon2_script>();
  addIconOperations<MiniADdIcon3_script>();
  addIconOperations<MiniADdIcon4_script>();
  addIconOperations<MiniADdIcon5_script>();
  addFade("FadeToBlack", &ScreenFader::FadeToBlack);
  addFade("FadeToClear", &ScreenFader::FadeToClear);
  // Both classes use the same operation name; the class name keeps the two entries apart.
  Reflection::add<SlideShow>("HideMiniAd", &SlideShow::HideMiniAd);
  Reflection::add<MiniAd_Hide>("HideMiniAd", &MiniAd_Hide::HideMiniAd);
}

}  // namespace

void registerAdsdkOperations() {
  addStaticOperations();
  addStartUpOperations();
  addMiniAdOperations();
}

}  // namespace adsdk
