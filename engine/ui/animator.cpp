/*
 * Keeps one current state with a clock and turns that clock into a pose on the object. play()
 * picks the state, zeroes the clock and writes the first pose. Each later update tries the
 * transitions, advances the clock and passes it through progressAt and eased to apply. Once a
 * state that doesn't loop has ended, settled_ stops further writes until play() runs again, though
 * transitions are still tried.
 */
#include "engine/ui/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

float eased(Ease ease, float u) {
  switch (ease) {
    case Ease::Linear:
      return u;
    case Ease::EaseOut:
      return 1 - (1 - u) * (1 - u);
    case Ease::EaseInOut:
      // Slope is zero at both ends: u = 0.25 gives 0.0625 * 2.5, about 0.16.
      return u * u * (3 - 2 * u);
  }
  return u;
}

// Progress of the tween, 0..1, at `t` seconds into the state.
float progressAt(const AnimatorState& s, double t) {
  // Negative during the delay, which the clamp below turns into 0. With delay 0.5 and duration 2,
  // t = 1.5 gives 1 / 2 = 0.5.
  const double intoTween = t - std::max(0.0f, s.delay);
  if (s.duration <= 0) return intoTween >= 0 ? 1.0f : 0.0f;
  return clamp01(static_cast<float>(intoTween / s.duration));
}

double lengthOf(const AnimatorState& s) { return std::max(0.0f, s.delay) + std::max(0.0f, s.duration); }

template <class T>
T mix(const Track<T>& track, float e) {
  return track.from + (track.to - track.from) * e;
}

}  // namespace

void Animator::addState(std::string name, AnimatorState state) {
  states_[std::move(name)] = std::move(state);
}

bool Animator::hasState(std::string_view name) const { return states_.find(name) != states_.end(); }

void Animator::addTransition(AnimatorTransition transition) { transitions_.push_back(std::move(transition)); }

void Animator::play(std::string_view name) {
  const auto it = states_.find(name);
  if (it == states_.end()) {
    Log::warning("Animator on \"" + object().name + "\" has no state \"" + std::string(name) + "\"");
    return;
  }
  current_ = it->first;
  elapsed_ = 0;
  const AnimatorState& s = it->second;
  // With no length, progressAt already returns 1 at time 0, so the apply below writes the end
  // pose.
  settled_ = !s.loop && lengthOf(s) <= 0;
  apply(s, progressAt(s, 0));
}

float Animator::normalizedTime() const {
  const auto it = states_.find(current_);
  if (it == states_.end()) return 0;
  const double length = lengthOf(it->second);
  if (length <= 0) return 1;
  const double t = elapsed_ / length;
  return static_cast<float>(it->second.loop ? t : std::min(t, 1.0));
}

void Animator::setBool(std::string_view name, bool value) {
  const auto it = bools_.find(name);
  if (it != bools_.end()) {
    it->second = value;
  } else {
    bools_.emplace(std::string(name), value);
  }
}

bool Animator::getBool(std::string_view name) const {
  const auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::onEnable() {
  if (!defaultState.empty()) play(defaultState);
}

void Animator::update() {
  // The common frame of a settled animator without transitions returns here
  // before the rest is set up.
  if (settled_ && transitions_.empty()) return;
  step();
}

void Animator::step() {
  for (const AnimatorTransition& t : transitions_) {
    if (!t.from.empty() && t.from != current_) continue;
    // Skipping the current state keeps a parameter that stays set from restarting it every frame.
    if (t.to == current_ || getBool(t.parameter) != t.value || !hasState(t.to)) continue;
    play(t.to);
    // The first match in the order added wins, one per frame; the new state then advances by this
    // frame's time below.
    break;
  }

  if (settled_) return;
  const auto it = states_.find(current_);
  if (it == states_.end()) return;
  const AnimatorState& s = it->second;
  elapsed_ += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  const double length = lengthOf(s);
  // A looping state of zero length goes to the next branch and settles, as fmod by zero gives
  // not-a-number.
  if (s.loop && length > 0) {
    apply(s, progressAt(s, std::fmod(elapsed_, length)));
  } else if (elapsed_ >= length) {
    elapsed_ = length;
    settled_ = true;
    // Writes the exact end pose, however far the frame overshot.
    apply(s, 1);
  } else {
    apply(s, progressAt(s, elapsed_));
  }
}

void Animator::apply(const AnimatorState& s, float progress) {
  const float e = eased(s.ease, progress);
  if (s.localPosition) transform().setLocalPosition(mix(*s.localPosition, e));
  if (s.localScale) transform().setLocalScale(mix(*s.localScale, e));
  if (s.anchoredPosition) {
    if (auto* rt = object().getComponent<RectTransform>()) rt->anchoredPosition = mix(*s.anchoredPosition, e);
  }
  if (s.imageAlpha) {
    if (auto* image = object().getComponent<Image>()) image->color.a = mix(*s.imageAlpha, e);
  }
}

}  // namespace engine
