#include "engine/web/device_feedback.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

bool keptOn = false;
int buzzes = 0;

#ifdef __EMSCRIPTEN__
// The lock is asked for only while the page shows: a hidden page's request is
// refused, and the browser drops a held lock when the page hides.
// (JavaScript: clang-format would break its arrows.)
// clang-format off
EM_JS(void, by_keep_screen_on, (int on), {
  const wake = Module.brambleyardWake || (Module.brambleyardWake = {wanted: false, lock: null, asking: false});
  const ask = () => {
    if (!wake.wanted || wake.lock || wake.asking || document.hidden) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    wake.asking = true;
    navigator.wakeLock.request("screen").then((lock) => {
      wake.asking = false;
      if (!wake.wanted) { lock.release().catch(() => {}); return; }
      wake.lock = lock;
      lock.addEventListener("release", () => { if (wake.lock === lock) wake.lock = null; });
    }).catch(() => { wake.asking = false; });
  };
  if (!wake.listening) {
    wake.listening = true;
    document.addEventListener("visibilitychange", ask);
  }
  wake.wanted = !!on;
  if (wake.wanted) {
    ask();
  } else if (wake.lock) {
    const lock = wake.lock;
    wake.lock = null;
    lock.release().catch(() => {});
  }
});

EM_JS(void, by_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
// clang-format on
#endif

}  // namespace

void DeviceFeedback::keepScreenOn(bool on) {
  if (on == keptOn) return;
  keptOn = on;
#ifdef __EMSCRIPTEN__
  by_keep_screen_on(on ? 1 : 0);
#endif
}

bool DeviceFeedback::screenKeptOn() { return keptOn; }

void DeviceFeedback::vibrate(int ms) {
  ++buzzes;
#ifdef __EMSCRIPTEN__
  by_vibrate(std::clamp(ms, 1, 200));
#else
  (void)ms;
#endif
}

int DeviceFeedback::vibrations() { return buzzes; }

}  // namespace engine
