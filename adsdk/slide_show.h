// SlideShow: the mini-ad panel's pictures, one at a time, each for changeTime.
// The count runs on every pass of the immediate-mode UI (two a frame), so with
// the default of 8 a picture stays up for about 4 seconds of scaled time, and
// at time scale 0 the picture never changes.
//
// Empty slots are passed over: the show cycles through the pictures the scene
// has filled in, and with none at all it does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
}

namespace adsdk {

class SlideShow : public engine::Behaviour {
  BY_BEHAVIOUR(SlideShow)
 public:
  std::vector<engine::SceneObject*> miniAd =
      std::vector<engine::SceneObject*>(5, nullptr);  // pictures in order
  float changeTime = 8;                        // seconds each picture stays up, counted per UI pass (s)
  int32_t currentSlide = 0;                    // index of the picture shown
  float timeSinceLastSlide = 0;                // time counted since the last change (s)
  engine::SceneObject* MiniAdPanel = nullptr;  // the whole panel

  // Switches every picture off and the current one on.
  void start() override;
  // Moves to the next picture once the count exceeds changeTime, then counts the frame's scaled time.
  void onGui(engine::GuiPass pass) override;

  // Button: switches the panel off.
  void HideMiniAd();

 private:
  void showOnly(int32_t slide);
  // The first filled slot from `from` on, wrapping round; -1 when every slot is empty.
  int32_t filledFrom(int32_t from) const;
};

}  // namespace adsdk
