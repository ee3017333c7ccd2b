/*
 * Reads a scripted run from JSON, checks it and plays it against the engine frame by frame.
 * parseScenarioText catches repeated keys, then parseScenario and parseStep turn each step into a
 * typed value or one error line. ScenarioStepper hands the steps to Runner, which acts at once and
 * books the frames a step needs. The caller must run one engine frame after each true from
 * nextFrame. A new step kind needs an entry in kStepKinds, a branch in parseStep, an operator in
 * Runner and a line in kindOf.
 */
#include "app/scenario.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <set>
#include <thread>

#include "app/trace.h"
#include "engine/base/files.h"
#include "engine/base/json_fields.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/web/network.h"
#include "engine/web/web_system.h"
#include "progress/object_names.h"
#include "vehicle/autopilot.h"
#include "vehicle/control_axes.h"
#include "vehicle/vehicle_controller.h"

namespace app {
namespace {

using nlohmann::json;

// A kind listed here without its own branch in parseStep would be read as a dump, the case that
// function ends with.
constexpr const char* kStepKinds[] = {"prefs",    "load",      "run",     "frames", "call",   "click",
                                      "teleport", "autopilot", "network", "dump",   "settle", "controls"};

// Frame counts beyond this cannot be held, let alone run.
constexpr double kMostFrames = 9.0e18;
// The largest scenario file read, and the most steps it may hold.
constexpr std::size_t kMaxScenarioBytes = 16u << 20;
constexpr std::size_t kMaxScenarioSteps = 100000;

// Thrown while one step is parsed and caught in parseScenario, which adds the step's number and
// kind. It is not a std::exception, so a handler for those does not see it.
struct StepError {
  std::string message;
};

bool isKnownKind(const std::string& k) {
  for (const char* kind : kStepKinds)
    if (k == kind) return true;
  return false;
}

// A JSON integer as a 32-bit one; nothing when it is out of range, including
// the unsigned values above the signed 64-bit range, which would wrap.
std::optional<int> int32Of(const json& v) {
  // The JSON parser stores whole numbers from 0 up as unsigned and negative ones as signed, so
  // both forms need a test. 3000000000 ends here with nothing.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<int>(n);
  }
  // -2147483648 still fits; one less does not.
  const auto n = v.get<long long>();
  if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
  return static_cast<int>(n);
}

// Comparing a JSON value of another type with a text is simply false, so a number or null gives
// nothing instead of throwing.
std::optional<bool> parseNetwork(const json& v) {
  if (v == "online") return true;
  if (v == "offline") return false;
  return std::nullopt;
}

// The controls a step holds, each in its axis' range.
ControlsStep parseControls(const json& v) {
  // One row ties a key to its lower bound and its field; the upper bound is 1 for each. A new
  // control also needs a row in Runner's list of axes.
  struct Control {
    const char* key;
    float low;
    float ControlsStep::*field;
  };
  static constexpr Control kControls[] = {{"steer", -1, &ControlsStep::steer},
                                          {"throttle", -1, &ControlsStep::throttle},
                                          {"brake", 0, &ControlsStep::brake},
                                          {"handbrake", 0, &ControlsStep::handbrake}};
  if (!v.is_object()) throw StepError{"controls is an object of steer, throttle, brake and handbrake"};
  // A control the step leaves out keeps the field's default. Runner replaces the whole set, so a
  // step naming only "steer" also lets go of an earlier throttle.
  ControlsStep step;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const Control* c = nullptr;
    for (const Control& k : kControls)
      if (it.key() == k.key) c = &k;
    if (!c) throw StepError{"no control \"" + it.key() + "\" (steer, throttle, brake, handbrake)"};
    const std::string range = c->low < 0 ? "-1 to 1" : "0 to 1";
    // Compared as double before narrowing: 1.00000001 is refused here, though as a float it would
    // round to 1.
    if (!it->is_number() || !(it->get<double>() >= c->low && it->get<double>() <= 1))
      throw StepError{"\"" + it.key() + "\" takes a number from " + range + ", not " + it->dump()};
    step.*(c->field) = it->get<float>();
  }
  return step;
}

