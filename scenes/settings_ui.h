// Widgets both the main menu and the driving scene use: the settings screen
// and the frame that marks the button or row chosen from the keyboard.
#pragma once

#include "engine/ui/ui_types.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace driving {
class SettingsPanel;
}

namespace scenes {

// An amber frame just outside a widget of `size` (reference pixels), as its
// child; off until the keys choose the widget.
engine::SceneObject& focusFrame(engine::Scene& s, engine::SceneObject& widget, engine::Vec2 size);

// The settings screen "SettingsPanel" over the whole canvas, off; its rows'
// buttons are "<Row>Less" and "<Row>More", its close button "SettingsBackbtn".
driving::SettingsPanel& buildSettingsPanel(engine::Scene& s, engine::SceneObject& canvas);

}  // namespace scenes
