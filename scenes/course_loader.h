// The builder that turns a course (world/course_file.h) into scene objects:
// static boxes, the road deck, hazards, stunt volumes and nitro pickups.
#pragma once

#include <memory>
#include <string>

#include "world/course_file.h"

namespace engine {
class Scene;
class SceneObject;
class Text;
struct Texture;
}  // namespace engine

namespace course {
class LevelScore;
}

namespace scenes {

// The nitro pickups' picture: two glowing cyan chevrons on a clear ground,
// pointing up the texture (+v), which the pickup's sprite turns along its
// forward axis. Painted once and shared by every pickup.
std::shared_ptr<const engine::Texture> nitroArrowTexture();

// What the fail volumes of a course act on.
struct FailWiring {
  engine::SceneObject* failPanel = nullptr;
  engine::SceneObject* failText = nullptr;
  engine::SceneObject* rcPanel = nullptr;
  engine::SceneObject* drivingCamera = nullptr;
  engine::Text* failHint = nullptr;     // the fail panel's hint, told what happened
  course::LevelScore* score = nullptr;  // where touches of the walls count as barrier hits
};

// How much wider a wall's touch sleeve is than the wall, on each side (m).
inline constexpr float kBarrierSleeve = 0.25f;

// Builds the course under one root named `rootName`; returns the root. Every
// stunt's start volume carries a StuntViewpoints with its three viewpoints;
// every wall carries a trigger sleeve "Barrier" that counts touches.
engine::SceneObject& buildCourse(engine::Scene& scene, const world::CourseData& course,
                                 const std::string& rootName, const FailWiring& wiring);

}  // namespace scenes