// Finds the step's one kind first, then checks the value in that kind's branch. Errors leave by
// throwing StepError. `kindOut` is set as soon as a kind is seen, so that an error thrown later
// can still name it.
Step parseStep(const json& s, const ScenarioCatalogue& catalogue, std::string& kindOut) {
  if (!s.is_object()) throw StepError{"a step is a JSON object"};
  std::string kind;
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it.key() == "arg") continue;
    if (!isKnownKind(it.key())) throw StepError{"unknown step kind " + engine::quoteInput(it.key())};
    // JSON objects are walked in key order, not file order: {"run": 1, "load": "A"} is reported as
    // "load" and "run".
    if (!kind.empty())
      throw StepError{"a step has one kind; found \"" + kind + "\" and " + engine::quoteInput(it.key())};
    kind = it.key();
    kindOut = kind;
  }
  if (kind.empty()) throw StepError{"a step names its kind"};
  kindOut = kind;
  // Has to wait for the end of the loop, since "arg" sorts before "call" and is met before the
  // kind is known.
  if (s.contains("arg") && kind != "call") throw StepError{"only a call step takes \"arg\""};
  const json& v = s.at(kind);

  if (kind == "prefs") {
    if (!v.is_object()) throw StepError{"prefs is an object of integers and strings"};
    PrefsStep step;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const json& value = it.value();
      // True for signed and unsigned whole numbers; 1.0 and true are neither and are refused
      // below.
      if (value.is_number_integer()) {
        const std::optional<int> n = int32Of(value);
        if (!n) throw StepError{engine::quoteInput(it.key()) + " is outside the 32-bit range"};
        step.values.emplace_back(it.key(), *n);
      } else if (value.is_string()) {
        step.values.emplace_back(it.key(), value.get<std::string>());
      } else {
        throw StepError{engine::quoteInput(it.key()) + " must be an integer or a string"};
      }
    }
    return step;
  }
  if (kind == "load") {
    if (!v.is_string()) throw StepError{"load names a scene"};
    const std::string scene = v.get<std::string>();
    // A catalogue may come without sceneExists. A wrong name then passes here and fails when the
    // load step runs.
    if (catalogue.sceneExists && !catalogue.sceneExists(scene))
      throw StepError{"no scene " + engine::quoteInput(scene)};
    return LoadStep{scene};
  }
  if (kind == "run") {
    if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>()))
      throw StepError{"run takes a number of seconds, 0 or more"};
    // Tested in double before Runner converts the quotient to a long long. 9.0e18 lies below that
    // type's largest value, about 9.22e18, so the conversion fits.
    if (v.get<double>() / catalogue.frameTime > kMostFrames)
      throw StepError{"run of " + v.dump() + " s is more frames than can be run"};
    return RunStep{v.get<double>()};
  }
  if (kind == "frames") {
    // Unsigned is asked first because a value above the signed range would turn negative when read
    // as long long.
    if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<long long>() < 0))
      throw StepError{"frames takes a whole number, 0 or more"};
    if (v.is_number_unsigned() && static_cast<double>(v.get<std::uint64_t>()) > kMostFrames)
      throw StepError{"frames of " + v.dump() + " is more than can be run"};
    return FramesStep{v.get<long long>()};
  }
  if (kind == "settle") {
    if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()))
      throw StepError{"settle takes the most seconds to wait, above 0"};
    return SettleStep{v.get<double>()};
  }
  if (kind == "call") {
    if (!v.is_string()) throw StepError{"call names \"Class.operation\""};
    const std::string name = v.get<std::string>();
    // Splits at the first dot: "A.b.c" means class "A" and operation "b.c". "A", ".b" and "A." are
    // refused.
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
      throw StepError{"call names \"Class.operation\", not " + engine::quoteInput(name)};
    CallStep step{name.substr(0, dot), name.substr(dot + 1), std::monostate{}};
    // Looks in the reflection registry, so the operations must be registered before a scenario is
    // parsed; otherwise its call steps are refused.
    if (!engine::Reflection::hasClass(step.className))
      throw StepError{"no class " + engine::cutInput(step.className)};
    const engine::Operation* op = engine::Reflection::find(step.className, step.operation);
    if (!op) throw StepError{"no operation " + engine::cutInput(name)};
    if (s.contains("arg")) {
      const json& a = s.at("arg");
      if (a.is_number_integer()) {
        const std::optional<int> n = int32Of(a);
        if (!n) throw StepError{"arg is outside the 32-bit range"};
        step.arg = *n;
      } else if (a.is_string()) {
        step.arg = a.get<std::string>();
      } else {
        throw StepError{"arg is an integer or a text"};
      }
      // The argument holds an int or a text by now, so "not an int" means a text.
      const bool isInt = std::holds_alternative<int>(step.arg);
      if (op->arg == engine::ArgKind::None) throw StepError{name + " takes no argument"};
      if (op->arg == engine::ArgKind::Int && !isInt) throw StepError{name + " takes an integer"};
      if (op->arg == engine::ArgKind::Text && isInt) throw StepError{name + " takes a text"};
    } else if (op->arg == engine::ArgKind::Int || op->arg == engine::ArgKind::Text) {
      throw StepError{name + " needs \"arg\""};
    }
    return step;
  }
  if (kind == "click") {
    if (!v.is_string() || v.get<std::string>().empty()) throw StepError{"click names a button's object"};
    return ClickStep{v.get<std::string>()};
  }
  if (kind == "teleport") {
    // contains() comes before at(), which throws on a missing key. With both keys known to be
    // there, a size other than 2 means an extra one.
    if (!v.is_object() || !v.contains("object") || !v.contains("to") || !v.at("object").is_string() ||
        !v.at("to").is_string() || v.size() != 2)
      throw StepError{"teleport is {\"object\": name or tag, \"to\": name or tag}"};
    return TeleportStep{v.at("object").get<std::string>(), v.at("to").get<std::string>()};
  }
  if (kind == "autopilot") {
    if (!v.is_boolean()) throw StepError{"autopilot is true or false"};
    return AutopilotStep{v.get<bool>()};
  }
  if (kind == "network") {
    const auto online = parseNetwork(v);
    if (!online) throw StepError{"network is \"online\" or \"offline\""};
    return NetworkStep{*online};
  }
  if (kind == "controls") return parseControls(v);
  // dump
  if (!v.is_string()) throw StepError{"dump takes a label"};
  return DumpStep{v.get<std::string>()};
}

