// Vehicle settings from JSON: defaults for what is missing, clear errors for what is wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "vehicle/vehicle_settings.h"

namespace vehicle {
namespace {

using nlohmann::json;

// Exercises the reading, writing and checking of vehicle settings as JSON. The first tests read
// partial documents and look at what fills the gaps, the next sends changed settings out and back,
// and the table feeds in bad documents and looks for the field's path in the error. Whole settings
// are compared through their JSON form, which covers all the fields written there in one check.
TEST(VehicleSettingsJsonTest, MissingFieldsTakeTheDefaults) {
  EXPECT_EQ(toJson(fromJson(json::object())), toJson(VehicleSettings{}));

  // The stray top-level "price" is accepted, whereas an unknown field inside a section, such as
  // `steering.maxAngel` in the table below, is an error.
  const VehicleSettings s =
      fromJson(json::parse(R"({"name": "Tipper", "engine": {"maxTorque": 2500}, "price": 900})"));
  EXPECT_EQ(s.name, "Tipper");
  EXPECT_FLOAT_EQ(s.engine.maxTorque, 2500);
  EXPECT_FLOAT_EQ(s.engine.idleRpm, EngineSettings{}.idleRpm);  // the rest of the section is default
  EXPECT_EQ(s.wheels.size(), 4u);
  EXPECT_EQ(s.antiRollBars.size(), 2u);  // one per axle of the default layout
}

// A wheel's own value wins over `wheelDefaults`: wheel 2 keeps 0.7 while wheel 0 takes 0.6. With
// no bars in the document, wheels are paired in list order, so six wheels give three bars and the
// last joins 4 and 5.
TEST(VehicleSettingsJsonTest, ReadsWheelsOverWheelDefaultsAndPairsAxlesIntoBars) {
  const VehicleSettings s = fromJson(json::parse(R"({
    "wheelDefaults": {"radius": 0.6, "frictionSlip": 0.9},
    "wheels": [
      {"position": [-1.1, -0.3, 3.0], "steered": true, "object": "FL"},
      {"position": [ 1.1, -0.3, 3.0], "steered": true, "object": "FR"},
      {"position": [-1.1, -0.3, -1.0], "driven": true, "radius": 0.7},
      {"position": [ 1.1, -0.3, -1.0], "driven": true, "radius": 0.7},
      {"position": [-1.1, -0.3, -2.4], "driven": true},
      {"position": [ 1.1, -0.3, -2.4], "driven": true}
    ]})"));
  ASSERT_EQ(s.wheels.size(), 6u);
  EXPECT_FLOAT_EQ(s.wheels[0].radius, 0.6f);
  EXPECT_FLOAT_EQ(s.wheels[0].frictionSlip, 0.9f);
  EXPECT_FLOAT_EQ(s.wheels[2].radius, 0.7f);
  EXPECT_FLOAT_EQ(s.wheels[5].position.z, -2.4f);
  EXPECT_TRUE(s.wheels[1].steered);
  EXPECT_FALSE(s.wheels[1].driven);
  EXPECT_EQ(s.wheels[0].object, "FL");
  ASSERT_EQ(s.antiRollBars.size(), 3u);
  EXPECT_EQ(s.antiRollBars[2].leftWheel, 4);
  EXPECT_EQ(s.antiRollBars[2].rightWheel, 5);
}

// The values have to pass the reader's own checks: the rpm points rise and the bar names wheels
// that exist. The bar joins 0 and 2, a pair that list order would not produce, so it can only come
// back by being read from the JSON.
TEST(VehicleSettingsJsonTest, RoundTripsThroughJson) {
  VehicleSettings s;
  s.name = "Crane";
  s.chassis.mass = 18000;
  s.chassis.centreOfMass = {0, -0.9f, 0.4f};
  s.engine.torqueCurve = {{800, 0.6f}, {1400, 1}};
  s.transmission.gearRatios = {7, 4, 2};
  s.steering.maxAngle = 30;
  s.wheels[3].frictionSlip = 0.7f;
  s.antiRollBars = {{0, 2, 1.5f}};
  const json once = toJson(s);
  EXPECT_EQ(toJson(fromJson(once)), once);
}

// `message` is matched as a part of the error text, so it may leave out what surrounds it.
struct BadCase {
  const char* json;
  const char* message;  // the error names the field and the problem
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.json; }

class VehicleSettingsErrorTest : public ::testing::TestWithParam<BadCase> {};

// Only `SettingsError` is caught, so the table's texts must be well-formed JSON: a parse error is
// another type and would fail the test as an unexpected exception.
TEST_P(VehicleSettingsErrorTest, NamesTheField) {
  try {
    fromJson(json::parse(GetParam().json));
    FAIL() << "accepted " << GetParam().json;
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// Paths carry the index of the offending element: in the torque curve 800 follows 900, so point 1
// is named, not point 0. Wheel 7 is out of range because a document without wheels gets the
// default four, numbered 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleSettingsErrorTest,
    ::testing::Values(
        BadCase{R"([])", "expected an object, got an array"},
        BadCase{R"({"engine": {"maxTorque": "lots"}})", "engine.maxTorque: expected a number, got a string"},
        BadCase{R"({"engine": 5})", "engine: expected an object, got a number"},
        BadCase{R"({"steering": {"maxAngel": 30}})", "steering.maxAngel: unknown field"},
        BadCase{R"({"wheels": {}})", "wheels: expected an array, got an object"},
        BadCase{R"({"wheels": [{"position": [1, 2]}]})", "wheels[0].position: expected 3 numbers"},
        BadCase{R"({"wheelDefaults": {"driven": "yes"}})",
                "wheelDefaults.driven: expected true/false, got a string"},
        BadCase{R"({"antiRollBars": [{"leftWheel": 0.5}]})",
                "antiRollBars[0].leftWheel: expected a whole number"},
        BadCase{R"({"engine": {"torqueCurve": [[900, 1], [800, 1]]}})",
                "engine.torqueCurve[1]: rpm must rise"},
        BadCase{R"({"chassis": {"mass": -5}})", "chassis.mass: must be above 0"},
        BadCase{R"({"transmission": {"gearRatios": []}})",
                "transmission.gearRatios: needs at least one gear"},
        BadCase{R"({"antiRollBars": [{"leftWheel": 0, "rightWheel": 7}]})",
                "antiRollBars[0].rightWheel: no such wheel"},
        BadCase{
            R"({"wheels": [{"position": [-1, 0, 1]}, {"position": [1, 0, 1]}, {"position": [0, 0, -2]}]})",
            "wheels: no wheel is driven"}));

}  // namespace
}  // namespace vehicle
