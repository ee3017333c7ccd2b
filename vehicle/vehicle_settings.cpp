#include "vehicle/vehicle_settings.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vehicle {

using nlohmann::json;

std::vector<WheelSettings> VehicleSettings::defaultWheels() {
  // Rear-left, front-left, rear-right, front-right: the order of the grounded flags.
  std::vector<WheelSettings> wheels(4);
  const engine::Vec3 positions[4] = {
      {-1.0f, -0.4f, -2.0f}, {-1.0f, -0.4f, 2.4f}, {1.0f, -0.4f, -2.0f}, {1.0f, -0.4f, 2.4f}};
  const char* objects[4] = {"WheelRL", "WheelFL", "WheelRR", "WheelFR"};
  for (int i = 0; i < 4; ++i) {
    WheelSettings& w = wheels[static_cast<size_t>(i)];
    w.position = positions[i];
    w.object = objects[i];
    const bool front = positions[i].z > 0;
    w.steered = front;
    w.driven = !front;
    w.handbrake = !front;
  }
  return wheels;
}

std::vector<AntiRollBarSettings> VehicleSettings::defaultAntiRollBars(
    const std::vector<WheelSettings>& wheels) {
  std::vector<AntiRollBarSettings> bars;
  std::vector<bool> used(wheels.size(), false);
  for (size_t l = 0; l < wheels.size(); ++l) {
    if (used[l] || wheels[l].position.x >= 0) continue;
    for (size_t r = 0; r < wheels.size(); ++r) {
      if (used[r] || wheels[r].position.x <= 0) continue;
      if (std::fabs(wheels[r].position.z - wheels[l].position.z) > 0.25f) continue;
      bars.push_back({static_cast<int>(l), static_cast<int>(r), 1.0f});
      used[l] = used[r] = true;
      break;
    }
  }
  return bars;
}

namespace {

std::string typeName(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "true/false";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "an array";
  if (v.is_object()) return "an object";
  return "null";
}

[[noreturn]] void fail(const std::string& path, const std::string& problem) {
  throw SettingsError("vehicle settings: " + path + ": " + problem);
}

// Reads the fields of one JSON object into a struct, tracking the path for errors.
class Section {
 public:
  Section(const json& j, std::string path, bool strict) : j_(j), path_(std::move(path)), strict_(strict) {
    if (!j_.is_object()) fail(path_.empty() ? "settings" : path_, "expected an object, got " + typeName(j_));
  }

  std::string at(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  }

  const json* get(std::string_view key) {
    known_.emplace_back(key);
    const auto it = j_.find(std::string(key));
    return it == j_.end() ? nullptr : &*it;
  }

  void number(std::string_view key, float& out) {
    if (const json* v = get(key)) out = toNumber(*v, at(key));
  }
  void flag(std::string_view key, bool& out) {
    if (const json* v = get(key)) {
      if (!v->is_boolean()) fail(at(key), "expected true/false, got " + typeName(*v));
      out = v->get<bool>();
    }
  }
  void text(std::string_view key, std::string& out) {
    if (const json* v = get(key)) {
      if (!v->is_string()) fail(at(key), "expected a string, got " + typeName(*v));
      out = v->get<std::string>();
    }
  }
  void integer(std::string_view key, int& out) {
    if (const json* v = get(key)) {
      if (!v->is_number_integer()) fail(at(key), "expected a whole number, got " + typeName(*v));
      const bool fits = v->is_number_unsigned()
                            ? v->get<std::uint64_t>() <= INT_MAX
                            : v->get<long long>() >= INT_MIN && v->get<long long>() <= INT_MAX;
      if (!fits) fail(at(key), "out of range, got " + v->dump());
      out = v->get<int>();
    }
  }
  void vec3(std::string_view key, engine::Vec3& out) {
    if (const json* v = get(key)) {
      if (!v->is_array() || v->size() != 3) fail(at(key), "expected [x, y, z], got " + typeName(*v));
      out = {toNumber((*v)[0], at(key) + "[0]"), toNumber((*v)[1], at(key) + "[1]"),
             toNumber((*v)[2], at(key) + "[2]")};
    }
  }

