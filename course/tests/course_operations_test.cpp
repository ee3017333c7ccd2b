// The course behaviours' operations are found by name, as delayed calls and scenarios find them.
#include "course/course_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/nitro_pickup.h"
#include "course/player_car.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/render/sprite_renderer.h"
#include "log_lines.h"

namespace course {
namespace {

// The assertion leaves this helper before a null operation is called, but it does not end the
// calling test.
void call(engine::Behaviour& b, std::string_view cls, std::string_view op) {
  const engine::Operation* operation = engine::Reflection::find(cls, op);
  ASSERT_NE(operation, nullptr) << cls << "." << op;
  operation->call(&b, {});
}

// Each 0.7 s run outlasts one delay of the chain, so the switcher is seen at 1, 2 and 0 in turn.
TEST(CourseOperationsTest, StuntAndNitroOperationsRunByName) {
  registerCourseOperations();
  test_support::LogLines log;
  engine::Engine e;
  auto& car = e.scene().create("Truck").addComponent<player_Car>();
  engine::SceneObject& pickup = e.scene().create("Nitro");
  auto& sprite = pickup.addComponent<engine::SpriteRenderer>();
  auto& nitro = pickup.addComponent<nos>();
  e.frame(1.0 / 60);

  call(car, "player_Car", "Onesec");
  e.runFor(0.7);
  EXPECT_EQ(car.switcher, 1);
  e.runFor(0.7);
  EXPECT_EQ(car.switcher, 2) << "Onesec goes on to Onesec1";
  e.runFor(0.7);
  EXPECT_EQ(car.switcher, 0) << "and Onesec1 to Onesec2, which ends the chain";
  // Entering at the second link skips the value 1 and still ends at 0.
  call(car, "player_Car", "Onesec1");
  e.runFor(0.7);
  EXPECT_EQ(car.switcher, 2);
  e.runFor(0.7);
  EXPECT_EQ(car.switcher, 0);

  // The direct call logs value0, the state the chain left. The delayed one is due after 0.5 s,
  // within the 0.6 s run, and logs the 2 set before it.
  call(car, "player_Car", "changeCameraPosition");
  car.switcher = 2;
  car.invoke("changeCameraPosition", 0.5);
  e.runFor(0.6);
  EXPECT_EQ(log.startingWith("value"), (std::vector<std::string>{"value0", "value2"}));

  call(nitro, "nos", "NOSDESTROY");
  EXPECT_FALSE(sprite.enabled);
}

}  // namespace
}  // namespace course
