// GlRenderer's sun shadow map: the depth texture it draws into, the sun's
// view over the ground ahead of the eye, and the pass drawing the casters.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_helpers.h"
#include "engine/render/gl_renderer.h"

namespace engine {

// Makes the sun's depth texture and framebuffer, fits an orthographic sun view round a point ahead
// of the eye, and draws the casters' depth through that view. The methods share shadowSize_, set
// only once the framebuffer is complete: it gives the viewport and the texel step that sunView
// rounds to, so the map has to exist before the view is worked out. Making a map does not free an
// earlier one, so freeShadowMap comes first when the size changes.
void GlRenderer::makeShadowMap(int size) {
  glGenTextures(1, &shadowDepth_);
  glBindTexture(GL_TEXTURE_2D, shadowDepth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A look-up now returns the result of a depth test, 1 where the point is no farther from the sun
  // than the stored depth, instead of the depth itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
  // In GL 3.3 a draw or read buffer naming a missing colour attachment would leave the framebuffer
  // incomplete.
  const GLenum noColour = GL_NONE;
  glDrawBuffers(1, &noColour);  // depth only; glDrawBuffers is in both desktop GL and WebGL 2
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!complete) {
    Log::write("Sun shadows unavailable: the shadow map could not be made");
    freeShadowMap();
    // qualitySettings() reports applied_, so the zero shows that this level got no shadow map.
    applied_.shadowMapSize = 0;
    return;
  }
  shadowSize_ = size;
}

void GlRenderer::freeShadowMap() {
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowDepth_) glDeleteTextures(1, &shadowDepth_);
  shadowFbo_ = shadowDepth_ = 0;
  shadowSize_ = 0;
}

GlRenderer::SunView GlRenderer::sunView(const CameraView& view, float halfSize) const {
  SunView s;
  Vec3 forward = settings.sunDirection.normalized();
  // A normalized direction has length 1, so a squared length under 0.5 means none was set, and the
  // sun then shines straight down.
  if (forward.lengthSquared() < 0.5f) forward = {0, -1, 0};
  // Within about 8 degrees of vertical, the y axis is too close to parallel with the sun for a
  // dependable cross product, so z takes its place.
  const Vec3 reference = std::abs(forward.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  s.right = cross(reference, forward).normalized();
  s.up = cross(forward, s.right);
  s.forward = forward;
  // The square covers the ground ahead of the eye, where shadows are big enough to matter.
  s.halfSize = std::max(halfSize, 1.0f);
  const Vec3 camForward{view.view.at(2, 0), view.view.at(2, 1), view.view.at(2, 2)};
  Vec3 focus = view.eye + camForward * (s.halfSize * 0.6f);
  // Whole texels in the sun's plane, so the shadows do not shimmer as the eye moves.
  const float texel = 2 * s.halfSize / static_cast<float>(std::max(shadowSize_, 1));
  // With a half size of 64 and a map of 2048 a texel is 0.0625, so an x of 10.04 becomes 161
  // texels, or 10.0625.
  const float x = std::round(dot(focus, s.right) / texel) * texel;
  const float y = std::round(dot(focus, s.up) / texel) * texel;
  const float z = dot(focus, forward);
  s.centre = s.right * x + s.up * y + forward * z;
  // Measured along the sunlight from the centre: the negative near plane keeps casters up to 250
  // units towards the sun.
  s.nearClip = -250;
  s.farClip = 400;
  Mat4 toSun;
  const Vec3 rows[3] = {s.right, s.up, forward};
  for (int r = 0; r < 3; ++r) {
    toSun.at(r, 0) = rows[r].x;
    toSun.at(r, 1) = rows[r].y;
    toSun.at(r, 2) = rows[r].z;
    toSun.at(r, 3) = -dot(rows[r], s.centre);
  }
  s.viewProjection = orthographic(s.halfSize, s.halfSize, s.nearClip, s.farClip) * toSun;
  return s;
}

void GlRenderer::drawShadowMap(const SunView& sun) {
  lastShadowCasterCount_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both faces cast: many meshes made in code are open surfaces.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the sun, more on steep slopes, so lit surfaces do not
  // shadow themselves.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadowProgram_.id);
  glUniformMatrix4fv(shadowProgram_["uViewProjection"], 1, GL_FALSE, sun.viewProjection.data());
  const int model = shadowProgram_["uModel"];
  for (const DrawItem& item : items_) {
    if (!item.castShadow || item.color.a < 1) continue;
    const GpuMesh* mesh = meshFor(item);
    if (!mesh) continue;
    const Vec3 c = item.model.transformPoint(mesh->centre) - sun.centre;
    // The largest scale keeps the sphere round the whole mesh when the axes are scaled unevenly.
    // With a half size of 64 and r of 2, a caster is skipped once its centre is more than 66 off
    // along either axis.
    const float r = mesh->radius * gl::largestScale(item.model);
    if (std::abs(dot(c, sun.right)) > sun.halfSize + r || std::abs(dot(c, sun.up)) > sun.halfSize + r)
      continue;
    const float depth = dot(c, sun.forward);
    if (depth < sun.nearClip - r || depth > sun.farClip + r) continue;
    glUniformMatrix4fv(model, 1, GL_FALSE, item.model.data());
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++lastShadowCasterCount_;
  }
  // The shadow framebuffer and its viewport stay set, so the caller has to bind its own target
  // before drawing the picture.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

}  // namespace engine