// A name, else a tag: the active object it means.
engine::SceneObject* resolve(engine::Engine& e, const std::string& nameOrTag) {
  if (engine::SceneObject* o = e.find(nameOrTag)) return o;
  return e.findWithTag(nameOrTag);
}

// Names in a message come from the scenario and may hold a line break (a key
// "a\nb" is valid JSON): control characters are written as escapes, so that an
// error stays the one line it promises to be.
std::string oneLine(const std::string& message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : message) {
    // Bytes of UTF-8 text are negative where char is signed and would count as below 0x20; as
    // unsigned they pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// Steps are counted from 1 in messages: index 0 is "step 1".
std::string describe(size_t index, const char* kind, const std::string& message) {
  return oneLine("step " + std::to_string(index + 1) + " (" + kind + "): " + message);
}

// Carries out one step per call and returns an empty text on success. It does not run frames
// itself: it books them in `pendingFrames` or sets `settleSeconds`, and the stepper acts on that.
// One Runner serves the whole scenario, because `controls` must last from step to step.
struct Runner {
  engine::Engine& e;
  double frameTime;
  Trace& trace;

  long long pendingFrames = 0;  // frames the current step still needs; the caller runs them
  double settleSeconds = 0;     // above 0: a settle step is waiting, for at most this real time

  void frames(long long n) { pendingFrames += n; }

  // Returns an error text, or empty.
  std::string operator()(const PrefsStep& s) {
    // Written to the store at once, so a load step that follows already finds the new values.
    for (const auto& [key, value] : s.values) {
      if (std::holds_alternative<int>(value))
        engine::PreferenceStore::setInt(key, std::get<int>(value));
      else
        engine::PreferenceStore::setString(key, std::get<std::string>(value));
    }
    return {};
  }
  std::string operator()(const LoadStep& s) {
    // The scene is loaded within the step, but no frame is booked for it. A step that needs the
    // scene to have run must come after a frames step.
    if (!e.loadSceneNow(s.scene)) return "no scene " + engine::quoteInput(s.scene);
    return {};
  }
  std::string operator()(const RunStep& s) {
    // Rounded to the nearest frame: at 1/60 s, 0.5 s is 30 frames and 0.008 s is none.
    frames(static_cast<long long>(std::llround(s.seconds / frameTime)));
    return {};
  }
  std::string operator()(const FramesStep& s) {
    frames(s.frames);
    return {};
  }
  std::string operator()(const CallStep& s) {
    const engine::Operation* op = engine::Reflection::find(s.className, s.operation);
    if (!op) return "no operation " + s.className + "." + s.operation;
    if (op->isStatic) {
      op->call(nullptr, s.arg);
      return {};
    }
    // Whether an instance is alive depends on the scene at this moment, so parsing cannot check it
    // and the run fails here instead.
    engine::Behaviour* b = e.findBehaviour(s.className);
    if (!b) return "no live " + s.className + " in the scene";
    op->call(b, s.arg);
    return {};
  }
  std::string operator()(const ClickStep& s) {
    engine::Button* button = engine::findButton(e, s.object);
    if (!button) return "no active button " + engine::quoteInput(s.object);
    // A missing button ends the run, but one that refuses the click is only noted in the trace and
    // the run goes on.
    if (!button->click()) trace.write("log", {{"text", "click ignored: \"" + s.object + "\" is not usable"}});
    return {};
  }
  std::string operator()(const TeleportStep& s) {
    engine::SceneObject* object = resolve(e, s.object);
    if (!object) return "no active object " + engine::quoteInput(s.object);
    // Both ends are found before anything moves, so a wrong name leaves the scene as it was.
    engine::SceneObject* to = resolve(e, s.to);
    if (!to) return "no active object " + engine::quoteInput(s.to);
    const engine::Vec3 p = to->transform.position();
    const engine::Quat q = to->transform.rotation();
    object->transform.setPositionAndRotation(p, q);
    // The body is given the pose as well and is stopped, so that it does not carry its old motion
    // to the new place.
    if (auto* body = object->getComponent<engine::Rigidbody>()) {
      body->setPose(p, q);
      body->stop();
    }
    return {};
  }
  std::string operator()(const AutopilotStep& s) {
    // Looked up for "off" too, so releasing also fails when there is no pilot. "Off" leaves the
    // component enabled.
    engine::SceneObject* vehicle = e.findWithTag(progress::names::kPlayerTag);
    vehicle::Autopilot* pilot = vehicle ? vehicle->getComponent<vehicle::Autopilot>() : nullptr;
    if (!pilot) return "no active vehicle with an autopilot (tag \"Player\")";
    if (s.on) {
      pilot->setEnabled(true);
      pilot->engage();
    } else {
      pilot->release();
    }
    return {};
  }
  std::string operator()(const NetworkStep& s) {
    // Replaces the state set by the scenario's "network" field or by an earlier network step.
    engine::Network::setOverride(s.online);
    return {};
  }
  std::string operator()(const DumpStep& s) {
    // Taken between frames: the frames of earlier steps have been run, as the stepper uses them up
    // before it starts this step.
    json fields = dumpState(e);
    fields["label"] = s.label;
    trace.write("dump", std::move(fields));
    return {};
  }
  std::string operator()(const SettleStep& s) {
    // Only notes the limit; the stepper reads it right after this call and does the waiting.
    settleSeconds = s.seconds;
    return {};
  }
  // Adds to the control axes as held buttons do, taking back what the last controls step gave.
  std::string operator()(const ControlsStep& s) {
    const std::pair<const char*, float ControlsStep::*> axes[] = {
        {vehicle::axes::kSteer, &ControlsStep::steer},
        {vehicle::axes::kThrottle, &ControlsStep::throttle},
        {vehicle::axes::kBrake, &ControlsStep::brake},
        {vehicle::axes::kHandbrake, &ControlsStep::handbrake}};
    // Changes the axis by the difference, so what others hold on it stays. With 1 from the last
    // step and 0.5 from elsewhere the axis is at 1.5; a step of 0.4 makes it 1.5 - 1 + 0.4 = 0.9.
    for (const auto& [axis, field] : axes)
      engine::Input::setVirtualAxis(axis, engine::Input::virtualAxis(axis) - controls.*field + s.*field);
    // Kept for the next controls step, which has to take back exactly this much.
    controls = s;
    return {};
  }
  ControlsStep controls{};  // what the controls steps hold on the axes now
};

// Names a step for error lines, with the spellings of kStepKinds. A type without its own line here
// would be reported as a dump.
const char* kindOf(const Step& step) {
  return std::visit(
      [](const auto& s) -> const char* {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, PrefsStep>) return "prefs";
        if constexpr (std::is_same_v<T, LoadStep>) return "load";
        if constexpr (std::is_same_v<T, RunStep>) return "run";
        if constexpr (std::is_same_v<T, FramesStep>) return "frames";
        if constexpr (std::is_same_v<T, CallStep>) return "call";
        if constexpr (std::is_same_v<T, ClickStep>) return "click";
        if constexpr (std::is_same_v<T, TeleportStep>) return "teleport";
        if constexpr (std::is_same_v<T, AutopilotStep>) return "autopilot";
        if constexpr (std::is_same_v<T, NetworkStep>) return "network";
        if constexpr (std::is_same_v<T, SettleStep>) return "settle";
        if constexpr (std::is_same_v<T, ControlsStep>) return "controls";
        return "dump";
      },
      step);
}

}  // namespace

