/*
 * Hands out textures by name, reading a PNG at the first request and keeping the result. A name
 * that fails to load is remembered as missing, so later lookups neither touch the disk nor repeat
 * the warning until put or erase clears it. Loading and putting draw on one version counter, so
 * new contents under an old name carry a higher version.
 */
#include "engine/render/texture_library.h"

#include <algorithm>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/render/png_util.h"

namespace engine {

namespace fs = std::filesystem;

TextureLibrary& TextureLibrary::of(Engine& engine) {
  return engine.require<TextureLibrary>("texture library");
}

std::shared_ptr<const Texture> TextureLibrary::find(std::string_view name) {
  if (const auto it = textures_.find(name); it != textures_.end()) return it->second;
  if (name.empty() || missing_.contains(name)) return nullptr;
  std::shared_ptr<const Texture> loaded = load(std::string(name));
  if (!loaded) {
    missing_.emplace(name);
    return nullptr;
  }
  textures_.emplace(std::string(name), loaded);
  return loaded;
}

std::shared_ptr<const Texture> TextureLibrary::load(const std::string& name) {
  const fs::path asked(name);
  const fs::path folder = options_.folder ? *options_.folder : Files::assetFolder();
  const fs::path base = asked.is_absolute() ? asked : folder / asked;
  // The suffix is appended, not swapped in: "wall.v2" is tried as it stands and then as
  // "wall.v2.png".
  fs::path candidates[] = {base, fs::path(base.string() + ".png")};
  std::string reason = "no such file";
  for (const fs::path& file : candidates) {
    std::error_code ec;
    // The error_code form does not throw on an unreadable path; the loop just tries the next
    // candidate.
    if (!fs::is_regular_file(file, ec)) continue;
    std::string error;
    std::optional<Texture> texture = readPngTexture(file.string(), options_.maxPixels, &error);
    if (texture) {
      texture->version = ++lastVersion_;
      return std::make_shared<const Texture>(std::move(*texture));
    }
    reason = file.string() + ": " + error;
    break;  // a damaged <name> is not hidden by a <name>.png beside it
  }
  Log::warning("Texture " + name + " not available (" + reason + "); drawn without it");
  return nullptr;
}

void TextureLibrary::put(std::string_view name, Texture texture) {
  const auto it = textures_.find(name);
  uint64_t floor = lastVersion_;
  if (it != textures_.end()) floor = std::max(floor, it->second->version);
  // With a floor of 5, an incoming version 0 becomes 6 while 9 stays 9, and the counter then
  // follows it.
  texture.version = std::max(texture.version, floor + 1);
  lastVersion_ = texture.version;
  auto shared = std::make_shared<const Texture>(std::move(texture));
  if (it != textures_.end()) {
    // Only the library's pointer changes; whoever still holds the old texture keeps it alive and
    // unchanged.
    it->second = std::move(shared);
  } else {
    textures_.emplace(std::string(name), std::move(shared));
  }
  if (const auto m = missing_.find(name); m != missing_.end()) missing_.erase(m);
}

// Forgets a failure as well as a texture, so the next find reads the disk again. The version
// counter is not turned back.
void TextureLibrary::erase(std::string_view name) {
  if (const auto it = textures_.find(name); it != textures_.end()) textures_.erase(it);
  if (const auto m = missing_.find(name); m != missing_.end()) missing_.erase(m);
}

}  // namespace engine
