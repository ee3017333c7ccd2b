// A picture or a plain coloured rect, optionally filled only in part.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Image : public Behaviour {
  BY_BEHAVIOUR(Image)
 public:
  enum class FillMethod {
    Simple,     // the whole rect
    Radial360,  // a pie from twelve o'clock, clockwise, covering fillAmount of the turn
  };

  // The outline drawn; a circle or ring is the largest that fits the rect, centred.
  enum class Shape {
    Rect,
    Circle,
    Ring,  // a circle's band, `ringThickness` of the radius wide
  };

  // A picture drawn in code in place of the rect (and of any sprite), the
  // largest that fits the rect, centred, in `color`, turned with the object's
  // rotation about the screen's axis.
  enum class Icon {
    None,
    Pause,          // two upright bars
    Camera,         // a camera body with its lens
    Coin,           // a gold coin, shaded, with a rim (`color` is its gold)
    SteeringWheel,  // rim, three spokes and a hub
    Gamepad,        // a game controller: cross and buttons
    Star,           // a five-pointed star filled in `color` with a thick dark outline: one won
    StarOutline,    // a five-pointed star's outline only, in `color`: one missed (see showStar)
    Arrow,          // an arrow pointing up: a filled head on a thick shaft, in `color`, dark outline
  };

  // What a row of stars stands on: a dark card or dialog, or an amber level card.
  enum class StarGround { Dark, Amber };
  // The colour of a star won and of one missed on `ground`: won, gold on dark and
  // near-black on amber; missed, a light grey outline on dark and a brown one on amber.
  static Color starColour(bool earned, StarGround ground = StarGround::Dark);
  // Makes this image a star won (filled) or missed (hollow) on `ground`, so the
  // two read apart at a glance on either.
  void showStar(bool earned, StarGround ground = StarGround::Dark);

  Color color = Color::white();                // multiplies the sprite's texels
  std::string sprite;                          // texture asset name; empty draws a plain rect of `color`
  FillMethod fillMethod = FillMethod::Simple;  // a radial fill sweeps within the shape
  Shape shape = Shape::Rect;
  Icon icon = Icon::None;
  float ringThickness = 0.25f;  // band width over the radius, for a ring (0..1; 1 is a full circle)
  bool raycastTarget = true;    // takes the pointer, blocking what lies under it

  bool hasSprite() const { return !sprite.empty(); }

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; not-a-number is ignored. Only a radial fill draws it.
  void setFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
