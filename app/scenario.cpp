#include "app/scenario.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/trace.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/web/network.h"
#include "vehicle/autopilot.h"

namespace app {
namespace {

using nlohmann::json;

constexpr const char* kStepKinds[] = {"prefs", "load",     "run",       "frames",  "call",
                                      "click", "teleport", "autopilot", "network", "dump"};

struct StepError {
  std::string message;
};

bool isKnownKind(const std::string& k) {
  for (const char* kind : kStepKinds)
    if (k == kind) return true;
  return false;
}

std::optional<bool> parseNetwork(const json& v) {
  if (v == "online") return true;
  if (v == "offline") return false;
  return std::nullopt;
}

Step parseStep(const json& s, const ScenarioCatalogue& catalogue, std::string& kindOut) {
  if (!s.is_object()) throw StepError{"a step is a JSON object"};
  std::string kind;
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it.key() == "arg") continue;
    if (!isKnownKind(it.key())) throw StepError{"unknown step kind \"" + it.key() + "\""};
    if (!kind.empty())
      throw StepError{"a step has one kind; found \"" + kind + "\" and \"" + it.key() + "\""};
    kind = it.key();
    kindOut = kind;
  }
  if (kind.empty()) throw StepError{"a step names its kind"};
  kindOut = kind;
  if (s.contains("arg") && kind != "call") throw StepError{"only a call step takes \"arg\""};
  const json& v = s.at(kind);

  if (kind == "prefs") {
    if (!v.is_object()) throw StepError{"prefs is an object of integers and strings"};
    PrefsStep step;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const json& value = it.value();
      if (value.is_number_integer()) {
        const auto n = value.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX)
          throw StepError{"\"" + it.key() + "\" is outside the 32-bit range"};
        step.values.emplace_back(it.key(), static_cast<int>(n));
      } else if (value.is_string()) {
        step.values.emplace_back(it.key(), value.get<std::string>());
      } else {
        throw StepError{"\"" + it.key() + "\" must be an integer or a string"};
      }
    }
    return step;
  }
  if (kind == "load") {
    if (!v.is_string()) throw StepError{"load names a scene"};
    const std::string scene = v.get<std::string>();
    if (catalogue.sceneExists && !catalogue.sceneExists(scene)) throw StepError{"no scene \"" + scene + "\""};
    return LoadStep{scene};
  }
  if (kind == "run") {
    if (!v.is_number() || v.get<double>() < 0 || !std::isfinite(v.get<double>()))
      throw StepError{"run takes a number of seconds, 0 or more"};
    return RunStep{v.get<double>()};
  }
  if (kind == "frames") {
    if (!v.is_number_integer() || v.get<long long>() < 0)
      throw StepError{"frames takes a whole number, 0 or more"};
    return FramesStep{v.get<long long>()};
  }
  if (kind == "call") {
    if (!v.is_string()) throw StepError{"call names \"Class.operation\""};
    const std::string name = v.get<std::string>();
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
      throw StepError{"call names \"Class.operation\", not \"" + name + "\""};
    CallStep step{name.substr(0, dot), name.substr(dot + 1), std::monostate{}};
    if (!engine::Reflection::hasClass(step.className)) throw StepError{"no class " + step.className};
    const engine::Operation* op = engine::Reflection::find(step.className, step.operation);
    if (!op) throw StepError{"no operation " + name};
    if (s.contains("arg")) {
      const json& a = s.at("arg");
      if (a.is_number_integer()) {
        const auto n = a.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) throw StepError{"arg is outside the 32-bit range"};
        step.arg = static_cast<int>(n);
      } else if (a.is_string()) {
        step.arg = a.get<std::string>();
      } else {
        throw StepError{"arg is an integer or a text"};
      }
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
  // dump
  if (!v.is_string()) throw StepError{"dump takes a label"};
  return DumpStep{v.get<std::string>()};
}

// A name, else a tag: the active object it means.
engine::SceneObject* resolve(engine::Engine& e, const std::string& nameOrTag) {
  if (engine::SceneObject* o = e.find(nameOrTag)) return o;
  return e.findWithTag(nameOrTag);
}

std::string describe(size_t index, const char* kind, const std::string& message) {
  return "step " + std::to_string(index + 1) + " (" + kind + "): " + message;
}

struct Runner {
  engine::Engine& e;
  double frameTime;
  Trace& trace;

  long long pendingFrames = 0;  // frames the current step still needs; the caller runs them

  void frames(long long n) { pendingFrames += n; }

