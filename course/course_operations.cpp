#include "course/course_operations.h"

#include "course/nos.h"
#include "course/player_car.h"
#include "engine/core/reflection.h"

namespace course {
namespace {

// Registers a timed sequence of player_Car so it can be started by its name.
void addSequence(std::string_view name, engine::Routine (player_Car::*sequence)()) {
  engine::Reflection::addOperation(player_Car::kClassName, name,
                                   {[sequence](engine::Behaviour* b, const engine::OperationArg&) {
                                      auto* car = static_cast<player_Car*>(b);
                                      car->startRoutine((car->*sequence)());
                                    },
                                    false, engine::ArgKind::None});
}

}  // namespace

void registerCourseOperations() {
  engine::Reflection::add<player_Car>("changeCameraPosition", &player_Car::changeCameraPosition);
  addSequence("Onesec", &player_Car::Onesec);
  addSequence("Onesec1", &player_Car::Onesec1);
  addSequence("Onesec2", &player_Car::Onesec2);
  engine::Reflection::add<nos>("NOSDESTROY", &nos::NOSDESTROY);
}

}  // namespace course
