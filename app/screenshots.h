// Screenshots of a windowed run at given points of its real-time clock: each
// is the first frame drawn at or after its time, saved once the whole frame
// (scene, widget UI, immediate-mode windows) is drawn and before it is shown.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/engine.h"

namespace app {

class ScreenshotTaker : public engine::System {
 public:
  ScreenshotTaker(engine::Engine& engine, std::vector<Screenshot> shots);
  void render() override;
  // True when a shot is due on the frame that brings the real-time clock to `realtime`.
  bool dueBy(double realtime) const;
  // Shots whose time never came, as one line each.
  std::vector<std::string> missed() const;
  bool failed() const { return failed_; }

 private:
  engine::Engine& engine_;
  std::vector<Screenshot> shots_;  // by time
  size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace app
