// Names of the scenery effects' public operations, for messages, delayed
// calls and scenarios ("Clouds.DarknessSlider" with "0.5").
#pragma once

#include <string_view>

namespace engine {
class SceneObject;
}

namespace effects {

// Safe to call more than once.
void registerEffectsOperations();

// Calls the operation `name` on every behaviour of `target` whose class
// registered it, enabled or not; false when none did.
bool sendMessage(engine::SceneObject& target, std::string_view name);

}  // namespace effects
