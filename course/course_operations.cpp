/*
 * Binds text names to member functions in the engine's reflection registry, so that they can be
 * reached by name. Plain methods go through add and those run as sequences through addSequence.
 * The names are string literals, so renaming a method in C++ leaves its registered name unchanged.
 */
#include "course/course_operations.h"

#include "course/fail_script.h"
#include "course/nitro_pickup.h"
#include "course/parking_bar_script.h"
#include "course/player_car.h"
#include "course/spikes_hit.h"
#include "course/stranded_vehicle.h"
#include "engine/core/reflection.h"

namespace course {

void registerCourseOperations() {
  engine::Reflection::add<player_Car>("changeCameraPosition", &player_Car::changeCameraPosition);
  engine::Reflection::addSequence<player_Car>("Onesec", &player_Car::Onesec);
  engine::Reflection::addSequence<player_Car>("Onesec1", &player_Car::Onesec1);
  engine::Reflection::addSequence<player_Car>("Onesec2", &player_Car::Onesec2);
  engine::Reflection::add<nos>("NOSDESTROY", &nos::NOSDESTROY);
  engine::Reflection::addSequence<ParkingbarScript>("Ddelay", &ParkingbarScript::Ddelay);
  engine::Reflection::addSequence<ParkingbarScript>("completed", &ParkingbarScript::completed);
  engine::Reflection::add<ParkingbarScript>("setParkingMode", &ParkingbarScript::setParkingMode);
  // The same name is registered for three types, each entry under its own type argument, so
  // levelFail alone does not say which method is meant.
  engine::Reflection::addSequence<FailScript>("levelFail", &FailScript::levelFail);
  engine::Reflection::addSequence<Pplayer>("levelFail", &Pplayer::levelFail);
  engine::Reflection::add<StrandedVehicle>("recover", &StrandedVehicle::recover);
  engine::Reflection::addSequence<StrandedVehicle>("levelFail", &StrandedVehicle::levelFail);
}

}  // namespace course
