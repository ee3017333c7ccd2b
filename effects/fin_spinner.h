// Registered as "PlaneFinzRot", the name scenes and scenarios use.
// Spins the four fin or propeller parts of a model about their own z axes.
#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace effects {

class PlaneFinzRot : public engine::Behaviour {
  BY_BEHAVIOUR(PlaneFinzRot)
 public:
  static constexpr int kParts = 4;

  // The parts to spin, in the order 0..3. Empty entries are skipped; entries
  // past the fourth are left alone, and fewer than four spin those there are.
  std::vector<engine::SceneObject*> Finzz = std::vector<engine::SceneObject*>(kParts, nullptr);
  float speed = 0;  // degrees per second of game time

  void update() override;
};

}  // namespace effects