// Checks the top-level fields, then the steps in order. The first error ends it, and the steps
// parsed so far are dropped with the scenario.
std::optional<Scenario> parseScenario(const json& document, const ScenarioCatalogue& catalogue,
                                      std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = oneLine(message);
    return std::nullopt;
  };
  if (!document.is_object()) return fail("a scenario is a JSON object with \"steps\"");
  // A misspelt field, such as "step", is an error instead of being passed over.
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "network" && it.key() != "steps")
      return fail("unknown scenario field " + engine::quoteInput(it.key()));
  Scenario scenario;
  // Without the field `online` stays empty, and the stepper then sets no override.
  if (document.contains("network")) {
    scenario.online = parseNetwork(document.at("network"));
    if (!scenario.online) return fail("network is \"online\" or \"offline\"");
  }
  if (!document.contains("steps") || !document.at("steps").is_array())
    return fail("a scenario has a \"steps\" array");
  const json& steps = document.at("steps");
  // Checked before any step is parsed, so an oversized array costs no parsing of its steps.
  if (steps.size() > kMaxScenarioSteps)
    return fail("a scenario has at most " + std::to_string(kMaxScenarioSteps) + " steps");
  for (size_t i = 0; i < steps.size(); ++i) {
    // Stands in the message when a step fails before its kind is known: a bare number as third
    // step gives "step 3 (?)".
    std::string kind = "?";
    try {
      scenario.steps.push_back(parseStep(steps[i], catalogue, kind));
    } catch (const StepError& e) {
      return fail(describe(i, kind.c_str(), e.message));
    } catch (const json::exception& e) {
      // A type or lookup error from the JSON library becomes the same kind of error line.
      return fail(describe(i, kind.c_str(), e.what()));
    }
  }
  return scenario;
}

