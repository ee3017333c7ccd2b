/*
 * Cycles through the filled slots of a picture list: start() and onGui() pick a slot with
 * filledFrom() and pass it to showOnly(), -1 included, while the clock advances only in onGui().
 */
#include "adsdk/slide_show.h"

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace adsdk {

int32_t SlideShow::filledFrom(int32_t from) const {
  const auto count = static_cast<int32_t>(miniAd.size());
  if (from < 0 || from >= count) from = 0;
  for (int32_t i = 0; i < count; ++i) {
    // With only slots 1 and 3 of five filled, a search from 4 tries 4, 0 and 1, and returns 1.
    const int32_t slot = (from + i) % count;
    if (miniAd[static_cast<size_t>(slot)]) return slot;
  }
  return -1;
}

void SlideShow::showOnly(int32_t slide) {
  for (engine::SceneObject* picture : miniAd)
    if (picture) picture->setActive(false);
  // A slide of 0 or more must be a filled slot, as filledFrom() returns.
  if (slide >= 0) miniAd[static_cast<size_t>(slide)]->setActive(true);
}

void SlideShow::start() {
  const int32_t first = filledFrom(currentSlide);
  if (first >= 0) currentSlide = first;
  showOnly(first);
}

void SlideShow::onGui(engine::GuiPass) {
  if (timeSinceLastSlide > changeTime) {
    timeSinceLastSlide = 0;
    const auto last = static_cast<int32_t>(miniAd.size()) - 1;
    const int32_t next = filledFrom(currentSlide >= last ? 0 : currentSlide + 1);
    if (next >= 0) currentSlide = next;
    showOnly(next);
  }
  timeSinceLastSlide += engine::Time::deltaTime();
}

void SlideShow::HideMiniAd() {
  if (MiniAdPanel) MiniAdPanel->setActive(false);
}

}  // namespace adsdk
