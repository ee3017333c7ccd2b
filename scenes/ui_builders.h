// Small builders of widget objects that the menu and start screens share: a
// coloured rect, a label filling its parent, a title with a soft shadow and
// the night backdrop with its road.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_types.h"
#include "scenes/ui_style.h"

namespace engine {
class Scene;
class SceneObject;
class Text;
}  // namespace engine

namespace scenes::ui {

// A rect of `color` placed by its anchor, position and size (reference pixels).
engine::SceneObject& widget(engine::Scene& s, const std::string& name, engine::SceneObject& parent,
                            engine::Vec2 position, engine::Vec2 size, engine::Color color,
                            engine::Vec2 anchor = {0.5f, 0.5f});

// A picture drawn in code ("Icon"), centred on its parent at `size`, not
// taking the pointer.
engine::Image& icon(engine::Scene& s, engine::SceneObject& parent, engine::Image::Icon kind,
                    engine::Vec2 size, engine::Color color = style::kWhite);

// A centred text "Label" stretched over its parent.
engine::Text& label(engine::Scene& s, engine::SceneObject& parent, const std::string& text, float fontSize,
                    engine::Color color = style::kWhite);

// A text in a rect of its own, with a soft shadow a few pixels down and right
// (the shadow is `name` + "Shadow").
void title(engine::Scene& s, engine::SceneObject& parent, const std::string& name, engine::Vec2 position,
           engine::Vec2 size, const std::string& text, float fontSize, engine::Color color);

// The night backdrop's lower part: a ground band and a road with its markings,
// none of which takes the pointer.
void backdrop(engine::Scene& s, engine::SceneObject& background);

}  // namespace scenes::ui
