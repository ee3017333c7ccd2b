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
//
// Fingers on a touch screen are touches, each on its own, so that several
// buttons can be held at once (a pedal and a steering button); their
// positions (SDL's run from 0 to 1 across the window) are scaled to the
// drawable size given. The mouse events SDL makes up from a finger are
// ignored: the finger already counts. Losing focus lifts every finger.
void applyInputEvent(const SDL_Event& event, InputState& input, float pixelScale = 1, float drawableWidth = 0,
                     float drawableHeight = 0);

}  // namespace engine