  static float toNumber(const json& v, const std::string& path) {
    if (!v.is_number()) fail(path, "expected a number, got " + typeName(v));
    // A double beyond the float range has no float value to become.
    if (std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
      fail(path, "out of range, got " + v.dump());
    return v.get<float>();
  }

  // Unknown keys are typos in a section; call after reading every field.
  void finish() const {
    if (!strict_) return;
    for (const auto& [key, value] : j_.items()) {
      bool found = false;
      for (const std::string& k : known_) found = found || k == key;
      if (!found) fail(at(key), "unknown field");
    }
  }

 private:
  const json& j_;
  std::string path_;
  bool strict_;
  std::vector<std::string> known_;
};

void readWheel(Section& s, WheelSettings& w) {
  s.vec3("position", w.position);
  s.number("radius", w.radius);
  s.number("suspensionRestLength", w.suspensionRestLength);
  s.number("suspensionTravel", w.suspensionTravel);
  s.number("suspensionFrequency", w.suspensionFrequency);
  s.number("suspensionDampingRatio", w.suspensionDampingRatio);
  s.number("frictionSlip", w.frictionSlip);
  s.number("rollInfluence", w.rollInfluence);
  s.flag("steered", w.steered);
  s.flag("driven", w.driven);
  s.flag("handbrake", w.handbrake);
  s.text("object", w.object);
  s.finish();
}

json wheelJson(const WheelSettings& w) {
  return {{"position", {w.position.x, w.position.y, w.position.z}},
          {"radius", w.radius},
          {"suspensionRestLength", w.suspensionRestLength},
          {"suspensionTravel", w.suspensionTravel},
          {"suspensionFrequency", w.suspensionFrequency},
          {"suspensionDampingRatio", w.suspensionDampingRatio},
          {"frictionSlip", w.frictionSlip},
          {"rollInfluence", w.rollInfluence},
          {"steered", w.steered},
          {"driven", w.driven},
          {"handbrake", w.handbrake},
          {"object", w.object}};
}

const json& arrayAt(const json* v, const std::string& path) {
  if (!v->is_array()) fail(path, "expected an array, got " + typeName(*v));
  return *v;
}

}  // namespace

VehicleSettings fromJson(const json& j) {
  VehicleSettings out;
  Section top(j, "", false);
  top.text("name", out.name);

  if (const json* v = top.get("chassis")) {
    Section s(*v, "chassis", true);
    s.number("mass", out.chassis.mass);
    s.vec3("centreOfMass", out.chassis.centreOfMass);
    s.number("airDrag", out.chassis.airDrag);
    s.finish();
  }
  if (const json* v = top.get("engine")) {
    Section s(*v, "engine", true);
    EngineSettings& e = out.engine;
    s.number("maxTorque", e.maxTorque);
    s.number("idleRpm", e.idleRpm);
    s.number("maxRpm", e.maxRpm);
    s.number("engineBraking", e.engineBraking);
    s.number("freeRevRate", e.freeRevRate);
    if (const json* c = s.get("torqueCurve")) {
      const std::string path = s.at("torqueCurve");
      e.torqueCurve.clear();
      for (size_t i = 0; i < arrayAt(c, path).size(); ++i) {
        const json& p = (*c)[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!p.is_array() || p.size() != 2) fail(at, "expected [rpm, fraction], got " + typeName(p));
        e.torqueCurve.push_back({Section::toNumber(p[0], at + "[0]"), Section::toNumber(p[1], at + "[1]")});
      }
    }
    s.finish();
  }
  if (const json* v = top.get("transmission")) {
    Section s(*v, "transmission", true);
    TransmissionSettings& t = out.transmission;
    if (const json* g = s.get("gearRatios")) {
      const std::string path = s.at("gearRatios");
      t.gearRatios.clear();
      for (size_t i = 0; i < arrayAt(g, path).size(); ++i)
        t.gearRatios.push_back(Section::toNumber((*g)[i], path + "[" + std::to_string(i) + "]"));
    }
    s.number("reverseRatio", t.reverseRatio);
    s.number("finalDrive", t.finalDrive);
    s.number("shiftUpRpm", t.shiftUpRpm);
    s.number("shiftDownRpm", t.shiftDownRpm);
    s.number("shiftTime", t.shiftTime);
    s.number("efficiency", t.efficiency);
    s.finish();
  }
  if (const json* v = top.get("brakes")) {
    Section s(*v, "brakes", true);
    s.number("maxTorque", out.brakes.maxTorque);
    s.number("handbrakeTorque", out.brakes.handbrakeTorque);
    s.number("holdSpeed", out.brakes.holdSpeed);
    s.number("rollingResistance", out.brakes.rollingResistance);
    s.finish();
  }
  if (const json* v = top.get("steering")) {
    Section s(*v, "steering", true);
    s.number("maxAngle", out.steering.maxAngle);
    s.number("minAngle", out.steering.minAngle);
    s.number("lateralAccelerationLimit", out.steering.lateralAccelerationLimit);
    s.number("rate", out.steering.rate);
    s.number("easeInRate", out.steering.easeInRate);
    s.number("easeOutRate", out.steering.easeOutRate);
    s.number("easeHalfSpeed", out.steering.easeHalfSpeed);
    s.finish();
  }

  WheelSettings base;
  if (const json* v = top.get("wheelDefaults")) {
    Section s(*v, "wheelDefaults", true);
    readWheel(s, base);
  }
  if (const json* v = top.get("wheels")) {
    const json& list = arrayAt(v, "wheels");
    out.wheels.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      WheelSettings w = base;
      Section s(list[i], "wheels[" + std::to_string(i) + "]", true);
      readWheel(s, w);
      out.wheels.push_back(w);
    }
  } else if (top.get("wheelDefaults")) {
    // Defaults for the stock layout: keep each wheel's place and role, take the rest.
    for (WheelSettings& w : out.wheels) {
      WheelSettings merged = base;
      merged.position = w.position;
      merged.steered = w.steered;
      merged.driven = w.driven;
      merged.handbrake = w.handbrake;
      merged.object = w.object;
      w = merged;
    }
  }

