/*
 * Turns a projector's pose and settings into a view, then maps world points through it to texture
 * coordinates. Settings without a usable volume are marked invalid once, and sampling then reports
 * such points as outside.
 */
#include "engine/render/projector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"

namespace engine {

ProjectorView projectorView(const Projector& p) {
  ProjectorView v;
  const Transform& t = p.transform();
  v.worldToLocal = viewMatrix(t.position(), t.rotation());
  v.orthographic = p.orthographic;
  v.nearClip = p.orthographic ? p.nearClipPlane : std::max(p.nearClipPlane, 0.0f);
  v.farClip = p.farClipPlane;
  if (p.orthographic) {
    v.halfHeight = p.orthographicSize;
  } else {
    // At 90 degrees this is tan(45) = 1, so the picture reaches 5 units up at distance 5. Angles
    // out of range give 0, which makes the view invalid.
    v.halfHeight =
        (p.fieldOfView > 0 && p.fieldOfView < 180) ? std::tan(p.fieldOfView * 0.5f * kDegToRad) : 0;
  }
  v.halfWidth = v.halfHeight * p.aspectRatio;
  // Written so that not-a-number settings give no inside either.
  v.valid = v.halfHeight > 0 && v.halfWidth > 0 && v.farClip > v.nearClip;
  return v;
}

ProjectorSample projectorSample(const ProjectorView& view, Vec3 world, float drift) {
  ProjectorSample s;
  if (!view.valid) return s;
  const Vec3 local = view.worldToLocal.transformPoint(world);
  if (!(local.z >= view.nearClip && local.z <= view.farClip)) return s;
  const float scale = view.orthographic ? 1.0f : local.z;
  if (!(scale > 0)) return s;  // the apex of a frustum
  s.u = local.x / (2 * view.halfWidth * scale) + 0.5f;
  s.v = local.y / (2 * view.halfHeight * scale) + 0.5f;
  // Decided before the drift, since wrapping brings v into range for points outside too.
  s.inside = s.u >= 0 && s.u <= 1 && s.v >= 0 && s.v <= 1;
  s.v -= drift;
  // v = 0.1 with drift 0.25 gives -0.15, whose floor is -1, so v becomes 0.85.
  s.v -= std::floor(s.v);
  return s;
}

}  // namespace engine
