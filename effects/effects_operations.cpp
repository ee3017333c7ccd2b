/*
 * Makes the effects' methods callable by name, so that a sender needs neither the receiver's type
 * nor its header. Registration files each method under its class name, and sendMessage() looks it
 * up again through the className() of each behaviour on the target. Slider handlers take a float,
 * so they go through an adapter that first converts the argument.
 */
#include "effects/effects_operations.h"

#include <charconv>
#include <string>
#include <variant>

#include "effects/clouds.h"
#include "effects/shadows.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace effects {
namespace {

using engine::Reflection;

// A slider handler called by name with its value as text; text that is not a
// number is ignored, as a slider ignores a value it cannot show.
void addSlider(std::string_view name, void (Clouds::*handler)(float)) {
  Reflection::addOperation(Clouds::kClassName, name,
                           {[handler](engine::Behaviour* b, const engine::OperationArg& arg) {
                              float value = 0;
                              if (const auto* text = std::get_if<std::string>(&arg)) {
                                const char* end = text->data() + text->size();
                                // The whole text must be used up: "0.5" passes, while "0.5x" stops
                                // early and is ignored.
                                if (std::from_chars(text->data(), end, value).ptr != end || text->empty())
                                  return;
                              } else if (const auto* whole = std::get_if<int>(&arg)) {
                                value = static_cast<float>(*whole);
                              } else {
                                return;
                              }
                              (static_cast<Clouds*>(b)->*handler)(value);
                            },
                            false, engine::ArgKind::Any});
}

}  // namespace

// These strings must match the ones senders use, such as those Clouds passes to its shadow; a name
// without a match is skipped silently.
void registerEffectsOperations() {
  Reflection::add<Clouds>("UpdateOldps", &Clouds::UpdateOldps);
  Reflection::add<Clouds>("PanelPass", &Clouds::PanelPass);
  addSlider("DensitySlider", &Clouds::DensitySlider);
  addSlider("DarknessSlider", &Clouds::DarknessSlider);
  addSlider("TransparencySlider", &Clouds::TransparencySlider);
  addSlider("SizeSlider", &Clouds::SizeSlider);
  addSlider("SpeedSlider", &Clouds::SpeedSlider);

  Reflection::add<Shadows>("SetNoise", &Shadows::SetNoise);
  Reflection::add<Shadows>("SetSpeed", &Shadows::SetSpeed);
  Reflection::add<Shadows>("SetDistance", &Shadows::SetDistance);
  Reflection::add<Shadows>("ChangeShadow_transparency", &Shadows::ChangeShadow_transparency);
  Reflection::add<Shadows>("ApplyTexture", &Shadows::ApplyTexture);
}

bool sendMessage(engine::SceneObject& target, std::string_view name) {
  bool heard = false;
  for (const auto& component : target.components()) {
    auto* behaviour = dynamic_cast<engine::Behaviour*>(component.get());
    // Components that are not behaviours have no class name to look up.
    if (!behaviour) continue;
    if (const engine::Operation* op = Reflection::find(behaviour->className(), name)) {
      // The walk goes on after a match, so several behaviours on one object can all receive the
      // message.
      op->call(behaviour, {});
      heard = true;
    }
  }
  return heard;
}

}  // namespace effects
