/*
 * Turns course data into scene objects under one root: solid boxes for the pieces, a road deck,
 * and trigger volumes for fails, spikes, nitros and stunts. The colliders and scripts added here
 * do not depend on whether the run draws; a headless run skips the detailed looks and gives walls
 * and spikes plain boxes. Where the data has a road line, the deck's boxes come from that line and
 * the deck pieces are passed over. The nitro picture is computed from distances to line segments,
 * once for all pickups.
 */
#include "scenes/course_loader.h"

#include <algorithm>
#include <cmath>

#include "course/barrier_touch.h"
#include "course/fail_script.h"
#include "course/nitro_pickup.h"
#include "course/player_car.h"
#include "course/stunt_viewpoints.h"
#include "engine/core/application.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/legacy_animation.h"
#include "progress/object_names.h"
#include "world/scene_look.h"

namespace scenes {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec3;

// Volumes turn about the vertical axis only, so a trigger on a slope stays level.
SceneObject& trigger(engine::Scene& s, const std::string& name, SceneObject& parent, const world::Volume& v) {
  auto& o = s.create(name, &parent);
  o.transform.setPosition(v.position);
  o.transform.setEulerAngles({0, v.yaw, 0});
  auto& box = o.addComponent<engine::BoxCollider>();
  box.size = v.size;
  box.isTrigger = true;
  return o;
}

// The names are looked up elsewhere: the gameplay scene finds the first stunt's start as
// "StuntStart 0", so the single space and the count from zero must stay.
std::string numbered(const char* what, size_t i) { return std::string(what) + " " + std::to_string(i); }

// Distance from p to the segment ab (texture units).
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  // t is how far along ab the nearest point lies; the clamp keeps it on the segment, so past an
  // end the distance is to that end. The division needs a and b to differ.
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// For each texel, takes the distance to the nearest of the four arms and turns it into colour and
// opacity.
std::shared_ptr<engine::Texture> paintNitroArrow() {
  constexpr int kSize = 64;
  constexpr float kHalfStroke = 0.06f;  // texture units
  constexpr float kGlow = 0.05f;        // fall-off length of the glow beyond the stroke
  // Each chevron: an arm from the lower left up to the apex and down to the lower right.
  constexpr float kArmX = 0.18f, kArmDrop = 0.32f;
  // With the drop of 0.32, the arms of the lower chevron start at v = 0.28 and those of the upper
  // at 0.52.
  constexpr float kApexes[2] = {0.60f, 0.84f};
  auto tex = std::make_shared<engine::Texture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Sampling at texel centres keeps the picture symmetrical about u = 0.5: columns 31 and 32
      // fall at 0.492 and 0.508.
      const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
      float d = 1;
      for (const float apex : kApexes) {
        d = std::min(d, segmentDistance(u, v, kArmX, apex - kArmDrop, 0.5f, apex));
        d = std::min(d, segmentDistance(u, v, 0.5f, apex, 1 - kArmX, apex - kArmDrop));
      }
      // Solid inside the stroke, whitening towards its middle; a cyan glow fading outside.
      const float alpha = d <= kHalfStroke ? 1.0f : 0.85f * std::exp(-(d - kHalfStroke) / kGlow);
      // core runs from 1 on the arm's centre line to 0 at the stroke's edge; at d = 0.03 it is
      // 0.5, which gives a red of 0.375.
      const float core = d <= kHalfStroke ? 1 - d / kHalfStroke : 0.0f;
      const float rgb[3] = {0.10f + 0.55f * core, 0.90f + 0.10f * core, 1.0f};
      uint8_t* px = tex->at(x, y);
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::lround(rgb[c] * 255));
      px[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    }
  }
  return tex;
}

bool isDeck(const world::CoursePiece& p) {
  return p.kind == "road" || p.kind == "ramp" || p.kind == "bridge";
}

constexpr float kFallbackBoundaryY = -260;  // a course file that names no boundary has the default one
constexpr float kNitroAboveRoad = 1.2f;  // a pickup's centre above the road (the course tool puts it there)

}  // namespace

// The static local is painted on the first call, and later calls return the same texture.
std::shared_ptr<const engine::Texture> nitroArrowTexture() {
  static const std::shared_ptr<const engine::Texture> texture = paintNitroArrow();
  return texture;
}

