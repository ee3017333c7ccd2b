// A bar whose value lies in [minValue, maxValue], optionally whole numbers only.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Slider : public Behaviour {
  BY_BEHAVIOUR(Slider)
 public:
  // Set the range before the value: the value is fitted to the range when it is set.
  // A reversed range (min above max) is taken as the range between the two.
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;

  Color backgroundColor{0.25f, 0.25f, 0.25f, 1};
  Color fillColor{0.2f, 0.7f, 0.2f, 1};

  // Called with the new value each time it changes (not when it is set to what it was).
  std::vector<std::function<void(float)>> onValueChanged;
  void addListener(std::function<void(float)> listener) { onValueChanged.push_back(std::move(listener)); }

  float value() const { return value_; }
  // Rounds to the nearest whole number (halves away from zero) when
  // `wholeNumbers`, then clamps to the range. Not-a-number is ignored.
  void setValue(float v);
  // Where the value lies in the range, 0..1; 0 for an empty range. What the bar's fill shows.
  float normalizedValue() const;

 private:
  float value_ = 0;
};

}  // namespace engine
