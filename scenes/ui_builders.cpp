/*
 * Builds canvas objects under a given parent by creating a scene object, giving it a RectTransform
 * and then adding an Image or Text. The builders keep no state of their own, and backdrop composes
 * its bands and road marks through widget. Some return the object or component, so a caller can
 * nest or adjust it further.
 */
#include "scenes/ui_builders.h"

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace scenes::ui {

engine::SceneObject& widget(engine::Scene& s, const std::string& name, engine::SceneObject& parent,
                            engine::Vec2 position, engine::Vec2 size, engine::Color color,
                            engine::Vec2 anchor) {
  auto& o = s.create(name, &parent);
  o.addComponent<engine::RectTransform>().place(anchor, position, size);
  o.addComponent<engine::Image>().color = color;
  return o;
}

engine::Image& icon(engine::Scene& s, engine::SceneObject& parent, engine::Image::Icon kind,
                    engine::Vec2 size, engine::Color color) {
  auto& o = s.create("Icon", &parent);
  o.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 0}, size);
  auto& image = o.addComponent<engine::Image>();
  image.icon = kind;
  image.color = color;
  // The picture lies over its parent, so it must let the pointer through for the parent to receive
  // it.
  image.raycastTarget = false;
  return image;
}

engine::Text& label(engine::Scene& s, engine::SceneObject& parent, const std::string& text, float fontSize,
                    engine::Color color) {
  auto& o = s.create("Label", &parent);
  o.addComponent<engine::RectTransform>().stretch();
  auto& t = o.addComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = engine::TextAlignment::MiddleCenter;
  return t;
}

void title(engine::Scene& s, engine::SceneObject& parent, const std::string& name, engine::Vec2 position,
           engine::Vec2 size, const std::string& text, float fontSize, engine::Color color) {
  // The shadow pass runs first, so the shadow is created before the text it belongs to. A title at
  // {0, 200} gets its shadow at {3, 197}.
  for (const bool shadow : {true, false}) {
    auto& o = s.create(shadow ? name + "Shadow" : name, &parent);
    o.addComponent<engine::RectTransform>().place(
        {0.5f, 0.5f}, position + (shadow ? engine::Vec2{3, -3} : engine::Vec2{0, 0}), size);
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = shadow ? style::kShadow : color;
    t.alignment = engine::TextAlignment::MiddleCenter;
  }
}

void backdrop(engine::Scene& s, engine::SceneObject& background) {
  auto& ground = widget(s, "Ground", background, {0, 130}, {1280, 260}, style::kGround, {0.5f, 0});
  auto& road = widget(s, "Road", ground, {0, -10}, {1280, 100}, style::kRoad);
  // Ground and road reach both edges of a screen wider than 16:9, where the
  // canvas gives the extra room to the sides; the marks run on past 1280.
  for (engine::SceneObject* o : {&ground, &road}) {
    // Safe to dereference because widget gave both objects a RectTransform and an Image.
    auto& rect = *o->getComponent<engine::RectTransform>();
    rect.anchorMin.x = 0;
    rect.anchorMax.x = 1;
    // With the anchors at the parent's two sides, sizeDelta is extra width on top of the parent's,
    // so the 1280 set above must go.
    rect.sizeDelta.x = 0;
    o->getComponent<engine::Image>()->raycastTarget = false;
  }
  // Marks are 120 apart with 56 gaps: centres run from -1080 to 1080 (i = 18), outer edges to 1112
  // either side.
  for (int i = 0; i < 19; ++i)
    widget(s, "RoadMark", road, {-1080.0f + 120.0f * static_cast<float>(i), 0}, {64, 8}, style::kAmber);
}

}  // namespace scenes::ui
