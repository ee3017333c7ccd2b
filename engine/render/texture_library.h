// Textures by asset name, for whatever draws pictures (the widget UI, ads).
//
// A name is first looked up among the textures put here at run time (decoded
// downloads, pictures made in code); otherwise it is a PNG file, read once:
// `<folder>/<name>`, then `<folder>/<name>.png`, where the folder is the asset
// folder unless one was given. An absolute name is taken as the file itself.
// A name that finds nothing gives null and one log line, the first time only.
//
// CPU only: the pixels, never a GPU handle. One library per engine (a
// System), so scenes and tests that run engines side by side share nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/projector.h"

namespace engine {

// 4096 x 4096 pixels, 64 MiB of RGBA: above any picture the game ships, low
// enough that one damaged or hostile file cannot exhaust memory.
inline constexpr std::size_t kMaxTexturePixels = std::size_t{4096} * 4096;

class TextureLibrary : public System {
 public:
  struct Options {
    std::optional<std::filesystem::path> folder;  // unset: the asset folder at the time of each load
    std::size_t maxPixels = kMaxTexturePixels;    // larger files are refused
  };

  TextureLibrary() = default;
  explicit TextureLibrary(Options options) : options_(std::move(options)) {}

  // The engine's library, one of its standard systems.
  static TextureLibrary& of(Engine& engine);

  // The texture for `name`, or null (see above). The pointer stays valid while
  // the caller holds it, even if the name is put again later.
  std::shared_ptr<const Texture> find(std::string_view name);

  // Makes `name` find `texture` from now on, replacing what it found before.
  // Its version is raised above any the name had, so a GPU copy of the old
  // pixels is seen to be stale.
  void put(std::string_view name, Texture texture);

  // Forgets a texture put or loaded under `name`; a file is read again next time.
  void erase(std::string_view name);

  const Options& options() const { return options_; }

 private:
  std::shared_ptr<const Texture> load(const std::string& name);

  Options options_;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> missing_;  // names that found nothing, logged once
  uint64_t lastVersion_ = 0;                    // highest version handed out by put()
};

}  // namespace engine
