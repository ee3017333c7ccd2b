// A text label.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_types.h"

namespace engine {

// Where the text sits in its widget rect.
enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Behaviour {
  BY_BEHAVIOUR(Text)
 public:
  std::string text;     // UTF-8; '\n' breaks lines
  float fontSize = 14;  // reference pixels
  Color color{0.196f, 0.196f, 0.196f, 1};
  TextAlignment alignment = TextAlignment::UpperLeft;
  // Labels let the pointer through to what lies under them unless asked otherwise.
  bool raycastTarget = false;
};

}  // namespace engine
