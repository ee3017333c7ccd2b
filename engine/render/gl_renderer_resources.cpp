// GlRenderer's GPU copies of what the scene draws with: shared meshes,
// surface textures and pictures, uploaded on first use and dropped once
// nothing holds their source any more.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_helpers.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/surface_textures.h"

namespace engine {

const GlRenderer::GpuMesh* GlRenderer::meshFor(const DrawItem& item) {
  if (!item.instance) return &meshes_[static_cast<size_t>(item.mesh)];
  const std::shared_ptr<const Mesh>& mesh = item.instance->mesh;
  if (!mesh || mesh->indices.empty()) return nullptr;
  CustomMesh& m = customMeshes_[mesh.get()];
  const bool same =
      m.gpu.vao && !m.source.owner_before(mesh) && !mesh.owner_before(m.source) && !m.source.expired();
  if (!same) {
    // A new mesh, or a freed one's address reused by another.
    gl::freeMesh(m.gpu.vao, m.gpu.vbo, m.gpu.ebo);
    std::vector<uint32_t> indices;
    const auto count = static_cast<uint32_t>(mesh->vertices.size());
    const bool inRange =
        std::all_of(mesh->indices.begin(), mesh->indices.end(), [count](uint32_t i) { return i < count; });
    if (!inRange) {
      // Indices past the vertices would read beyond the buffer: such a mesh is not drawn.
      static bool logged = false;
      if (!logged) Log::write("A mesh with indices past its vertices is not drawn");
      logged = true;
      customMeshes_.erase(mesh.get());
      return nullptr;
    }
    gl::upload(mesh->vertices, mesh->indices, m.gpu.vao, m.gpu.vbo, m.gpu.ebo);
    m.gpu.indexCount = static_cast<int>(mesh->indices.size());
    gl::boundingSphere(mesh->vertices, m.gpu.centre, m.gpu.radius);
    m.source = mesh;
    ++meshUploads_;
  }
  return &m.gpu;
}

void GlRenderer::dropUnusedMeshes() {
  for (auto it = customMeshes_.begin(); it != customMeshes_.end();) {
    if (it->second.source.expired()) {
      gl::freeMesh(it->second.gpu.vao, it->second.gpu.vbo, it->second.gpu.ebo);
      it = customMeshes_.erase(it);
    } else {
      ++it;
    }
  }
}

unsigned GlRenderer::surfaceTextureFor(SurfaceTexture kind) {
  const auto index = static_cast<size_t>(kind);
  if (kind == SurfaceTexture::None || index >= surfaceTextures_.size()) return 0;
  unsigned& id = surfaceTextures_[index];
  if (id) return id;
  const std::shared_ptr<const Texture> picture = surfaceTexture(kind);
  if (!picture) return 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // sRGB storage: the shader samples linear light, and the mipmaps average it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, picture->width, picture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, picture->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  ++textureUploads_;
  return id;
}

unsigned GlRenderer::textureFor(const std::shared_ptr<const Texture>& texture, bool repeatV) {
  GpuTexture& g = textures_[texture.get()];
  const bool same = !g.source.owner_before(texture) && !texture.owner_before(g.source) && !g.source.expired();
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  if (!same || g.version != texture->version) {
    // Rows go up from the bottom in both, so the pixels go as they are.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.source = texture;
    g.version = texture->version;
    ++textureUploads_;
  }
  // A drifting picture wraps along v; otherwise the edge texels hold.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  return g.id;
}

void GlRenderer::dropUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
