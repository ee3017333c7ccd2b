/*
 * Hands text to the browser as a download and takes one back through a file input. pickFile parks
 * its callback in `pending` and returns; once the page has written the chosen bytes to kPickedPath
 * it calls brambleyard_picked_file, which reads them and runs the callback.
 */
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "engine/prefs/saved_file.h"

namespace engine {
namespace {

constexpr const char* kPickedPath = "/tmp/picked-file";
// Holds the one request still waiting; a newer pickFile overwrites it, and a cancelled picker
// leaves it in place.
PickedFile pending;

// (JavaScript: clang-format would break its arrows.)
// clang-format off
EM_JS(void, by_download_file, (const char* name, const char* text), {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([UTF8ToString(text)], {type: "application/json"}));
  link.download = UTF8ToString(name);
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  console.log("page: download " + link.download);
});

// The picked file's bytes go to kPickedPath; then the game is told.
EM_JS(void, by_pick_file, (const char* path), {
  const target = UTF8ToString(path);
  const input = document.createElement("input");
  input.type = "file";
  input.accept = ".json,application/json";
  input.addEventListener("change", () => {
    const file = input.files && input.files[0];
    if (!file) return;
    file.arrayBuffer().then((bytes) => {
      FS.writeFile(target, new Uint8Array(bytes));
      Module._brambleyard_picked_file(1);
    }).catch(() => Module._brambleyard_picked_file(0));
  });
  Module.brambleyardFilePicker = input;  // the web tests hand it a file
  input.click();
});
// clang-format on

}  // namespace

std::string offerFile(const std::string& name, const std::string& text) {
  by_download_file(name.c_str(), text.c_str());
  return "Downloaded " + name + ": keep it to restore the progress later.";
}

void pickFile(const std::string&, PickedFile done) {
  pending = std::move(done);
  by_pick_file(kPickedPath);
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void brambleyard_picked_file(int read) {
  // Moved out and cleared before the call, so `done` may itself start another pickFile without
  // having its new request wiped.
  engine::PickedFile done = std::move(engine::pending);
  engine::pending = nullptr;
  // A second report for a request already answered finds nothing to call.
  if (!done) return;
  // 0 comes from the page's catch handler.
  if (!read) {
    done(std::nullopt, "The file could not be read.");
    return;
  }
  std::ifstream in(engine::kPickedPath, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  done(std::move(text), "");
}
