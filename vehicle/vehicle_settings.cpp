/*
 * Turns JSON into checked VehicleSettings and writes them back out. Reading starts from a struct
 * full of defaults, and a Section per JSON object overwrites just the fields that are present,
 * then refuses keys nobody asked for. Wheels are settled before the anti-roll bars, because bars
 * left out are derived from the wheels, and validate runs last, over the finished whole. The
 * reader and the writer each spell out the key names, so a field added to one needs adding to the
 * other.
 */
#include "vehicle/vehicle_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/base/json_fields.h"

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
    // The sign of z gives the role: the wheels at z 2.4 steer, those at -2.0 are driven and take
    // the handbrake.
    const bool front = positions[i].z > 0;
    w.steered = front;
    w.driven = !front;
    w.handbrake = !front;
  }
  return wheels;
}

// Pairs greedily: each wheel left of the centre line takes the first free wheel on the right at
// nearly the same z. The stock wheels have z -2.0, 2.4, -2.0, 2.4, so wheel 0 pairs with 2 and
// wheel 1 with 3. A wheel at x = 0, or one without a partner, gets no bar.
std::vector<AntiRollBarSettings> VehicleSettings::defaultAntiRollBars(
    const std::vector<WheelSettings>& wheels) {
  std::vector<AntiRollBarSettings> bars;
  // Keeps a wheel from joining two bars; with twin wheels on an axle, list order decides which
  // left wheel gets which right one.
  std::vector<bool> used(wheels.size(), false);
  for (size_t l = 0; l < wheels.size(); ++l) {
    if (used[l] || wheels[l].position.x >= 0) continue;
    for (size_t r = 0; r < wheels.size(); ++r) {
      if (used[r] || wheels[r].position.x <= 0) continue;
      // Allows up to 0.25 m of offset along the vehicle, so the two sides of an axle need not
      // match exactly.
      if (std::fabs(wheels[r].position.z - wheels[l].position.z) > 0.25f) continue;
      bars.push_back({static_cast<int>(l), static_cast<int>(r), 1.0f});
      used[l] = used[r] = true;
      break;
    }
  }
  return bars;
}

namespace {

// Wheels, bars, gears, points of the torque curve: far more than any vehicle has.
constexpr size_t kMostListed = 64;

// Builds the "vehicle settings: PATH: problem" text for values that parsed well but cannot be
// used. It never returns, so the checks below need no branch after calling it.
[[noreturn]] void fail(const std::string& path, const std::string& problem) {
  throw SettingsError("vehicle settings: " + path + ": " + problem);
}

// Reads the fields of one JSON object into a struct; remembers the keys it
// asked for, so that finish() can refuse the rest.
class Section {
 public:
  explicit Section(engine::JsonField field) : f_(std::move(field)) { f_.expectObject(); }

  const engine::JsonField& field() const { return f_; }

  // Notes the key even when the field is absent, since known means asked for, not found. Every
  // optional field must therefore be asked for before finish(), or its presence would be reported
  // as an error. Asking twice for one key does no harm.
  std::optional<engine::JsonField> get(std::string_view key) {
    known_.emplace_back(key);
    return f_.find(key);
  }

  // Leaves out untouched when the key is absent; this is how defaults, and the values of
  // wheelDefaults, survive a partly filled section. The other typed readers below work the same
  // way.
  void number(std::string_view key, float& out) {
    if (const auto v = get(key)) out = v->floatNumber();
  }
  void flag(std::string_view key, bool& out) {
    if (const auto v = get(key)) out = v->boolean();
  }
  void text(std::string_view key, std::string& out) {
    if (const auto v = get(key)) out = v->string();
  }
  void integer(std::string_view key, int& out) {
    if (const auto v = get(key)) out = v->integer();
  }
  void vec3(std::string_view key, engine::Vec3& out) {
    if (const auto v = get(key)) {
      const auto xyz = v->vec3();
      out = {xyz[0], xyz[1], xyz[2]};
    }
  }

  // Unknown keys are typos in a section; call after reading every field.
  void finish() const { f_.onlyKeys(known_); }

 private:
  engine::JsonField f_;
  // Holds copies, so the list does not depend on how long the caller's key text lives.
  std::vector<std::string> known_;
};

// Serves wheelDefaults and single wheels alike: w comes in holding the fallback values and leaves
// with the given fields laid over them. It ends with finish(), so a caller cannot read further
// keys of its own from the same section afterwards.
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

// Has to use exactly the keys readWheel asks for: a key written here but not read there would make
// saved settings fail to load.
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

}  // namespace

// base is a copy that is filled in and returned, so the caller's wheel stays as it was. Values are
// not range-checked here; that happens in validate, on whole settings.
WheelSettings readWheelSettings(const engine::JsonField& field, WheelSettings base) {
  Section s(field);
  readWheel(s, base);
  return base;
}

