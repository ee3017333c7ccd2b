// A live engine with a flat ground box and one truck on it: the object
// holding the rigid body, its box collider, a first child "Cab", a child per
// wheel object and the VehicleController, driven from code.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle::testing {

struct TruckScene {
  engine::Engine engine;
  engine::SceneObject* ground = nullptr;
  engine::SceneObject* truck = nullptr;
  engine::Rigidbody* body = nullptr;
  VehicleController* controller = nullptr;

  // `groundTilt` pitches the ground about x (deg): positive raises it ahead of the truck.
  explicit TruckScene(const VehicleSettings& settings = {}, engine::Vec3 at = {0, 1.4f, 0},
                      float groundTilt = 0) {
    engine::Scene& scene = engine.scene();
    ground = &scene.create("Ground");
    ground->transform.setPosition({0, -0.5f, 0});
    ground->transform.setRotation(engine::Quat::euler(-groundTilt, 0, 0));
    ground->addComponent<engine::BoxCollider>().size = {2000, 1, 2000};

    truck = &scene.create("Truck");
    truck->tag = "Player";
    truck->transform.setPosition(at);
    scene.create("Cab", truck);
    for (const WheelSettings& w : settings.wheels)
      if (!w.object.empty()) scene.create(w.object, truck);
    body = &truck->addComponent<engine::Rigidbody>();
    truck->addComponent<engine::BoxCollider>().size = {2.4f, 1.6f, 7.0f};
    controller = &truck->addComponent<VehicleController>();
    controller->settings = settings;
    controller->playerInput = false;
  }

  void drive(const VehicleInput& input, double seconds) {
    controller->setInput(input);
    engine.runFor(seconds);
  }
  engine::Vec3 position() const { return truck->transform.position(); }
};

}  // namespace vehicle::testing
