// The widget UI's and the ads' pictures on the GPU: each texture of the
// engine's TextureLibrary that is drawn gets one OpenGL texture, uploaded the
// first time and again only when the library hands out other pixels for the
// name (a new texture, or a raised Texture::version).
//
// GL calls need the window's context: nothing is uploaded before attach() nor
// after release(), and release() frees every texture while the context is
// still current. runWindowed does both around its loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/render/projector.h"

namespace engine {

class TextureLibrary;

struct GlTexture {
  unsigned id = 0;  // OpenGL texture name; 0 when there is nothing to draw with
  int width = 0;    // pixels
  int height = 0;
};

class GlTextureCache : public System {
 public:
  explicit GlTextureCache(Engine& engine);
  // Textures still held are left to the context that dies with the window.
  ~GlTextureCache() override = default;
  GlTextureCache(const GlTextureCache&) = delete;
  GlTextureCache& operator=(const GlTextureCache&) = delete;

  // The window's OpenGL context is current from now on.
  void attach() { attached_ = true; }
  // Frees every texture; call while the context is still current.
  void release();
  bool attached() const { return attached_; }

  // The GPU copy of the library's texture `name`, uploaded now when it is new
  // or changed. Empty when the library has none or there is no context.
  GlTexture texture(std::string_view name);

  int uploads() const { return uploads_; }         // texture uploads so far
  size_t size() const { return entries_.size(); }  // textures held on the GPU

 private:
  struct Entry {
    GlTexture gl;
    std::shared_ptr<const Texture> source;  // kept, so the pointer cannot be reused by other pixels
    uint64_t version = 0;
  };
  void upload(Entry& entry, const Texture& texture);

  TextureLibrary* library_;
  bool attached_ = false;
  std::map<std::string, Entry, std::less<>> entries_;
  int uploads_ = 0;
};

}  // namespace engine