VehicleSettings fromJson(const json& j) {
  try {
    return readSettings(engine::JsonField(j, "vehicle settings"));
  } catch (const engine::JsonError& e) {
    // Gives callers a single error type: wrong types and unknown keys arrive as JsonError and are
    // rethrown with their text, while refusals from validate are SettingsError already and pass
    // straight through.
    throw SettingsError(e.what());
  }
}

// The order of the later blocks matters: wheelDefaults first, then wheels, which build on it, then
// antiRollBars, which may be derived from the wheels.
VehicleSettings readSettings(const engine::JsonField& entry) {
  VehicleSettings out;
  Section top(entry);  // unknown keys allowed: showroom data sits beside the settings
  top.text("name", out.name);

  if (const auto v = top.get("chassis")) {
    Section s(*v);
    s.number("mass", out.chassis.mass);
    s.vec3("centreOfMass", out.chassis.centreOfMass);
    s.number("airDrag", out.chassis.airDrag);
    s.finish();
  }
  if (const auto v = top.get("engine")) {
    Section s(*v);
    EngineSettings& e = out.engine;
    s.number("maxTorque", e.maxTorque);
    s.number("idleRpm", e.idleRpm);
    s.number("maxRpm", e.maxRpm);
    s.number("engineBraking", e.engineBraking);
    s.number("freeRevRate", e.freeRevRate);
    if (const auto c = s.get("torqueCurve")) {
      // A given curve replaces the default one. Appended to it, a first point at 600 rpm would
      // follow the default 2500 and fail the rising-rpm check.
      e.torqueCurve.clear();
      for (const engine::JsonField& p : c->elements(kMostListed)) {
        const std::vector<engine::JsonField> pair = p.elements();
        // Must stop any other length here, because the next line reads both elements by index.
        if (pair.size() != 2) p.fail("expected [rpm, fraction]");
        e.torqueCurve.push_back({pair[0].floatNumber(), pair[1].floatNumber()});
      }
    }
    s.finish();
  }
  if (const auto v = top.get("transmission")) {
    Section s(*v);
    TransmissionSettings& t = out.transmission;
    if (const auto g = s.get("gearRatios")) {
      // Replaces the default gears in the same way; an empty list gets through here but is refused
      // by validate.
      t.gearRatios.clear();
      for (const engine::JsonField& ratio : g->elements(kMostListed))
        t.gearRatios.push_back(ratio.floatNumber());
    }
    s.number("reverseRatio", t.reverseRatio);
    s.number("finalDrive", t.finalDrive);
    s.number("shiftUpRpm", t.shiftUpRpm);
    s.number("shiftDownRpm", t.shiftDownRpm);
    s.number("shiftTime", t.shiftTime);
    s.number("efficiency", t.efficiency);
    s.finish();
  }
  if (const auto v = top.get("brakes")) {
    Section s(*v);
    s.number("maxTorque", out.brakes.maxTorque);
    s.number("handbrakeTorque", out.brakes.handbrakeTorque);
    s.number("holdSpeed", out.brakes.holdSpeed);
    s.number("rollingResistance", out.brakes.rollingResistance);
    s.finish();
  }
  if (const auto v = top.get("steering")) {
    Section s(*v);
    s.number("maxAngle", out.steering.maxAngle);
    s.number("minAngle", out.steering.minAngle);
    s.number("lateralAccelerationLimit", out.steering.lateralAccelerationLimit);
    s.number("rate", out.steering.rate);
    s.number("easeInRate", out.steering.easeInRate);
    s.number("easeOutRate", out.steering.easeOutRate);
    s.number("easeHalfSpeed", out.steering.easeHalfSpeed);
    s.finish();
  }

  // Starts from the plain WheelSettings defaults, not from a stock wheel, so listed wheels inherit
  // no position or role from the stock layout.
  WheelSettings base;
  if (const auto v = top.get("wheelDefaults")) {
    Section s(*v);
    readWheel(s, base);
  }
  // A given list replaces all four stock wheels. Each entry starts as a copy of base, so the order
  // of precedence is the wheel's own field, then wheelDefaults, then the struct default.
  if (const auto v = top.get("wheels")) {
    out.wheels.clear();
    for (const engine::JsonField& wheel : v->elements(kMostListed)) {
      WheelSettings w = base;
      Section s(wheel);
      readWheel(s, w);
      out.wheels.push_back(w);
    }
  } else if (top.get("wheelDefaults")) {
    // Defaults for the stock layout: keep each wheel's place and role, take the rest.
    for (WheelSettings& w : out.wheels) {
      // In this branch a position, role or object given in wheelDefaults is read but then
      // overridden by the stock wheel's own; otherwise all four wheels would end up in one place.
      WheelSettings merged = base;
      merged.position = w.position;
      merged.steered = w.steered;
      merged.driven = w.driven;
      merged.handbrake = w.handbrake;
      merged.object = w.object;
      w = merged;
    }
  }

  // An empty list differs from a missing one: [] means no bars at all, while leaving the key out
  // derives them.
  if (const auto v = top.get("antiRollBars")) {
    out.antiRollBars.clear();
    for (const engine::JsonField& bar : v->elements(kMostListed)) {
      AntiRollBarSettings b;
      Section s(bar);
      s.integer("leftWheel", b.leftWheel);
      s.integer("rightWheel", b.rightWheel);
      s.number("stiffness", b.stiffness);
      s.finish();
      out.antiRollBars.push_back(b);
    }
  } else {
    // Derives the bars anew because those already in out belong to the stock wheels: with three
    // wheels listed, the stock bar from 1 to 3 would point at a wheel that does not exist.
    out.antiRollBars = VehicleSettings::defaultAntiRollBars(out.wheels);
  }

  // Runs after everything is read, since some checks compare fields with each other or bars with
  // the wheel count, whatever mix of defaults and given values they came from.
  validate(out);
  return out;
}