std::optional<Scenario> loadScenario(const std::string& path, const ScenarioCatalogue& catalogue,
                                     std::string* error) {
  // Always collected, even when the caller passed no `error`.
  std::string readError;
  const std::optional<std::string> text =
      engine::Files::readFile(path, kMaxScenarioBytes, "the scenario", &readError);
  if (!text) {
    if (error) *error = oneLine(readError);
    return std::nullopt;
  }
  return parseScenarioText(*text, path, catalogue, error);
}

namespace {

// A key given twice in one object would silently keep only the last value:
// the parser reports every key, and the first repeat is remembered with the
// step it is in.
class DuplicateKeys : public engine::JsonWatch {
 public:
  // The container is counted in its parent before its own frame is pushed; the other way round, an
  // array would count itself as its first element.
  void begin(bool isArray) override {
    element();
    frames_.push_back({isArray, {}, {}, 0});
  }
  void end() override { frames_.pop_back(); }
  void scalar() override { element(); }
  void key(const std::string& key) override {
    Frame& f = frames_.back();
    f.lastKey = key;
    // insert() reports whether the key was new to this object. Only the first repeat is kept;
    // later ones change neither `duplicate` nor `step`.
    if (!f.keys.insert(key).second && !duplicate) {
      duplicate = key;
      // The top object's "steps" array, then the step's own object or below.
      if (frames_.size() >= 3 && frames_[0].lastKey == "steps" && frames_[1].isArray)
        step = frames_[1].elements - 1;
    }
  }

