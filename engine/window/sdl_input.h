// SDL events to engine input, apart from the window so it can be fed by hand.
#pragma once

#include <SDL.h>

#include "engine/core/input.h"

namespace engine {

// Applies one event to the input state: key, mouse and controller events set
// what is held and what was pressed this frame. Losing focus lets go of
// every key and the mouse button, and unplugging a controller centres its
// sticks and releases its buttons, so nothing stays held. Other events are ignored.
// Mouse positions are multiplied by `pixelScale`: drawable pixels per window
// unit, above 1 on a high-density display.
void applyInputEvent(const SDL_Event& event, InputState& input, float pixelScale = 1);

}  // namespace engine
