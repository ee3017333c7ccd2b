// The engine: owns the scenes and runs frames in a fixed order:
//   systems' frame start (web polling) -> fixed steps (fixedUpdate, then each
//   system's step: physics and trigger reports) while the scaled-time
//   accumulator holds a step -> start for the newly active -> update ->
//   routines and delayed calls -> lateUpdate -> two onGui passes (layout,
//   paint) -> systems' render -> destroyed objects removed -> a pending
//   scene load applied.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/assert.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

class Behaviour;
class RoutineScheduler;

// A platform service that takes part in the frame (physics, web, rendering).
// The frame calls only the hooks a system's class overrides.
class System {
 public:
  virtual ~System() = default;
  virtual void frameStart() {}
  virtual void fixedStep(float /*dt*/) {}
  virtual void render() {}
  virtual void sceneUnloading(Scene& /*scene*/) {}
};

struct EngineOptions {
  bool headless = true;
  int screenWidth = 1280;
  int screenHeight = 720;
  // False: an engine without the standard systems, for tests of a missing one.
  bool standardSystems = true;
};

class Engine {
 public:
  // Sets up the scenes and installs the standard systems (web, ads, textures,
  // physics, particles) in their frame order. It is defined with their list in
  // engine/systems, above those systems' libraries, so a program that builds
  // an engine links by_engine_systems.
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game classes talk to through the static facades (Time, Input...).
  static Engine& current() { return *current_; }
  static Engine* currentOrNull() { return current_; }

  const EngineOptions& options() const { return options_; }
  TimeState& timeState() { return time_; }
  InputState& input() { return input_; }

  // Scenes, in build order.
  using SceneBuilder = std::function<void(Scene&)>;
  void registerScene(std::string name, SceneBuilder build);
  int sceneCount() const { return static_cast<int>(builders_.size()); }
  int buildIndexOf(std::string_view name) const;  // -1 when unknown
  // Requested loads take effect after the current frame. An unknown scene is logged and ignored.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // The scene after the current one in build order (logged and ignored past the last).
  void loadNextScene() { loadScene(scene().buildIndex() + 1); }
  // Replaces the current scene at once; for use between frames.
  bool loadSceneNow(std::string_view name);
  bool loadSceneNow(int buildIndex);
  const std::string& sceneNameAt(int buildIndex) const {
    return builders_.at(static_cast<size_t>(buildIndex)).first;
  }
  bool loadScenePending() const { return pendingLoad_.has_value(); }
  Scene& scene() { return *scene_; }
  Scene& persistentScene() { return *persistent_; }
  // The object (a root) survives scene loads from now on.
  void keepAcrossLoads(SceneObject& object);
  std::function<void(const Scene&)> onSceneLoaded;

  // Active objects of the current scene and of the ones kept across loads.
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;

  // Hands over the watched transforms that changed since the last call (see
  // Transform::watch), each once, in the order they first changed.
  void takeMovedTransforms(std::vector<Transform*>& out);
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // The live behaviour of a class: the first active and enabled one, else any.
  Behaviour* findBehaviour(std::string_view className) const;
  template <class T>
  T* findBehaviour() const {
    return static_cast<T*>(findBehaviour(T::kClassName));
  }

  // One frame of `realSeconds` of real time.
  void frame(double realSeconds);
  // Frames of a fixed real time until `seconds` of real time have passed.
  void runFor(double seconds, double frameTime = 1.0 / 60.0);

  // Services.
  template <class T>
  T* system() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  // The installed system of a class. The constructor installs the standard
  // systems and the window adds its own, so a missing one is a programmer's
  // error: an assertion naming it, and the process stops.
  template <class T>
  T& require(const char* name) const {
    T* t = system<T>();
    BY_ASSERT(t != nullptr, name);
    if (!t) missingSystem(name);
    return *t;
  }
  // Every installed system, in the order they were added.
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }
  // Systems may be added at any time, even from inside another system's hook.
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    static_assert(std::is_base_of_v<System, T>, "systems derive from engine::System");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    systems_.push_back(std::move(owned));
    // T is the system's own class, so these tell which hooks it overrides.
    if constexpr (!std::is_same_v<decltype(&T::frameStart), void (System::*)()>)
      frameStarters_.push_back(&ref);
    if constexpr (!std::is_same_v<decltype(&T::fixedStep), void (System::*)(float)>)
      fixedSteppers_.push_back(&ref);
    if constexpr (!std::is_same_v<decltype(&T::render), void (System::*)()>) renderers_.push_back(&ref);
    return ref;
  }

  RoutineScheduler& routines() { return *routines_; }

  // Global audio volume, frame rate, quit, screen sleep (see application.h).
  float audioVolume = 1;
  int targetFrameRate = -1;
  int sleepTimeout = -2;
  bool quitRequested = false;
  int screenWidth;
  int screenHeight;

 private:
  friend class Behaviour;
  friend class SceneObject;
  friend class Scene;
  friend class Transform;

  void attachComponent(Component& c);
  void registerBehaviour(Behaviour& b);
  void unregisterBehaviour(Behaviour& b);
  void queueStart(Behaviour& b);
  void runStarts();
  void compactLists();
  // Calls `fn` on the started, active and enabled behaviours of a hook's list.
  template <class Fn>
  static void each(const std::vector<Behaviour*>& list, Fn fn);
  void setUp();  // the constructor's part that needs no system
  void applyLoad(int buildIndex);
  [[noreturn]] static void missingSystem(const char* name);

  static inline Engine* current_ = nullptr;

  EngineOptions options_;
  TimeState time_;
  InputState input_;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> scene_;
  std::optional<int> pendingLoad_;
  std::vector<std::unique_ptr<System>> systems_;
  // The systems whose class overrides each frame hook, in the order they were added.
  std::vector<System*> frameStarters_, fixedSteppers_, renderers_;
  std::unique_ptr<RoutineScheduler> routines_;

  std::vector<Behaviour*> all_;
  std::vector<Behaviour*> updates_, fixedUpdates_, lateUpdates_, guis_;
  std::vector<Behaviour*> startQueue_;
  bool listsDirty_ = false;
  std::vector<Transform*> moved_;  // watched transforms changed since the last take
};

}  // namespace engine