  std::optional<std::string> duplicate;
  // Counted from 0. In {"steps": [{"run": 1}, {"run": 1, "run": 2}]} the second "run" of the last
  // step is met with three frames open and two elements begun in the array, which gives 1. A
  // repeat in the top object leaves -1.
  long long step = -1;  // the step it is in, when it is in one

 private:
  struct Frame {
    bool isArray = false;
    std::set<std::string> keys;
    std::string lastKey;
    long long elements = 0;  // in an array: elements begun so far
  };
  // Does nothing inside an object, where values follow keys, or for the document's root, when no
  // frame is open.
  void element() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().elements;
  }
  // The containers open at this point, outermost first; their last keys and element counts form
  // the path to the current value.
  std::vector<Frame> frames_;
};

}  // namespace

std::optional<Scenario> parseScenarioText(std::string_view text, const std::string& path,
                                          const ScenarioCatalogue& catalogue, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = oneLine(message);
    return std::nullopt;
  };
  // Filled while the document is parsed and read afterwards, so malformed text is reported before
  // a repeated key.
  DuplicateKeys keys;
  json document;
  try {
    document = engine::parseJsonDocument(text, "the scenario " + path, &keys);
  } catch (const engine::JsonError& e) {
    return fail(e.what());
  }
  if (keys.duplicate) {
    const std::string message = "duplicate key " + engine::quoteInput(*keys.duplicate);
    if (keys.step < 0) return fail("the scenario " + path + " has a " + message);
    std::string kind = "?";
    // value() needs an object, hence the test. If "steps" itself is repeated the document keeps
    // the last array, which may be shorter than the one where the key was found; the bounds test
    // below covers that.
    const json& steps = document.is_object() ? document.value("steps", json()) : json();
    if (steps.is_array() && keys.step < static_cast<long long>(steps.size()) &&
        steps[static_cast<size_t>(keys.step)].is_object())
      for (const auto& [key, value] : steps[static_cast<size_t>(keys.step)].items())
        if (isKnownKind(key)) kind = key;
    return fail(describe(static_cast<size_t>(keys.step), kind.c_str(), message));
  }
  return parseScenario(document, catalogue, error);
}

// What has to last between two calls of nextFrame: the next step to start, the wall-clock schedule
// and a settle step in progress. Frames still owed are kept in the Runner.
struct ScenarioStepper::State {
  Runner runner;
  Pace pace;
  size_t next = 0;
  // Wall-clock pacing: the moment the next paced frame is due.
  std::chrono::steady_clock::time_point nextFrameAt{};
  // False when no frame moment is booked; the next paced frame then starts a new schedule from the
  // current time.
  bool pacing = false;
  // A settle step: its real-time deadline and whether it has run its first frame.
  std::chrono::steady_clock::time_point settleEnd{};
  bool settling = false;
  bool settleRanFrame = false;

