// GlRenderer's passes after the opaque meshes: the projectors after the
// first, the particle systems (instanced or as one corner stream) and sprites.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_helpers.h"
#include "engine/render/gl_renderer.h"

namespace engine {

// Blends over the opaque meshes already drawn: further projectors redraw those meshes to multiply
// their colour, while particles and sprites are alpha blended. The projector pass relies on
// projectors_ and opaque_ having been filled earlier in the frame; the other two collect their own
// lists and return early when these are empty. Each pass switches blending on and off again and
// adds to the last-frame counters without resetting them. Depth writing stays as the caller set
// it.
void GlRenderer::setProjectorUniforms(const std::unordered_map<std::string, int>& u,
                                      const ProjectorItem& item) {
  // A name the program does not have gives -1, a location that glUniform calls ignore.
  const auto at = [&u](const char* name) {
    const auto it = u.find(name);
    return it == u.end() ? -1 : it->second;
  };
  // textureFor binds, and may upload, on the active unit, so unit 0 is chosen first to match the
  // sampler value set below.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureFor(item.texture, true));
  glUniform1i(at("uShadowTex"), 0);
  const ProjectorView& v = item.view;
  glUniformMatrix4fv(at("uWorldToProjector"), 1, GL_FALSE, v.worldToLocal.data());
  glUniform1i(at("uOrthographic"), v.orthographic ? 1 : 0);
  glUniform2f(at("uHalfSize"), v.halfWidth, v.halfHeight);
  glUniform2f(at("uClip"), v.nearClip, v.farClip);
  glUniform1f(at("uStrength"), item.strength);
  glUniform1f(at("uDrift"), item.drift);
}

void GlRenderer::drawProjectors(const CameraView& view) {
  if (projectors_.size() < 2) return;  // the first is drawn with the meshes
  const Program& p = projectorProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  setFog(p, view);
  glEnable(GL_BLEND);
  // Projectors that overlap multiply: written shades of 0.5 and 0.8 leave 0.4 of the colour.
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);  // the colour below times the shade
  // The same surfaces come again at the depths they already wrote, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  for (size_t i = 1; i < projectors_.size(); ++i) {
    const ProjectorItem& item = projectors_[i];
    if (item.strength <= 0) continue;  // nothing to darken
    setProjectorUniforms(p.uniforms, item);
    // See-through meshes are drawn over the shadows, not under them.
    for (const Visible& v : opaque_) {
      // A mirrored model matrix reverses the winding of its triangles, so the front-face rule is
      // swapped with it.
      glFrontFace(v.item->mirrored ? GL_CCW : GL_CW);
      glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, v.item->model.data());
      glBindVertexArray(v.mesh->vao);
      glDrawElements(GL_TRIANGLES, v.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    ++lastProjectorCount_;
  }
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
}

