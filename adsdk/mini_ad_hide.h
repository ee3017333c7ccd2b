// MiniAd_Hide: one picture of the mini-ad panel (on an object with a UI image)
// and its close button, which shows only while the picture has an image.
#pragma once

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}

namespace adsdk {

class MiniAd_Hide : public engine::Behaviour {
  BY_BEHAVIOUR(MiniAd_Hide)
 public:
  engine::SceneObject* closebtn = nullptr;      // the picture's close button
  engine::SceneObject* MiniADPanell = nullptr;  // the panel; carried, not used

  // The close button is on exactly when this object's UI image has an image.
  void update() override;

  // Button: switches this object off.
  void HideMiniAd();
};

}  // namespace adsdk