  if (const json* v = top.get("antiRollBars")) {
    const json& list = arrayAt(v, "antiRollBars");
    out.antiRollBars.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      AntiRollBarSettings b;
      Section s(list[i], "antiRollBars[" + std::to_string(i) + "]", true);
      s.integer("leftWheel", b.leftWheel);
      s.integer("rightWheel", b.rightWheel);
      s.number("stiffness", b.stiffness);
      s.finish();
      out.antiRollBars.push_back(b);
    }
  } else {
    out.antiRollBars = VehicleSettings::defaultAntiRollBars(out.wheels);
  }

  validate(out);
  return out;
}

json toJson(const VehicleSettings& s) {
  json curve = json::array();
  for (const TorquePoint& p : s.engine.torqueCurve) curve.push_back({p.rpm, p.fraction});
  json wheels = json::array();
  for (const WheelSettings& w : s.wheels) wheels.push_back(wheelJson(w));
  json bars = json::array();
  for (const AntiRollBarSettings& b : s.antiRollBars)
    bars.push_back({{"leftWheel", b.leftWheel}, {"rightWheel", b.rightWheel}, {"stiffness", b.stiffness}});
  const engine::Vec3 com = s.chassis.centreOfMass;
  return {
      {"name", s.name},
      {"chassis",
       {{"mass", s.chassis.mass}, {"centreOfMass", {com.x, com.y, com.z}}, {"airDrag", s.chassis.airDrag}}},
      {"engine",
       {{"maxTorque", s.engine.maxTorque},
        {"idleRpm", s.engine.idleRpm},
        {"maxRpm", s.engine.maxRpm},
        {"torqueCurve", curve},
        {"engineBraking", s.engine.engineBraking},
        {"freeRevRate", s.engine.freeRevRate}}},
      {"transmission",
       {{"gearRatios", s.transmission.gearRatios},
        {"reverseRatio", s.transmission.reverseRatio},
        {"finalDrive", s.transmission.finalDrive},
        {"shiftUpRpm", s.transmission.shiftUpRpm},
        {"shiftDownRpm", s.transmission.shiftDownRpm},
        {"shiftTime", s.transmission.shiftTime},
        {"efficiency", s.transmission.efficiency}}},
      {"brakes",
       {{"maxTorque", s.brakes.maxTorque},
        {"handbrakeTorque", s.brakes.handbrakeTorque},
        {"holdSpeed", s.brakes.holdSpeed},
        {"rollingResistance", s.brakes.rollingResistance}}},
      {"steering",
       {{"maxAngle", s.steering.maxAngle},
        {"minAngle", s.steering.minAngle},
        {"lateralAccelerationLimit", s.steering.lateralAccelerationLimit},
        {"rate", s.steering.rate},
        {"easeInRate", s.steering.easeInRate},
        {"easeOutRate", s.steering.easeOutRate},
        {"easeHalfSpeed", s.steering.easeHalfSpeed}}},
      {"wheels", wheels},
      {"antiRollBars", bars},
  };
}

namespace {
void positive(float v, const std::string& path) {
  if (!(v > 0) || !std::isfinite(v)) fail(path, "must be above 0, got " + std::to_string(v));
}
void notNegative(float v, const std::string& path) {
  if (!(v >= 0) || !std::isfinite(v)) fail(path, "must not be negative, got " + std::to_string(v));
}
void unitRange(float v, const std::string& path) {
  if (!(v >= 0 && v <= 1)) fail(path, "must be within 0..1, got " + std::to_string(v));
}
}  // namespace

