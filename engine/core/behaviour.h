// The base of every game class: hooks the engine calls, routines, delayed calls.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
class Collider;
class Engine;
class RoutineScheduler;

enum class GuiPass { Layout, Paint };

using RoutineId = unsigned long long;

// Gives a behaviour class its name, used by `invoke` and by scenarios.
#define BY_BEHAVIOUR(ClassName)                              \
 public:                                                     \
  static constexpr std::string_view kClassName = #ClassName; \
  std::string_view className() const override { return kClassName; }

class Behaviour : public Component {
 public:
  static constexpr std::string_view kClassName = "Behaviour";
  virtual std::string_view className() const { return kClassName; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return activeAndEnabled_; }

  // Game hooks. Public so the engine can tell at compile time which a class overrides.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onGui(GuiPass) {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Starts a routine; it runs at once up to its first wait. Returns 0 when the
  // object is switched off (nothing is started, as a switched-off object runs nothing).
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Calls the operation of this class registered under `name` after `delay`
  // seconds of game time.
  void invoke(std::string_view name, double delay);
  void cancelInvoke(std::string_view name);
  void cancelInvoke();
  bool isInvoking(std::string_view name) const;

  ~Behaviour() override;

 protected:
  void attached() override { refresh(); }
  void activeChanged(bool active) override;
  void detached() override;

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Scene;
  friend class RoutineScheduler;
  void refresh();

  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
  unsigned hooks_ = 0;  // the HookBits of the hooks its class overrides
  int routineCount_ = 0;
  int invokeCount_ = 0;
  Engine* engine_ = nullptr;
};

}  // namespace engine
