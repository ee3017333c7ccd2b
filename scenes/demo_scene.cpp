/*
 * Builds a straight test course along +z, with ground, road, side walls, a ramp and a finish
 * trigger, then a truck, a camera that follows it and a button that hands it to the autopilot.
 * Positions along the course derive from one length, so changing it moves the finish and the
 * waypoints together. The truck is made before the camera and the UI because both keep pointers
 * into it.
 */
#include "scenes/demo_scene.h"

#include "driving/demo_finish.h"
#include "engine/base/assert.h"
#include "engine/base/log.h"
#include "engine/core/camera.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "progress/object_names.h"
#include "vehicle/autopilot.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace scenes {

using engine::Color;
using engine::Vec3;

namespace {

constexpr float kCourseLength = 160;  // m, start to finish along +z

// One size serves both the collider and the mesh, so what is seen is what is hit. There is no
// rigid body.
engine::SceneObject& staticBox(engine::Scene& s, const char* name, Vec3 position, Vec3 size, Color color,
                               Vec3 eulerDegrees = {}) {
  auto& o = s.create(name);
  o.transform.setPosition(position);
  o.transform.setLocalEulerAngles(eulerDegrees);
  o.addComponent<engine::BoxCollider>().size = size;
  o.addComponent<engine::MeshRenderer>(engine::Primitive::Box, size, color);
  return o;
}

// The drawn parts and the collider are separate: one hull box, z from -3.15 to 3.35, stands for
// the load body and the cab along the truck's length. The cab has no collider, and its roof at
// 1.85 m rises above the hull's top at 1.05 m.
engine::SceneObject& buildTruck(engine::Scene& s) {
  auto& truck = s.create("DemoTruck");
  truck.tag = progress::names::kPlayerTag;
  truck.transform.setPosition({0, 1.6f, 0});
  auto& body = truck.addComponent<engine::Rigidbody>();
  // The mass is given again in the controller's chassis settings below; change the two together.
  body.setMass(8000);
  auto& hull = truck.addComponent<engine::BoxCollider>();
  hull.size = {2.3f, 1.4f, 6.5f};
  hull.center = {0, 0.35f, 0.1f};
  truck
      .addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{2.3f, 1.2f, 4.4f},
                                          Color{0.85f, 0.42f, 0.12f})
      .offset = {0, 0.35f, -1.0f};
  auto& cab = s.create("Cab", &truck);
  cab.transform.setLocalPosition({0, 0.9f, 2.4f});
  cab.addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{2.3f, 1.9f, 1.7f},
                                         Color{0.18f, 0.36f, 0.72f});

  auto& controller = truck.addComponent<vehicle::VehicleController>();
  controller.settings.chassis.mass = 8000;
  const char* names[4] = {"WheelRL", "WheelFL", "WheelRR", "WheelFR"};
  // Wheel i in the settings takes name i, so the names must follow the order of the settings'
  // wheels. The double bound keeps both arrays in range.
  for (size_t i = 0; i < controller.settings.wheels.size() && i < 4; ++i) {
    auto& w = controller.settings.wheels[i];
    auto& wheel = s.create(names[i], &truck);
    // The wheel starts hanging below its mount by the suspension's rest length.
    wheel.transform.setLocalPosition(w.position - Vec3{0, w.suspensionRestLength, 0});
    auto& mesh = wheel.addComponent<engine::MeshRenderer>(
        engine::Primitive::Cylinder, Vec3{2 * w.radius, 0.45f, 2 * w.radius}, Color{0.12f, 0.12f, 0.13f});
    mesh.size = {2 * w.radius, 0.45f, 2 * w.radius};
    // The cylinder stands along y; the wheel object's rotation lays it on its axle.
    wheel.transform.setLocalEulerAngles({0, 0, 90});
    // The settings refer to the wheel by its object's name, so the two must match.
    w.object = names[i];
  }
  auto& pilot = truck.addComponent<vehicle::Autopilot>();
  // The last waypoint lies 10 m past the finish, at z = 170, so the path runs right through the
  // finish volume, which spans z = 157 to 163.
  pilot.waypoints = {{0, 0, kCourseLength * 0.5f}, {0, 0, kCourseLength + 10}};
  pilot.setEnabled(false);
  return truck;
}