  // Sleeps until the frame's moment on the wall clock, then books the next one.
  void waitForFrameMoment() {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runner.frameTime));
    const auto now = Clock::now();
    // At 1/60 s, a frame due 10 ms ago keeps the schedule and runs at once to catch up. One due 40
    // ms ago is more than a period late, so the schedule restarts from now.
    if (!pacing || nextFrameAt < now - period) nextFrameAt = now;  // start, or fallen behind: no burst
    pacing = true;
    std::this_thread::sleep_until(nextFrameAt);
    // Counted from the booked moment, not from when the sleep ended, so that late wake-ups do not
    // add up.
    nextFrameAt += period;
  }

  // Without a web system nothing can be in flight, and a settle step ends after its one frame.
  size_t requestsInFlight() {
    auto* web = runner.e.system<engine::WebSystem>();
    return web ? web->client().pending() : 0;
  }
};

// The Runner keeps references to the engine and the trace, so both must outlive the stepper.
ScenarioStepper::ScenarioStepper(const Scenario& scenario, engine::Engine& engine, double frameTime,
                                 Trace& trace, Pace pace)
    : scenario_(scenario), state_(std::make_unique<State>(State{Runner{engine, frameTime, trace}, pace})) {}

// Defined here because destroying the unique_ptr needs State as a complete type.
ScenarioStepper::~ScenarioStepper() = default;

// True asks the caller to run one frame and call again. False means finished, failed or quit;
// error() tells a failure from the rest. Steps that need no frames are carried out within one
// call: for a prefs, a load and a frames step of 2, the first call does all three and returns
// true, the second returns true, and the third moves on.
bool ScenarioStepper::nextFrame() {
  // Done at the first call, before any step, so that constructing a stepper changes nothing in the
  // engine.
  if (!started_) {
    started_ = true;
    if (scenario_.online) engine::Network::setOverride(*scenario_.online);
  }
  State& st = *state_;
  for (;;) {
    // Tested on each turn: a failed step stops the run here, and a quit drops the frames still
    // owed.
    if (!error_.empty() || engine::Application::quitRequested()) return false;
    if (st.settling) {
      const size_t inFlight = st.requestsInFlight();
      // Nothing in flight counts only after one frame has run, so that requests begun in that
      // frame are waited for as well.
      if (st.settleRanFrame && inFlight == 0) {
        st.settling = false;
        // In fixed pace only settle frames are paced, so the schedule is dropped here and a later
        // settle step starts a new one. In realtime pace it carries on.
        if (st.pace == Pace::Fixed) st.pacing = false;
        continue;
      }
      // Running out of time is noted in the trace and does not fail the scenario. It is tested
      // after the count, so requests that finish right at the deadline leave no line.
      if (st.settleRanFrame && std::chrono::steady_clock::now() >= st.settleEnd) {
        st.settling = false;
        if (st.pace == Pace::Fixed) st.pacing = false;
        st.runner.trace.write(
            "log", {{"text", "settle: " + std::to_string(inFlight) + " request(s) still in flight after " +
                                 json(st.runner.settleSeconds).dump() + " s"}});
        continue;
      }
      st.settleRanFrame = true;
      // Paced by the clock even in fixed pace: requests take real time, and unpaced frames would
      // race through game time while waiting.
      st.waitForFrameMoment();
      return true;
    }
    if (st.runner.pendingFrames > 0) {
      // Counted off before the frame runs, as the caller runs it straight after this returns.
      --st.runner.pendingFrames;
      if (st.pace == Pace::Realtime) st.waitForFrameMoment();
      return true;
    }
    if (st.next >= scenario_.steps.size()) return false;
    // Moved on before the step runs; `i` stays behind for the error message.
    const size_t i = st.next++;
    // The Runner is visited in place, not copied, so the frames and the settle time it books can
    // be read here afterwards.
    const std::string error = std::visit(st.runner, scenario_.steps[i]);
    if (!error.empty()) error_ = describe(i, kindOf(scenario_.steps[i]), error);
    // The real-time limit starts now, before the first settle frame. The next turn of the loop
    // goes into the waiting branch above.
    if (std::holds_alternative<SettleStep>(scenario_.steps[i])) {
      st.settling = true;
      st.settleRanFrame = false;
      st.settleEnd =
          std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(st.runner.settleSeconds));
    }
  }
}

