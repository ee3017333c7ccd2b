#include "scenes/vehicle_factory.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "course/handle_tyre_grip.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "progress/object_names.h"
#include "scenes/sound_wiring.h"
#include "vehicle/trailer.h"
#include "vehicle/vehicle_controller.h"
#include "world/scene_look.h"

namespace scenes {

using engine::Color;
using engine::Vec3;

namespace {

// A box at each axle, from the floor down to the wheels' centres at full
// compression, and as wide as the body. The wheels are rays without a
// collider, and each ray starts at its suspension's top, so without these a
// barrier lower than the floor would pass between the wheels under the body
// instead of stopping the tyres. The first and last run on to the body's ends,
// as bumpers do: reversing at an angle leads with the overhang, whose floor
// can sit above a wall's top (higher still on a body pitched by big rear
// wheels). Down only to the wheels' centres, they stay clear of the ground on
// a crest or at a ramp's lip as the tyres do. They sit on an untagged child,
// so what counts the tagged body's touches counts each once.
void addAxleBoxes(engine::Scene& s, engine::SceneObject& root, const vehicle::VehicleSettings& settings,
                  float floorY, Vec3 body) {
  float front = -body.z, rear = body.z;
  for (const auto& w : settings.wheels) {
    front = std::max(front, w.position.z);
    rear = std::min(rear, w.position.z);
  }
  engine::SceneObject* axles = nullptr;
  std::vector<const vehicle::WheelSettings*> done;
  for (const auto& w : settings.wheels) {
    bool seen = false;
    for (const auto* d : done) seen = seen || std::fabs(d->position.z - w.position.z) < 0.1f;
    if (seen) continue;
    done.push_back(&w);
    float bottom = floorY, radius = 0;
    for (const auto& o : settings.wheels) {
      if (std::fabs(o.position.z - w.position.z) >= 0.1f) continue;
      bottom = std::min(bottom, o.position.y - (o.suspensionRestLength - o.suspensionTravel));
      radius = std::max(radius, o.radius);
    }
    if (bottom >= floorY) continue;
    if (!axles) axles = &s.create("Axles", &root);
    const float z = w.position.z;
    const float back = z - rear < 0.1f ? std::min(z - radius / 2, -body.z / 2) : z - radius / 2;
    const float ahead = z + radius / 2;
    auto& box = axles->addComponent<engine::BoxCollider>();
    box.size = {body.x, floorY - bottom, ahead - back};
    box.center = {0, (floorY + bottom) / 2, (ahead + back) / 2};
  }
}

}  // namespace

engine::SceneObject& buildVehicle(engine::Scene& s, const world::VehicleModel& model,
                                  engine::SceneObject* parent) {
  const vehicle::VehicleSettings& settings = model.settings;
  const Vec3 size = model.body.size;
  const Color paint = model.body.colour;
  const Color cabPaint = model.body.cabColour;

  // In a window the drawn model (below) shows the vehicle; the boxes stand in for it headless.
  const bool drawn = !engine::Application::headless();
  auto& root = s.create(model.name, parent);
  root.tag = progress::names::kPlayerTag;
  auto& rb = root.addComponent<engine::Rigidbody>();
  rb.setMass(settings.chassis.mass);
  // The hull: the load bed behind the cab.
  const float cabLength = std::min(2.0f, size.z * 0.3f);
  const Vec3 hullSize{size.x, size.y * 0.7f, size.z - cabLength};
  const Vec3 hullCentre{0, hullSize.y / 2 - 0.2f, -cabLength / 2};
  auto& hull = root.addComponent<engine::BoxCollider>();
  hull.size = hullSize;
  hull.center = hullCentre;
  if (!drawn)
    root.addComponent<engine::MeshRenderer>(engine::Primitive::Box, hullSize, paint).offset = hullCentre;

  // First child: hidden while the camera pulls in close.
  auto& roof = s.create("Roof", &root);
  roof.transform.setLocalPosition({0, size.y - 0.15f, size.z / 2 - cabLength / 2});
  if (!drawn)
    roof.addComponent<engine::MeshRenderer>(
        engine::Primitive::Box, Vec3{size.x * 0.9f, 0.15f, cabLength * 0.9f}, Color{0.95f, 0.65f, 0.1f});

  // The cab carries its own collider, so pickups see a collider below the vehicle's root.
  auto& cab = s.create("Cab", &root);
  const Vec3 cabSize{size.x, size.y, cabLength};
  cab.transform.setLocalPosition({0, cabSize.y / 2 - 0.2f, size.z / 2 - cabLength / 2});
  cab.addComponent<engine::BoxCollider>().size = cabSize;
  if (!drawn) cab.addComponent<engine::MeshRenderer>(engine::Primitive::Box, cabSize, cabPaint);
  // The cab camera's eye: at the top of the windscreen, just ahead of the cab so its box stays behind.
  auto& eye = s.create("DriverEye", &root);
  eye.transform.setLocalPosition({0, size.y - 0.1f, size.z / 2 + 0.25f});
  addAxleBoxes(s, root, settings, hullCentre.y - hullSize.y / 2, size);

  for (const auto& w : settings.wheels) {
    if (w.object.empty()) continue;
    auto& wheel = s.create(w.object, &root);
    wheel.transform.setLocalPosition(w.position - Vec3{0, w.suspensionRestLength, 0});
    auto& tyre = s.create("Tyre", &wheel);
    tyre.transform.setLocalEulerAngles({0, 0, 90});  // the cylinder stands on y; lay it on the axle
    if (!drawn)
      tyre.addComponent<engine::MeshRenderer>(
          engine::Primitive::Cylinder, Vec3{2 * w.radius, 0.5f, 2 * w.radius}, Color{0.1f, 0.1f, 0.11f});
  }

  // The drawn model: children without colliders, so the physics above stays as it is.
  if (drawn) world::showVehicle(s, root, model);

  auto& controller = root.addComponent<vehicle::VehicleController>();
  controller.settings = settings;
  root.addComponent<course::HandleTyreGrip>();
  addEngineSound(root);
  return root;
}

engine::SceneObject& buildTrailer(engine::Scene& s, const world::TrailerModel& model,
                                  engine::SceneObject& tower) {
  auto& root = s.create("Trailer");
  root.addComponent<engine::Rigidbody>().setMass(model.settings.chassis.mass);
  auto& box = root.addComponent<engine::BoxCollider>();
  box.size = model.body.size;
  box.center = model.body.centre;
  // In a window the drawn trailer (world::showTrailer) shows it; primitives stand in headless.
  const bool drawn = !engine::Application::headless();
  if (!drawn)
    root.addComponent<engine::MeshRenderer>(engine::Primitive::Box, model.body.size, model.body.colour)
        .offset = model.body.centre;
  if (!drawn && model.body.style != world::TrailerStyle::Box) {
    // The drawbar (farm, pole) or the pole itself: a thin beam from the body to the hitch eye.
    const Vec3 eye = model.settings.hitchPoint;
    const float from = model.body.centre.z;
    const Vec3 size{0.25f, 0.25f, std::max(0.1f, eye.z - from)};
    root.addComponent<engine::MeshRenderer>(engine::Primitive::Box, size, Color{0.2f, 0.2f, 0.22f}).offset =
        Vec3{0, eye.y, 0.5f * (eye.z + from)};
  }
  for (const vehicle::WheelSettings& w : model.settings.wheels) {
    auto& wheel = s.create("TrailerWheel", &root);
    wheel.transform.setLocalPosition(w.position - Vec3{0, w.suspensionRestLength, 0});
    wheel.transform.setLocalEulerAngles({0, 0, 90});
    if (!drawn)
      wheel.addComponent<engine::MeshRenderer>(
          engine::Primitive::Cylinder, Vec3{2 * w.radius, 0.5f, 2 * w.radius}, Color{0.1f, 0.1f, 0.11f});
  }
  if (drawn) world::showTrailer(s, root, model);
  auto& hitch = tower.addComponent<vehicle::Trailer>();
  hitch.settings = model.settings;
  hitch.body = &root;
  root.setActive(tower.activeSelf());
  return root;
}

}  // namespace scenes
