// The HUD's level timer and star display. The drawing is kept apart from
// where the numbers come from: the timer shows `source` when one is set (the
// level's own clock) and otherwise counts the game time it has been running,
// which is the time the driving controls have shown, since it sits on them,
// less the time any of `holdWhileShown` was shown over them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace driving {

// "1:05.3": minutes, seconds and tenths; negative or not-a-number shows 0:00.0.
std::string levelTimeText(double seconds);

class LevelClock : public engine::Behaviour {
  BY_BEHAVIOUR(LevelClock)
 public:
  engine::Text* text = nullptr;
  std::function<double()> source;                    // seconds of the level so far; empty: count here
  std::vector<engine::SceneObject*> holdWhileShown;  // overlays that keep the count still

  void update() override;
  double seconds() const { return source ? source() : counted_; }

 private:
  double counted_ = 0;          // game time while active (s)
  long long shownTenths_ = -1;  // what the text shows, so it is formatted only when it changes
};

// Three star images, the first `stars` of them gold (Image::starColour). Until
// the level's live count is handed to show(), the row shows the most stars
// stored for `level`.
class StarRow : public engine::Behaviour {
  BY_BEHAVIOUR(StarRow)
 public:
  std::array<engine::Image*, 3> images{};  // each may be null
  int level = -1;                          // 0..14; other values show none

  void start() override;
  void show(int stars);
  int shown() const { return stars_; }

 private:
  int stars_ = 0;
};

}  // namespace driving