void validate(const VehicleSettings& s) {
  positive(s.chassis.mass, "chassis.mass");
  notNegative(s.chassis.airDrag, "chassis.airDrag");

  positive(s.engine.maxTorque, "engine.maxTorque");
  positive(s.engine.idleRpm, "engine.idleRpm");
  if (!(s.engine.maxRpm > s.engine.idleRpm)) fail("engine.maxRpm", "must be above engine.idleRpm");
  unitRange(s.engine.engineBraking, "engine.engineBraking");
  positive(s.engine.freeRevRate, "engine.freeRevRate");
  for (size_t i = 0; i < s.engine.torqueCurve.size(); ++i) {
    const std::string at = "engine.torqueCurve[" + std::to_string(i) + "]";
    notNegative(s.engine.torqueCurve[i].fraction, at);
    if (i > 0 && !(s.engine.torqueCurve[i].rpm > s.engine.torqueCurve[i - 1].rpm))
      fail(at, "rpm must rise along the curve");
  }

  if (s.transmission.gearRatios.empty()) fail("transmission.gearRatios", "needs at least one gear");
  for (size_t i = 0; i < s.transmission.gearRatios.size(); ++i)
    positive(s.transmission.gearRatios[i], "transmission.gearRatios[" + std::to_string(i) + "]");
  positive(s.transmission.reverseRatio, "transmission.reverseRatio");
  positive(s.transmission.finalDrive, "transmission.finalDrive");
  if (!(s.transmission.shiftUpRpm > s.transmission.shiftDownRpm))
    fail("transmission.shiftUpRpm", "must be above transmission.shiftDownRpm");
  notNegative(s.transmission.shiftTime, "transmission.shiftTime");
  if (!(s.transmission.efficiency > 0 && s.transmission.efficiency <= 1))
    fail("transmission.efficiency", "must be within (0, 1]");

  notNegative(s.brakes.maxTorque, "brakes.maxTorque");
  notNegative(s.brakes.handbrakeTorque, "brakes.handbrakeTorque");
  notNegative(s.brakes.holdSpeed, "brakes.holdSpeed");
  notNegative(s.brakes.rollingResistance, "brakes.rollingResistance");

  positive(s.steering.maxAngle, "steering.maxAngle");
  if (!(s.steering.maxAngle < 89)) fail("steering.maxAngle", "must be below 89 degrees");
  notNegative(s.steering.minAngle, "steering.minAngle");
  positive(s.steering.lateralAccelerationLimit, "steering.lateralAccelerationLimit");
  positive(s.steering.rate, "steering.rate");
  positive(s.steering.easeInRate, "steering.easeInRate");
  positive(s.steering.easeOutRate, "steering.easeOutRate");
  positive(s.steering.easeHalfSpeed, "steering.easeHalfSpeed");

  if (s.wheels.size() < 3) fail("wheels", "needs at least three wheels");
  bool anyDriven = false;
  for (size_t i = 0; i < s.wheels.size(); ++i) {
    const WheelSettings& w = s.wheels[i];
    const std::string at = "wheels[" + std::to_string(i) + "]";
    positive(w.radius, at + ".radius");
    positive(w.suspensionRestLength, at + ".suspensionRestLength");
    positive(w.suspensionTravel, at + ".suspensionTravel");
    positive(w.suspensionFrequency, at + ".suspensionFrequency");
    notNegative(w.suspensionDampingRatio, at + ".suspensionDampingRatio");
    notNegative(w.frictionSlip, at + ".frictionSlip");
    unitRange(w.rollInfluence, at + ".rollInfluence");
    anyDriven = anyDriven || w.driven;
  }
  if (!anyDriven) fail("wheels", "no wheel is driven");

  const int n = static_cast<int>(s.wheels.size());
  for (size_t i = 0; i < s.antiRollBars.size(); ++i) {
    const AntiRollBarSettings& b = s.antiRollBars[i];
    const std::string at = "antiRollBars[" + std::to_string(i) + "]";
    if (b.leftWheel < 0 || b.leftWheel >= n) fail(at + ".leftWheel", "no such wheel");
    if (b.rightWheel < 0 || b.rightWheel >= n) fail(at + ".rightWheel", "no such wheel");
    if (b.leftWheel == b.rightWheel) fail(at, "left and right are the same wheel");
    notNegative(b.stiffness, at + ".stiffness");
  }
}

}  // namespace vehicle
