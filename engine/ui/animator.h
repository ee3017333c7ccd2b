// Plays named states: short tweens of the object's position, scale and image alpha.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace engine {

// One animated property: its value at the start and at the end of the tween.
template <class T>
struct Track {
  T from{};
  T to{};
};

enum class Ease {
  Linear,
  EaseOut,    // fast start, gentle stop
  EaseInOut,  // gentle start and stop
};

// A state's timeline: the start pose holds for `delay`, then each track moves
// from its `from` value to its `to` value over `duration`. Properties without
// a track are left alone.
struct AnimatorState {
  float delay = 0;         // s
  float duration = 0.25f;  // s
  Ease ease = Ease::EaseInOut;
  bool loop = false;  // starts over (delay included) when it ends
  std::optional<Track<Vec3>> localPosition;
  std::optional<Track<Vec2>> anchoredPosition;  // of the object's RectTransform
  std::optional<Track<Vec3>> localScale;
  std::optional<Track<float>> imageAlpha;  // of the Image on the object
};

// Switches to state `to` once the animator is in state `from` (any state when
// empty) and the bool parameter has the value given.
struct AnimatorTransition {
  std::string from;
  std::string parameter;
  bool value = true;
  std::string to;
};

// The states are scene data, set by the code that builds the scene. Enabling
// the animator (or switching its object on) plays `defaultState` from its
// start. Runs on game time unless `unscaledTime`, so a time scale of 0 holds it.
class Animator : public Behaviour {
  BY_BEHAVIOUR(Animator)
 public:
  std::string defaultState;  // empty: none, the animator waits for `play`
  bool unscaledTime = false;

  // Adds a state or replaces the one of the same name.
  void addState(std::string name, AnimatorState state);
  bool hasState(std::string_view name) const;
  void addTransition(AnimatorTransition transition);

  // Starts the state from its beginning (also when it is the current one) and
  // applies its start pose at once. An unknown name writes a log line and
  // changes nothing.
  void play(std::string_view name);
  // Empty until a state has been played.
  const std::string& currentState() const { return current_; }
  // Time in the current state over its length (delay + duration): 0 at the
  // start, 1 at the end where a one-shot state stays; a looping state counts
  // on (1.5 is halfway through its second round). 1 for a zero-length state.
  float normalizedTime() const;

  // Bool parameters; one never set reads false.
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;

  void onEnable() override;
  void update() override;

 private:
  void step();  // the transitions and the current state's pose
  void apply(const AnimatorState& state, float progress);

  std::map<std::string, AnimatorState, std::less<>> states_;
  std::vector<AnimatorTransition> transitions_;
  std::map<std::string, bool, std::less<>> bools_;
  std::string current_;
  double elapsed_ = 0;   // s in the current state
  bool settled_ = true;  // a one-shot state has written its end pose
};

}  // namespace engine
