// A circular loading spinner: fills a radial image from empty to full over
// `time` seconds of game time, then starts again from empty.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class Image;
}

namespace effects {

class SpinnerScript : public engine::Behaviour {
  BY_BEHAVIOUR(SpinnerScript)
 public:
  engine::Image* circularSilder = nullptr;  // the spinner image; its fill amount (0..1) is animated
  float time = 0;  // seconds of game time for one full fill; at or below 0 the image stays empty

  // Sets the time scale back to 1 (a spinner can come up while play is
  // paused) and empties the image.
  void start() override;
  void update() override;
};

}  // namespace effects
