// Registered as "newone", the name scenes and scenarios use.
// Shows the boost effect: on the first frame, switches on the first child of
// the object tagged "booost".
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}

namespace course {

class newone : public engine::Behaviour {
  BY_BEHAVIOUR(newone)
 public:
  engine::SceneObject* Bostshashka = nullptr;  // the "booost" object, found on the first frame

  void start() override;
};

}  // namespace course