void buildUi(engine::Scene& s, engine::SceneObject& truck) {
  auto& canvas = s.create("Canvas");
  canvas.addComponent<engine::Canvas>();
  canvas.addComponent<engine::RectTransform>().stretch();
  auto& button = s.create("AutopilotButton", &canvas);
  button.addComponent<engine::RectTransform>().place({1, 0}, {-130, 60}, {220, 64});
  button.addComponent<engine::Image>().color = {0.16f, 0.55f, 0.30f};
  auto* pilot = truck.getComponent<vehicle::Autopilot>();
  BY_ASSERT(pilot, "the demo truck carries its autopilot");
  // The listener keeps a raw pointer to the pilot, so the truck must outlive the button. The pilot
  // starts disabled and is enabled before it is engaged.
  button.addComponent<engine::Button>().addListener([pilot] {
    if (!pilot) return;
    pilot->setEnabled(true);
    pilot->engage();
  });
  auto& label = s.create("Label", &button);
  label.addComponent<engine::RectTransform>().stretch();
  auto& text = label.addComponent<engine::Text>();
  text.text = "AUTOPILOT";
  text.fontSize = 24;
}

}  // namespace

void buildDemoScene(engine::Scene& s) {
  // The ground's top is at y = 0 and it runs from z = -40 to 200, past both ends of the road,
  // which covers -20 to 180. The road's top lies 0.02 m higher, which keeps the two surfaces
  // apart.
  staticBox(s, "Ground", {0, -0.5f, kCourseLength / 2}, {60, 1, kCourseLength + 80},
            Color{0.36f, 0.55f, 0.30f});
  staticBox(s, "Road", {0, 0.01f, kCourseLength / 2}, {8, 0.02f, kCourseLength + 40},
            Color{0.25f, 0.25f, 0.27f});
  staticBox(s, "WallLeft", {-14, 1, kCourseLength / 2}, {1, 2, kCourseLength + 40},
            Color{0.75f, 0.72f, 0.66f});
  staticBox(s, "WallRight", {14, 1, kCourseLength / 2}, {1, 2, kCourseLength + 40},
            Color{0.75f, 0.72f, 0.66f});
  // Tilted by 4 degrees, the ramp's top is about 0.2 m above the ground at one end and 0.9 m at
  // the other.
  staticBox(s, "Ramp", {0, 0.25f, kCourseLength * 0.35f}, {7, 0.6f, 10}, Color{0.80f, 0.68f, 0.20f},
            {-4, 0, 0});

  auto& finish = s.create("Finish");
  finish.transform.setPosition({0, 1.5f, kCourseLength});
  auto& volume = finish.addComponent<engine::BoxCollider>();
  volume.isTrigger = true;
  // The trigger reaches from the ground to 3 m up. Its yellow marking is a thin slab offset down
  // to y = 0.05, just above the road.
  volume.size = {10, 3, 6};
  finish
      .addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{10, 0.05f, 6},
                                          Color{0.95f, 0.85f, 0.15f})
      .offset = {0, -1.45f, 0};
  finish.addComponent<driving::DemoFinish>();

  auto& truck = buildTruck(s);

  auto& cam = s.create(progress::names::kDrivingCamera);
  cam.tag = "MainCamera";
  cam.transform.setPosition({0, 9, -24});
  cam.addComponent<engine::Camera>();
  auto& follow = cam.addComponent<vehicle::VehicleCamera>();
  follow.target = &truck.transform;

  buildUi(s, truck);
}

}  // namespace scenes
