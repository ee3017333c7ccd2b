#include "scenes/scenery.h"

#include "effects/clouds.h"
#include "effects/fin_spinner.h"
#include "effects/shadows.h"
#include "effects/sky_follows_driven_vehicle.h"
#include "effects/turning_sky.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"
#include "world/scene_look.h"

namespace scenes {
namespace {

// The field's look: puffs of about 20 to 95 m drifting at 5 m/s, low enough to show in the
// band of sky the driving camera sees before the fog closes in. The grid
// keeps its default 128 x 128 cells of 20 m, so the field and its shadow span
// about 2.5 km round the start: every course stays under it.
constexpr int kLayers = 1;       // particles a cloud cell: one layer puts every puff at or above the field
constexpr float kCloudSize = 5;  // particle size factor (the field's own default is 20)
constexpr float kDriftFactor = 0.25f;  // drift in cells per second

constexpr float kTurbineSide = 110;   // m to the right of the road's start line
constexpr float kTurbineAhead = 170;  // m ahead of the start
constexpr float kTurbineHeight = 28;  // hub above the start (m); the tower reaches well below the road
constexpr float kBladeLength = 14;    // m
constexpr float kRotorSpeed = 40;     // degrees per second

}  // namespace

engine::SceneObject& addWindTurbine(engine::Scene& s, engine::Vec3 position, float yawDegrees,
                                    float groundY) {
  using engine::Color;
  using engine::MeshRenderer;
  using engine::Primitive;
  using engine::SceneObject;
  using engine::Vec3;
  const engine::Quat facing = engine::Quat::euler(0, yawDegrees, 0);
  auto& turbine = s.create("WindTurbine");
  turbine.transform.setPositionAndRotation(position + facing * Vec3{kTurbineSide, 0, kTurbineAhead}, facing);

  const Color white{0.93f, 0.94f, 0.96f};
  auto& tower = s.create("Tower", &turbine);
  tower.addComponent<MeshRenderer>(Primitive::Cylinder, Vec3{2.4f, kTurbineHeight + 80, 2.4f}, white)
      .offset = {0, (kTurbineHeight - 80) / 2, 0};
  auto& hub = s.create("Hub", &turbine);
  hub.transform.setLocalPosition({0, kTurbineHeight, -1.5f});
  hub.addComponent<MeshRenderer>(Primitive::Box, Vec3{3, 3, 6}, white);

  // Each blade hangs from the hub with its own z axis along the rotor's axle,
  // so spinning it about that axis turns it round the hub.
  auto& spinner = hub.addComponent<effects::PlaneFinzRot>();
  spinner.speed = kRotorSpeed;
  for (int i = 0; i < effects::PlaneFinzRot::kParts; ++i) {
    auto& blade = s.create("Blade " + std::to_string(i), &hub);
    blade.transform.setLocalPosition({0, 0, -3.2f});
    blade.transform.setLocalRotation(engine::Quat::euler(0, 0, 90.0f * static_cast<float>(i)));
    blade.addComponent<MeshRenderer>(Primitive::Box, Vec3{1.6f, kBladeLength, 0.4f}, white).offset = {
        0, kBladeLength / 2, 0};
    spinner.Finzz[static_cast<size_t>(i)] = &blade;
  }
  if (!engine::Application::headless()) {
    // Drawn as a real turbine instead: the boxes stay for what they measure, unseen.
    const Vec3 axle = hub.transform.localPosition() + Vec3{0, 0, -3.2f};
    world::showWindTurbine(s, turbine, *spinner.Finzz[0], axle, axle.y + position.y - groundY, kBladeLength);
    for (SceneObject* part : {&tower, &hub}) part->getComponent<MeshRenderer>()->enabled = false;
    for (SceneObject* blade : spinner.Finzz) blade->getComponent<MeshRenderer>()->enabled = false;
  }
  return turbine;
}

engine::SceneObject& addCloudySky(engine::Scene& s, engine::Vec3 centre, bool withCloudField) {
  auto& sky = s.create("Sky");
  sky.transform.setPosition(centre);
  sky.addComponent<effects::SkyFollowsDrivenVehicle>();
  sky.addComponent<effects::SCS>().CloudsSpeed = kSkyTurnRate;
  if (!withCloudField) return sky;

  // The field stays put over the courses rather than riding on the turning sky
  // object: its particles live in world space, so its shadow must too, or the
  // shadows would slide and turn under clouds that do not.
  auto& field = s.create("Clouds");
  field.transform.setPosition(centre + engine::Vec3{0, kCloudFieldHeight, 0});
  field.addComponent<engine::ParticleSystem>();
  auto& clouds = field.addComponent<effects::Clouds>();
  clouds.show_gui = false;  // the slider panel is a tuning tool
  clouds.clouds_size = kCloudSize;
  clouds.depth = kLayers;
  clouds.speed_k_value = kDriftFactor;

  // Straight down, its up axis along the field's drift (+z), so the texture's
  // rows run with the field's cells and "_Distance" moves it with the clouds.
  auto& shadow = s.create("Shadow", &field);
  shadow.transform.setLocalEulerAngles({90, 0, 0});
  auto& projector = shadow.addComponent<engine::Projector>();
  projector.orthographic = true;
  projector.nearClipPlane = 0;
  projector.farClipPlane = kCloudFieldHeight + 400;  // below the start a course never drops this far
  projector.material.shader = "CloudShadow";
  shadow.addComponent<effects::Shadows>();  // sizes the projector to the field
  return sky;
}

}  // namespace scenes
