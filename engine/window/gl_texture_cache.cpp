/*
 * Mirrors library textures as OpenGL textures, one map entry per name. Each lookup asks the
 * library again and compares the answer with what was last uploaded, so changes are noticed at
 * draw time without any notification. GL objects are created and deleted only while attached_ is
 * set.
 */
#include "engine/window/gl_texture_cache.h"

#include "engine/render/gl_api.h"
#include "engine/render/texture_library.h"

namespace engine {

GlTextureCache::GlTextureCache(Engine& engine) : library_(&TextureLibrary::of(engine)) {}

// Clearing attached_ makes texture() return empty until the next attach(), after which pictures
// are uploaded afresh.
void GlTextureCache::release() {
  if (attached_)
    for (auto& [name, entry] : entries_) glDeleteTextures(1, &entry.gl.id);
  entries_.clear();
  attached_ = false;
}

GlTexture GlTextureCache::texture(std::string_view name) {
  if (!attached_) return {};
  std::shared_ptr<const Texture> source = library_->find(name);
  auto it = entries_.find(name);
  // The upload reads width * height * 4 bytes, so a shorter buffer would be read past its end; 64
  // x 32 needs exactly 8192.
  if (!source || source->width <= 0 || source->height <= 0 ||
      source->rgba.size() != static_cast<size_t>(source->width) * source->height * 4) {
    // A picture that has vanished or become unusable gives up its GPU copy too, so no stale image
    // is drawn.
    if (it != entries_.end()) {
      glDeleteTextures(1, &it->second.gl.id);
      entries_.erase(it);
    }
    return {};
  }
  if (it == entries_.end()) it = entries_.emplace(std::string(name), Entry{}).first;
  Entry& entry = it->second;
  if (entry.gl.id == 0 || entry.source != source || entry.version != source->version) {
    upload(entry, *source);
    entry.source = std::move(source);
  }
  return entry.gl;
}

void GlTextureCache::upload(Entry& entry, const Texture& texture) {
  // The caller's binding is put back at the end, so a lookup in the middle of drawing does not
  // change it.
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (entry.gl.id == 0) glGenTextures(1, &entry.gl.id);
  glBindTexture(GL_TEXTURE_2D, entry.gl.id);
  // No mipmaps: the default minifying filter would leave the texture incomplete (drawn black).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // rows of 4-byte pixels
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Row 0 is the bottom in both the Texture and OpenGL, so the rows go up as they are.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture.rgba.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  entry.gl.width = texture.width;
  entry.gl.height = texture.height;
  entry.version = texture.version;
  ++uploads_;
}

}  // namespace engine