void GlRenderer::drawParticles(const CameraView& view) {
  ParticleCull cull;
  cull.eye = view.eye;
  // The rows of the view matrix hold the camera's axes in world space: row 2 is forward, and rows
  // 0 and 1 below are right and up.
  cull.forward = Vec3{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)};
  // Past the end of the fog a particle is the sky's own colour; without fog the camera's far plane limits.
  const Camera* camera = Camera::viewing();
  cull.maxDistance =
      settings.fogEnd > settings.fogStart ? settings.fogEnd : (camera ? camera->farClip : 0.0f);
  collectParticles(*engine_, particles_, batches_, &cull);
  if (batches_.empty()) return;

  const Program& p = particleProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  gl::setVec3(p["uCamRight"], Vec3{view.view.at(0, 0), view.view.at(0, 1), view.view.at(0, 2)});
  gl::setVec3(p["uCamUp"], Vec3{view.view.at(1, 0), view.view.at(1, 1), view.view.at(1, 2)});
  setFog(p, view);
  // The mesh passes may leave the front-face rule either way round, so the quads are drawn without
  // culling.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!instancedParticles_) {
    drawParticleStream();
  } else {
    const size_t bytes = particles_.size() * sizeof(ParticleInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // At least doubling keeps growth rare: with room for 1000 bytes, a need of 1200 makes it 2000
    // and a need of 5000 makes it 5000.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particles_.data());
    glBindVertexArray(particleVao_);
    for (const ParticleBatch& b : batches_) {
      // An instanced draw in GL 3.3 starts at instance 0, so the attributes are moved to the
      // batch's first particle instead. The instance buffer must still be bound here.
      gl::particleAttributes(b.first * sizeof(ParticleInstance), sizeof(ParticleInstance));
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
      ++lastParticleBatches_;
      lastParticleCount_ += static_cast<int>(b.count);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

// Relies on drawParticles for the program, its uniforms and the blending. Each particle is copied
// to four corners in a row, so particle i owns vertices 4i to 4i + 3 and a batch becomes a range
// of the index buffer.
void GlRenderer::drawParticleStream() {
  static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  std::vector<ParticleCorner>& corners = corners_;  // kept, so its memory is reused frame to frame
  corners.resize(particles_.size() * 4);
  for (size_t i = 0; i < particles_.size(); ++i)
    for (size_t k = 0; k < 4; ++k) corners[i * 4 + k] = {{kCorners[k][0], kCorners[k][1]}, particles_[i]};

  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  const size_t bytes = corners.size() * sizeof(ParticleCorner);
  if (bytes > streamCapacity_) streamCapacity_ = std::max(bytes, streamCapacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), corners.data());
  // The indices depend only on a quad's number, so they are rebuilt only when there are more
  // particles than ever before. The element buffer binding belongs to the vertex array, which is
  // why streamVao_ has to be bound by now.
  if (particles_.size() > streamQuads_) {
    // Two triangles a quad, as the strip of the instanced path has them.
    streamQuads_ = std::max(particles_.size(), streamQuads_ * 2);
    std::vector<uint32_t> indices(streamQuads_ * 6);
    for (size_t q = 0; q < streamQuads_; ++q) {
      const auto v = static_cast<uint32_t>(q * 4);
      // Quad 1 gets the indices 4, 5, 6 and 6, 5, 7.
      const uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
      std::copy_n(quad, 6, indices.data() + q * 6);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  }
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleCorner), nullptr);
  gl::particleAttributes(offsetof(ParticleCorner, particle), sizeof(ParticleCorner));
  for (const ParticleBatch& b : batches_) {
    // The offset is in bytes: a batch of 2 particles starting at particle 3 draws 12 indices from
    // index 18, which is byte 72.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(b.first * 6 * sizeof(uint32_t)));
    ++lastParticleBatches_;
    lastParticleCount_ += static_cast<int>(b.count);
  }
}

void GlRenderer::drawSprites(const CameraView& view) {
  collectSprites(*engine_, view, sprites_);
  if (sprites_.empty()) return;
  // Alpha blending depends on the order, so the farthest goes first; the stable sort keeps sprites
  // at equal distances in the order they were collected.
  std::stable_sort(sprites_.begin(), sprites_.end(),
                   [](const SpriteItem& a, const SpriteItem& b) { return a.distance > b.distance; });
  const Program& p = spriteProgram_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, view.viewProjection.data());
  setFog(p, view);
  glUniform1i(p["uTexture"], 0);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);  // seen from both sides
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(quadVao_);
  for (const SpriteItem& s : sprites_) {
    glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, s.model.data());
    glUniform4f(p["uColor"], s.color.r, s.color.g, s.color.b, s.color.a);
    glUniform1i(p["uTextured"], s.texture ? 1 : 0);
    // Without a texture the last one stays bound, and uTextured keeps the shader from sampling it.
    if (s.texture) glBindTexture(GL_TEXTURE_2D, textureFor(s.texture, false));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++lastSpriteCount_;
  }
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

}  // namespace engine