SceneObject& buildCourse(engine::Scene& s, const world::CourseData& c, const std::string& rootName,
                         const FailWiring& wiring) {
  auto& root = s.create(rootName);
  const bool drawn = !engine::Application::headless();
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    const world::CoursePiece& p = c.pieces[i];
    // The index still advances over skipped pieces, so an object's number is its place in the
    // course data and the names may have gaps.
    if (c.road && isDeck(p)) continue;  // the road's centre line gives the deck below
    auto& o = s.create(numbered(p.kind.c_str(), i), &root);
    o.transform.setPosition(p.position);
    o.transform.setEulerAngles(p.euler);
    o.addComponent<engine::BoxCollider>().size = p.size;
    if (drawn && p.kind == "wall")
      world::showWall(s, o, p.size);
    else
      o.addComponent<engine::MeshRenderer>(engine::Primitive::Box, p.size, p.colour);
    if (p.kind == "wall") {
      // The wall itself is solid, so the trigger has to reach beyond it to be touched. It grows in
      // x and z but not in height: a 1 × 2 × 20 wall gets a 1.5 × 2 × 20.5 sleeve. As a child, it
      // follows the wall's position and rotation.
      auto& sleeve = s.create("Barrier", &o);
      sleeve.tag = "Barrier";
      auto& touch = sleeve.addComponent<engine::BoxCollider>();
      touch.isTrigger = true;
      touch.size = p.size + Vec3{2 * kBarrierSleeve, 0, 2 * kBarrierSleeve};
      sleeve.addComponent<course::BarrierTouch>().score = wiring.score;
    }
  }
  if (c.road) {
    // Boxes under each leg, meeting in the mitre at each bend: the drivable surface is the drawn one.
    const world::DeckColliders deck = world::deckColliders(*c.road);
    for (size_t i = 0; i < deck.boxes.size(); ++i) {
      const world::DeckBox& box = deck.boxes[i];
      auto& o = s.create(numbered("deck", i), &root);
      o.transform.setPosition(box.centre);
      o.transform.setEulerAngles(box.euler);
      o.addComponent<engine::BoxCollider>().size = box.size;
    }
    if (drawn) world::showCourse(s, root, *c.road, c.boundary.value_or(kFallbackBoundaryY), c.level);
  }

  for (size_t i = 0; i < c.failVolumes.size(); ++i) {
    auto& o = trigger(s, numbered("FailVolume", i), root, c.failVolumes[i]);
    auto& fail = o.addComponent<course::FailScript>();
    fail.FailPanel = wiring.failPanel;
    fail.FailText = wiring.failText;
    fail.rcpanel = wiring.rcPanel;
    fail.rccam = wiring.drivingCamera;
    fail.FailHint = wiring.failHint;
  }

  for (size_t i = 0; i < c.spikes.size(); ++i) {
    auto& o = trigger(s, numbered("Spikes", i), root, c.spikes[i]);
    // The tag and the trigger mark the hazard; no script is attached here to act on a touch.
    o.tag = progress::names::kSpikesTag;
    if (drawn)
      world::showSpikes(s, o, c.spikes[i].size);
    else
      o.addComponent<engine::MeshRenderer>(engine::Primitive::Box, c.spikes[i].size,
                                           Color{0.55f, 0.55f, 0.6f});
    auto& swing = o.addComponent<engine::LegacyAnimation>();
    swing.moveAmplitude = {0, 0.25f, 0};
    swing.period = 0.8f;
  }

  for (size_t i = 0; i < c.nitros.size(); ++i) {
    const world::Nitro& n = c.nitros[i];
    // The trigger takes only the pickup's position and yaw, and the pad size is common to all
    // nitros.
    auto& o = trigger(s, numbered("Nitro", i), root, {n.pose.position, world::kNitroPadSize, n.pose.yaw});
    // The arrow leans forward 60 degrees from upright, its tip along the pickup's heading, its
    // lower edge just above the road (the pickup's centre is 1.2 m above it).
    auto& sprite = o.addComponent<engine::SpriteRenderer>(nitroArrowTexture(), 5.0f, 5.0f);
    sprite.facing = engine::SpriteFacing::Object;
    sprite.rotation = engine::Quat::euler(60, 0, 0);
    // Leaned by 60 degrees, the 5 m sprite reaches 2.5 × cos 60° = 1.25 m below its centre. Raised
    // by 0.25 m from a pickup 1.2 m up, its lower edge clears the road by 0.2 m.
    sprite.offset = {0, 0.25f, 0};
    o.addComponent<course::nos>().Max = n.max;
    if (drawn) world::showNitroPad(s, o, kNitroAboveRoad);
  }

  for (size_t i = 0; i < c.stunts.size(); ++i) {
    const world::Stunt& st = c.stunts[i];
    auto& begin = trigger(s, numbered("StuntStart", i), root, st.start);
    begin.tag = progress::names::kStuntStartTag;
    auto& end = trigger(s, numbered("StuntEnd", i), root, st.end);
    end.tag = progress::names::kStuntEndTag;
    SceneObject* points[3];
    for (size_t k = 0; k < 3; ++k) {
      // The viewpoints hang from the root, not from the start volume, so that volume's yaw does
      // not turn them.
      points[k] = &s.create("StuntPoint " + std::to_string(i) + "." + std::to_string(k), &root);
      points[k]->transform.setPosition(st.viewpoints[k]);
    }
    // Only the start volume gets the viewpoints. The component holds plain pointers, so the three
    // points have to last as long as it does.
    auto& views = begin.addComponent<course::StuntViewpoints>();
    views.one = points[0];
    views.two = points[1];
    views.three = points[2];
  }
  return root;
}

}  // namespace scenes
