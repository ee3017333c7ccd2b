/*
 * Formats elapsed time and feeds two HUD displays: the clock polls its seconds every frame, while
 * the star row changes only when show() runs.
 */
#include "driving/level_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "progress/keys.h"

namespace driving {

std::string levelTimeText(double seconds) {
  // Tenths are cut, not rounded: 65.37 s gives 653, shown as 1:05.3. Minutes never roll into
  // hours.
  const long long tenths = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds * 10) : 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return buffer;
}

void LevelClock::update() {
  bool held = false;
  for (const engine::SceneObject* o : holdWhileShown) held = held || (o && o->activeInHierarchy());
  // Overlays hold only the local count; a set source is followed regardless.
  if (!source && !held) counted_ += engine::Time::deltaTime();
  const double s = seconds();
  const long long tenths = std::isfinite(s) && s > 0 ? static_cast<long long>(s * 10) : 0;
  if (text && tenths != shownTenths_) {
    text->text = levelTimeText(s);
    shownTenths_ = tenths;
  }
}

void StarRow::start() {
  show(level >= 0 && level < 15 ? engine::PreferenceStore::getInt(progress::keys::starsKey(level), 0) : 0);
}

void StarRow::show(int stars) {
  // A count of 5 lights all three images, -1 none.
  stars_ = std::clamp(stars, 0, 3);
  for (size_t i = 0; i < images.size(); ++i)
    if (images[i]) images[i]->showStar(static_cast<int>(i) < stars_);
}

}  // namespace driving