  // Returns an error text, or empty.
  std::string operator()(const PrefsStep& s) {
    for (const auto& [key, value] : s.values) {
      if (std::holds_alternative<int>(value))
        engine::PreferenceStore::setInt(key, std::get<int>(value));
      else
        engine::PreferenceStore::setString(key, std::get<std::string>(value));
    }
    return {};
  }
  std::string operator()(const LoadStep& s) {
    if (!e.loadSceneNow(s.scene)) return "no scene \"" + s.scene + "\"";
    return {};
  }
  std::string operator()(const RunStep& s) {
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
    engine::Behaviour* b = e.findBehaviour(s.className);
    if (!b) return "no live " + s.className + " in the scene";
    op->call(b, s.arg);
    return {};
  }
  std::string operator()(const ClickStep& s) {
    engine::Button* button = engine::findButton(e, s.object);
    if (!button) return "no active button \"" + s.object + "\"";
    if (!button->click()) trace.write("log", {{"text", "click ignored: \"" + s.object + "\" is not usable"}});
    return {};
  }
  std::string operator()(const TeleportStep& s) {
    engine::SceneObject* object = resolve(e, s.object);
    if (!object) return "no active object \"" + s.object + "\"";
    engine::SceneObject* to = resolve(e, s.to);
    if (!to) return "no active object \"" + s.to + "\"";
    const engine::Vec3 p = to->transform.position();
    const engine::Quat q = to->transform.rotation();
    object->transform.setPositionAndRotation(p, q);
    if (auto* body = object->getComponent<engine::Rigidbody>()) {
      body->setPose(p, q);
      body->stop();
    }
    return {};
  }
  std::string operator()(const AutopilotStep& s) {
    engine::SceneObject* vehicle = e.findWithTag("Player");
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
    engine::Network::setOverride(s.online);
    return {};
  }
  std::string operator()(const DumpStep& s) {
    json fields = dumpState(e);
    fields["label"] = s.label;
    trace.write("dump", std::move(fields));
    return {};
  }
};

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
        return "dump";
      },
      step);
}

}  // namespace

std::optional<Scenario> parseScenario(const json& document, const ScenarioCatalogue& catalogue,
                                      std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return std::nullopt;
  };
  if (!document.is_object()) return fail("a scenario is a JSON object with \"steps\"");
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "network" && it.key() != "steps")
      return fail("unknown scenario field \"" + it.key() + "\"");
  Scenario scenario;
  if (document.contains("network")) {
    scenario.online = parseNetwork(document.at("network"));
    if (!scenario.online) return fail("network is \"online\" or \"offline\"");
  }
  if (!document.contains("steps") || !document.at("steps").is_array())
    return fail("a scenario has a \"steps\" array");
  const json& steps = document.at("steps");
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string kind = "?";
    try {
      scenario.steps.push_back(parseStep(steps[i], catalogue, kind));
    } catch (const StepError& e) {
      return fail(describe(i, kind.c_str(), e.message));
    } catch (const json::exception& e) {
      return fail(describe(i, kind.c_str(), e.what()));
    }
  }
  return scenario;
}

std::optional<Scenario> loadScenario(const std::string& path, const ScenarioCatalogue& catalogue,
                                     std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the scenario " + path;
    return std::nullopt;
  }
  json document = json::parse(in, nullptr, false);
  if (document.is_discarded()) {
    if (error) *error = "the scenario " + path + " is not valid JSON";
    return std::nullopt;
  }
  return parseScenario(document, catalogue, error);
}

struct ScenarioStepper::State {
  Runner runner;
  size_t next = 0;
};

ScenarioStepper::ScenarioStepper(const Scenario& scenario, engine::Engine& engine, double frameTime,
                                 Trace& trace)
    : scenario_(scenario), state_(std::make_unique<State>(State{Runner{engine, frameTime, trace}})) {}

ScenarioStepper::~ScenarioStepper() = default;

bool ScenarioStepper::nextFrame() {
  if (!started_) {
    started_ = true;
    if (scenario_.online) engine::Network::setOverride(*scenario_.online);
  }
  for (;;) {
    if (!error_.empty() || engine::Application::quitRequested()) return false;
    if (state_->runner.pendingFrames > 0) {
      --state_->runner.pendingFrames;
      return true;
    }
    if (state_->next >= scenario_.steps.size()) return false;
    const size_t i = state_->next++;
    const std::string error = std::visit(state_->runner, scenario_.steps[i]);
    if (!error.empty()) error_ = describe(i, kindOf(scenario_.steps[i]), error);
  }
}

std::string runScenario(const Scenario& scenario, engine::Engine& engine, double frameTime, Trace& trace) {
  ScenarioStepper stepper(scenario, engine, frameTime, trace);
  while (stepper.nextFrame()) engine.frame(frameTime);
  return stepper.error();
}

json dumpState(engine::Engine& e) {
  json prefs = json::object();
  for (const auto& [key, value] : engine::PreferenceStore::snapshot()) {
    if (std::holds_alternative<int32_t>(value))
      prefs[key] = std::get<int32_t>(value);
    else
      prefs[key] = std::get<std::string>(value);
  }
  json active = json::array();
  json texts = json::array();  // what the player reads: every shown text, by its object's name
  for (engine::Scene* scene : {&e.scene(), &e.persistentScene()})
    for (const auto& o : scene->objects()) {
      if (!o->activeInHierarchy()) continue;
      active.push_back(o->name);
      const auto* text = o->getComponent<engine::Text>();
      if (text && text->enabled() && !text->text.empty())
        texts.push_back({{"object", o->name}, {"text", text->text}});
    }
  return {{"prefs", prefs},
          {"timeScale", engine::Time::timeScale()},
          {"volume", engine::AudioListener::volume()},
          {"active", active},
          {"texts", texts}};
}

}  // namespace app