// Writes every field, defaults included, so saved settings do not shift if a default changes
// later. The bars are always written too, so reading back takes them as they are, and an empty
// list stays empty instead of being derived again.
json toJson(const VehicleSettings& s) {
  // Starting from json::array() makes an empty list come out as [], where a default-constructed
  // json would be null.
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
// Written as !(v > 0) rather than v <= 0 so that NaN, for which every comparison is false, is
// refused as well; isfinite then catches infinity.
void positive(float v, const std::string& path) {
  if (!(v > 0) || !std::isfinite(v)) fail(path, "must be above 0, got " + std::to_string(v));
}
void notNegative(float v, const std::string& path) {
  if (!(v >= 0) || !std::isfinite(v)) fail(path, "must not be negative, got " + std::to_string(v));
}
// Needs no isfinite: infinity lies outside the bounds and NaN fails both comparisons.
void unitRange(float v, const std::string& path) {
  if (!(v >= 0 && v <= 1)) fail(path, "must be within 0..1, got " + std::to_string(v));
}
}  // namespace

// Stops at the first problem found, so one call reports one field. It changes nothing, and
// settings put together in code can be passed to it as well as those read from JSON.
void validate(const VehicleSettings& s) {
  positive(s.chassis.mass, "chassis.mass");
  notNegative(s.chassis.airDrag, "chassis.airDrag");

  positive(s.engine.maxTorque, "engine.maxTorque");
  positive(s.engine.idleRpm, "engine.idleRpm");
  // Equal values are refused too: the engine needs a span between idle and the rev limit, such as
  // 700 to 2500 by default.
  if (!(s.engine.maxRpm > s.engine.idleRpm)) fail("engine.maxRpm", "must be above engine.idleRpm");
  unitRange(s.engine.engineBraking, "engine.engineBraking");
  positive(s.engine.freeRevRate, "engine.freeRevRate");
  for (size_t i = 0; i < s.engine.torqueCurve.size(); ++i) {
    const std::string at = "engine.torqueCurve[" + std::to_string(i) + "]";
    notNegative(s.engine.torqueCurve[i].fraction, at);
    // Two points at the same rpm are refused as well as falling ones, so neighbouring points are
    // always a nonzero distance apart.
    if (i > 0 && !(s.engine.torqueCurve[i].rpm > s.engine.torqueCurve[i - 1].rpm))
      fail(at, "rpm must rise along the curve");
  }

  if (s.transmission.gearRatios.empty()) fail("transmission.gearRatios", "needs at least one gear");
  for (size_t i = 0; i < s.transmission.gearRatios.size(); ++i)
    positive(s.transmission.gearRatios[i], "transmission.gearRatios[" + std::to_string(i) + "]");
  positive(s.transmission.reverseRatio, "transmission.reverseRatio");
  positive(s.transmission.finalDrive, "transmission.finalDrive");
  // With the thresholds swapped, say up at 1000 and down at 1500, an engine at 1200 rpm would be
  // past both at once.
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
  // The limit is in degrees, as in the JSON, and keeps the angle clear of 90, where its tangent
  // grows without bound.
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
  // Without a driven wheel the engine's torque would have nowhere to go, so one flag across all
  // the wheels is enough to pass.
  if (!anyDriven) fail("wheels", "no wheel is driven");

  // Taken as int so that the signed bar indices compare directly; against an unsigned size, -1
  // would turn into a huge number.
  const int n = static_cast<int>(s.wheels.size());
  for (size_t i = 0; i < s.antiRollBars.size(); ++i) {
    const AntiRollBarSettings& b = s.antiRollBars[i];
    const std::string at = "antiRollBars[" + std::to_string(i) + "]";
    if (b.leftWheel < 0 || b.leftWheel >= n) fail(at + ".leftWheel", "no such wheel");
    if (b.rightWheel < 0 || b.rightWheel >= n) fail(at + ".rightWheel", "no such wheel");
    // A bar works on the difference between two wheels, which is always zero for a wheel paired
    // with itself.
    if (b.leftWheel == b.rightWheel) fail(at, "left and right are the same wheel");
    notNegative(b.stiffness, at + ".stiffness");
  }
}

}  // namespace vehicle