// The loop for callers with no frame loop of their own. An empty result means that no step failed,
// which includes a run ended early by a quit.
std::string runScenario(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace,
                        Pace pace) {
  ScenarioStepper stepper(scenario, engine, frameTime, trace, pace);
  while (stepper.nextFrame()) engine.frame(frameTime);
  return stepper.error();
}

json dumpState(engine::Engine& e) {
  json prefs = json::object();
  // Each value keeps its type: integers become JSON numbers, the others texts.
  for (const auto& [key, value] : engine::PreferenceStore::snapshot()) {
    if (std::holds_alternative<int32_t>(value))
      prefs[key] = std::get<int32_t>(value);
    else
      prefs[key] = std::get<std::string>(value);
  }
  json active = json::array();
  json texts = json::array();
  json buttons = json::array();
  const engine::Vec2 screen{static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
  const auto* pointer = e.system<engine::UiInput>();
  // Without a UiInput system the touch areas are computed with no minimum size.
  const float minTouch = pointer ? pointer->minTouchSize : 0;
  for (engine::Scene* scene : {&e.scene(), &e.persistentScene()})
    for (const auto& o : scene->objects()) {
      if (!o->activeInHierarchy()) continue;
      active.push_back(o->name);
      if (const auto* label = o->getComponent<engine::Text>();
          label && label->isActiveAndEnabled() && !label->text.empty())
        texts.push_back({{"object", o->name}, {"text", label->text}});
      if (const auto* button = o->getComponent<engine::Button>()) {
        // Where it is drawn and where a finger presses it, in window pixels: for layout checks.
        const engine::Rect r = engine::screenRect(*o, screen);
        const engine::Rect t = engine::touchRect(*o, screen, minTouch);
        buttons.push_back({{"object", o->name},
                           {"usable", button->usable()},
                           {"rect", {r.x, r.y, r.width, r.height}},
                           {"touch", {t.x, t.y, t.width, t.height}}});
      }
    }
  json state = {{"prefs", prefs},
                {"timeScale", engine::Time::timeScale()},
                {"volume", engine::AudioListener::volume()},
                {"active", active},
                {"texts", texts},
                {"buttons", buttons}};
  // Where the player's vehicle shows on the screen, for checks of a picture taken at the same frame.
  const engine::Camera* camera = engine::Camera::viewing();
  // May be null. "vehicleOnScreen" and "vehicle" are then left out, not written as null, so a
  // reader of the dump must expect them to be missing.
  const engine::SceneObject* vehicle = e.findWithTag(progress::names::kPlayerTag);
  if (camera && vehicle)
    if (const auto box = engine::screenBoxOf(*vehicle, *camera, e.screenWidth, e.screenHeight))
      state["vehicleOnScreen"] = {box->left, box->top, box->right, box->bottom};
  // `driven` is null when there is no vehicle, so the code inside can use `vehicle` unchecked.
  if (const auto* driven = vehicle ? vehicle->getComponent<vehicle::VehicleController>() : nullptr) {
    const engine::Vec3 p = vehicle->transform.position();
    const engine::Vec3 f = vehicle->transform.forward();
    // Clockwise seen from above, 0 along +z and 90 along +x, as the courses' yaw.
    float heading = std::atan2(f.x, f.z) * engine::kRadToDeg;
    // atan2 gives -180 to 180; a vehicle facing -x comes out as -90 and is written as 270.
    if (heading < 0) heading += 360;
    state["vehicle"] = {{"position", {p.x, p.y, p.z}},
                        {"heading", heading},
                        {"speed", driven->speedKmh()},
                        {"steer", driven->steerAngle() * engine::kRadToDeg}};
  }
  return state;
}

}  // namespace app
