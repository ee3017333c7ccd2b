#include "course/course_operations.h"

#include "course/fail_script.h"
#include "course/nitro_pickup.h"
#include "course/parking_bar_script.h"
#include "course/player_car.h"
#include "course/spikes_hit.h"
#include "engine/core/reflection.h"

namespace course {
namespace {

// Registers a timed sequence of a course behaviour so it can be started by its name.
template <class T>
void addSequence(std::string_view name, engine::Routine (T::*sequence)()) {
  engine::Reflection::addOperation(T::kClassName, name,
                                   {[sequence](engine::Behaviour* b, const engine::OperationArg&) {
                                      auto* owner = static_cast<T*>(b);
                                      owner->startRoutine((owner->*sequence)());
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
  addSequence("Ddelay", &ParkingbarScript::Ddelay);
  addSequence("completed", &ParkingbarScript::completed);
  engine::Reflection::add<ParkingbarScript>("setParkingMode", &ParkingbarScript::setParkingMode);
  addSequence("levelFail", &FailScript::levelFail);
  addSequence("levelFail", &Pplayer::levelFail);
}

}  // namespace course
