#include <emscripten.h>

#include "engine/prefs/saved_data_sync.h"

namespace engine {

namespace {

// Copies the page's file systems mounted over IndexedDB there. One copy runs
// at a time: a write while one runs asks for one more after it, which then
// takes every write made meanwhile. Module.brambleyardSaving is true while a
// copy is due or running. (JavaScript: clang-format would break its arrows.)
// clang-format off
EM_JS(void, by_persist_saved_data, (), {
  const state = Module.brambleyardSync || (Module.brambleyardSync = {running: false, again: false});
  Module.brambleyardSaving = true;
  if (state.running) {
    state.again = true;
    return;
  }
  const run = () => {
    state.running = true;
    state.again = false;
    FS.syncfs(false, (error) => {
      state.running = false;
      if (error) console.warn("Saved progress not stored in the browser: " + error);
      if (state.again) {
        run();
      } else {
        Module.brambleyardSaving = false;
      }
    });
  };
  run();
});
// clang-format on

}  // namespace

void persistSavedData() { by_persist_saved_data(); }

}  // namespace engine
