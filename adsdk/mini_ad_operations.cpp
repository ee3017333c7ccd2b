/*
 * Makes the icon, fader and panel methods callable by name. Small templates wrap a member pointer
 * in a lambda that casts the behaviour to its class and calls it; timed sequences are also handed
 * to startRoutine. registerMiniAdOperations applies the same icon list to the five icon classes,
 * so a new icon operation is added in one place.
 */
#include "adsdk/mini_ad_operations.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "adsdk/mini_ad_hide.h"
#include "adsdk/mini_ad_icon_scripts.h"
#include "adsdk/screen_fader.h"
#include "adsdk/slide_show.h"
#include "engine/core/reflection.h"

namespace adsdk {
namespace {

using engine::ArgKind;
using engine::Behaviour;
using engine::OperationArg;

template <class T>
void addHandler(std::string_view name, void (CrossPromoIcon::*handler)()) {
  // The handler belongs to the shared base, but the entry is filed under T's own class name, so
  // each icon class needs its own registration.
  engine::Reflection::addOperation(
      T::kClassName, name,
      {[handler](Behaviour* b, const OperationArg&) { (static_cast<T*>(b)->*handler)(); }, false,
       ArgKind::None});
}

template <class T>
void addSequence(std::string_view name, engine::Routine (CrossPromoIcon::*sequence)()) {
  engine::Reflection::addOperation(T::kClassName, name,
                                   {[sequence](Behaviour* b, const OperationArg&) {
                                      // The cast is unchecked and holds only while the operation
                                      // is run on an object of class T.
                                      auto* icon = static_cast<T*>(b);
                                      // The icon itself runs the routine; calling the sequence
                                      // without startRoutine would only produce a Routine object.
                                      icon->startRoutine((icon->*sequence)());
                                    },
                                    false, ArgKind::None});
}

template <class T>
void addIconOperations() {
  addHandler<T>("OnMiniaddicon", &CrossPromoIcon::OnMiniaddicon);
  addHandler<T>("setback", &CrossPromoIcon::setback);
  addHandler<T>("setforth", &CrossPromoIcon::setforth);
  addHandler<T>("onmove", &CrossPromoIcon::onmove);
  addHandler<T>("setoriginalpos", &CrossPromoIcon::setoriginalpos);
  addSequence<T>("Temp_atbackend_GetAddPackage", &CrossPromoIcon::Temp_atbackend_GetAddPackage);
  addSequence<T>("GetAddPackage", &CrossPromoIcon::GetAddPackage);
  addSequence<T>("GetAddPackage0", &CrossPromoIcon::GetAddPackage0);
  addSequence<T>("GetAddPackage1", &CrossPromoIcon::GetAddPackage1);
  addSequence<T>("GetAddPackage2", &CrossPromoIcon::GetAddPackage2);
  addSequence<T>("goblack", &CrossPromoIcon::goblack);
  addSequence<T>("goblack2", &CrossPromoIcon::goblack2);
}

// Accepts a whole number or a text: 2 gives 2.0 and "0.5" gives 0.5. Text that does not begin with
// a number gives 0, as does any other kind of argument.
float speedOf(const OperationArg& arg) {
  if (const int* whole = std::get_if<int>(&arg)) return static_cast<float>(*whole);
  if (const std::string* text = std::get_if<std::string>(&arg)) return std::strtof(text->c_str(), nullptr);
  return 0;
}

// ArgKind::Any is declared because the speed may come as a number or as text; speedOf sorts out
// which.
void addFade(std::string_view name, void (ScreenFader::*fade)(float)) {
  engine::Reflection::addOperation(
      ScreenFader::kClassName, name,
      {[fade](Behaviour* b, const OperationArg& a) { (static_cast<ScreenFader*>(b)->*fade)(speedOf(a)); },
       false, ArgKind::Any});
}

}  // namespace

void registerMiniAdOperations() {
  addIconOperations<MiniADdIcon_script>();
  addIconOperations<MiniADdIcon2_script>();
  addIconOperations<MiniADdIcon3_script>();
  addIconOperations<MiniADdIcon4_script>();
  addIconOperations<MiniADdIcon5_script>();
  addFade("FadeToBlack", &ScreenFader::FadeToBlack);
  addFade("FadeToClear", &ScreenFader::FadeToClear);
  engine::Reflection::add<SlideShow>("HideMiniAd", &SlideShow::HideMiniAd);
  engine::Reflection::add<MiniAd_Hide>("HideMiniAd", &MiniAd_Hide::HideMiniAd);
}

}  // namespace adsdk
