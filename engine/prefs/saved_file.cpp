/*
 * Exchanges text with the player through a plain file in the data folder; both calls finish before
 * they return, and pickFile runs its callback on the caller's stack.
 */
#include "engine/prefs/saved_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/base/files.h"

namespace engine {

std::string offerFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = Files::dataFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Checked after close(), so a failure while flushing the last buffered bytes counts too.
  if (!out) return "Could not write " + path.string() + ".";
  return "Saved to " + path.string() + ".";
}

void pickFile(const std::string& name, PickedFile done) {
  const std::filesystem::path path = Files::dataFolder() / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    done(std::nullopt, "No save at " + path.string() + ".");
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  done(std::move(text), "");
}

}  // namespace engine
