/*
 * Owns the current scene, the persistent scene and the systems, and drives them one frame at a
 * time. Each frame advances the clocks, runs the fixed steps, then starts, updates, routines, late
 * updates, GUI and rendering, and last removes destroyed objects and applies a requested scene
 * load. Behaviours are kept in one list per hook; removal only blanks their slots, and
 * compactLists() closes the gaps once the loops are over. That is why loadScene() merely records
 * an index.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/routine_scheduler.h"

namespace engine {
namespace detail {
// Follows current_: set by setUp() and again by each frame(), and null once the current engine is
// destroyed.
const TimeState* activeTime = nullptr;
}

void Engine::setUp() {
  routines_ = std::make_unique<RoutineScheduler>();
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
  persistent_->live_ = true;
  scene_ = std::make_unique<Scene>(*this, "", -1);
  scene_->live_ = true;
  current_ = this;
  detail::activeTime = &time_;
}

Engine::~Engine() {
  // Behaviour::detached() calls into the scheduler and the hook lists, so the scenes go first and
  // routines_ last.
  scene_.reset();
  persistent_.reset();
  systems_.clear();
  routines_.reset();
  // Destroying an engine that is not the current one leaves the current one in place.
  if (current_ == this) {
    current_ = nullptr;
    detail::activeTime = nullptr;
  }
}

void Engine::registerScene(std::string name, SceneBuilder build) {
  // The position in builders_ is the build index, so the order of registration matters. With a
  // name registered twice, buildIndexOf() finds the first.
  builders_.emplace_back(std::move(name), std::move(build));
}

int Engine::buildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < builders_.size(); ++i)
    if (builders_[i].first == name) return static_cast<int>(i);
  return -1;
}

void Engine::loadScene(std::string_view name) {
  const int index = buildIndexOf(name);
  if (index < 0) {
    Log::warning("Scene '" + std::string(name) +
                 "' couldn't be loaded because it has not been added to the build");
    return;
  }
  // Takes effect at the end of the frame; a later request in the same frame replaces this one.
  pendingLoad_ = index;
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::warning("Scene with build index " + std::to_string(buildIndex) +
                 " couldn't be loaded: no such scene");
    return;
  }
  pendingLoad_ = buildIndex;
}

bool Engine::loadSceneNow(std::string_view name) {
  const int index = buildIndexOf(name);
  if (index < 0) return false;
  // Drops an earlier request, which would otherwise replace this scene at the end of the next
  // frame.
  pendingLoad_.reset();
  applyLoad(index);
  return true;
}

bool Engine::loadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) return false;
  pendingLoad_.reset();
  applyLoad(buildIndex);
  return true;
}

void Engine::missingSystem(const char* name) {
  Log::warning(
      std::string("No ") + name +
      " system is installed; an engine is built with the standard systems and the window adds its own");
  std::abort();
}

void Engine::applyLoad(int buildIndex) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading(*scene_);
  // The old scene is gone before the new one is built, so the builder never sees both; the slots
  // its behaviours blanked are then closed up.
  scene_.reset();
  compactLists();
  const auto& [name, build] = builders_[static_cast<size_t>(buildIndex)];
  scene_ = std::make_unique<Scene>(*this, name, buildIndex);
  build(*scene_);
  scene_->goLive();
  if (onSceneLoaded) onSceneLoaded(*scene_);
}

void Engine::keepAcrossLoads(SceneObject& object) {
  if (&object.scene() == persistent_.get()) return;
  // The parent stays behind in its scene, so the object is taken out from under it first.
  if (object.transform.parent()) object.transform.setParent(nullptr, true);
  Scene& from = object.scene();
  // The object and its descendants move together.
  std::vector<SceneObject*> subtree{&object};
  // The list grows while it is walked, so size() is read anew each time. For an object with
  // children A and B, and C under A, the order is object, A, B, C.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform.children()) subtree.push_back(&c->object());
  for (SceneObject* o : subtree) {
    auto owned = from.extract(*o);
    if (owned) persistent_->adopt(std::move(owned));
  }
}

SceneObject* Engine::find(std::string_view name) const {
  if (SceneObject* o = scene_->find(name)) return o;
  return persistent_->find(name);
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  if (SceneObject* o = scene_->findWithTag(tag)) return o;
  return persistent_->findWithTag(tag);
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  auto out = scene_->findAllWithTag(tag);
  for (SceneObject* o : persistent_->findAllWithTag(tag)) out.push_back(o);
  return out;
}

void Engine::takeMovedTransforms(std::vector<Transform*>& out) {
  out.clear();
  // Swapping hands the caller the queued transforms and leaves its emptied buffer for the next
  // round. Clearing queued_ below lets each transform be queued again.
  out.swap(moved_);
  for (Transform* t : out) t->queued_ = false;
}

// Prefers the first active and enabled match in order of registration, and falls back on the first
// match that is switched off; null when there is none.
Behaviour* Engine::findBehaviour(std::string_view className) const {
  Behaviour* any = nullptr;
  for (Behaviour* b : all_) {
    if (!b || b->className() != className) continue;
    if (b->isActiveAndEnabled()) return b;
    if (!any) any = b;
  }
  return any;
}

void Engine::attachComponent(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // A behaviour that already has an engine is not entered in the lists twice. Registration comes
    // before attached(), because refresh() returns early while engine_ is null.
    if (b->engine_) return;
    registerBehaviour(*b);
  }
  c.attached();
}

void Engine::registerBehaviour(Behaviour& b) {
  b.engine_ = this;
  all_.push_back(&b);
  if (b.hooks_ & kHookUpdate) updates_.push_back(&b);
  if (b.hooks_ & kHookFixedUpdate) fixedUpdates_.push_back(&b);
  if (b.hooks_ & kHookLateUpdate) lateUpdates_.push_back(&b);
  if (b.hooks_ & kHookGui) guis_.push_back(&b);
}

void Engine::unregisterBehaviour(Behaviour& b) {
  for (auto* list : {&all_, &updates_, &fixedUpdates_, &lateUpdates_, &guis_, &startQueue_}) {
    // Blanked and not erased, since a loop in each() may be walking this list by index and erasing
    // would shift the entries still to come.
    for (Behaviour*& slot : *list)
      if (slot == &b) slot = nullptr;
  }
  listsDirty_ = true;
}

void Engine::compactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  for (auto* list : {&all_, &updates_, &fixedUpdates_, &lateUpdates_, &guis_, &startQueue_})
    std::erase(*list, nullptr);
}

void Engine::queueStart(Behaviour& b) {
  if (b.queuedForStart_) return;
  b.queuedForStart_ = true;
  startQueue_.push_back(&b);
}

void Engine::runStarts() {
  if (startQueue_.empty()) return;
  std::vector<Behaviour*> batch;
  // A behaviour queued by one of these start() calls lands in the emptied queue and waits for the
  // next frame.
  batch.swap(startQueue_);
  for (Behaviour* b : batch) {
    if (!b) continue;
    // Cleared even when start() is then skipped, so a behaviour switched off before its turn is
    // queued again when it is next enabled.
    b->queuedForStart_ = false;
    if (b->started_ || !b->activeAndEnabled_) continue;
    b->started_ = true;
    b->start();
  }
}

// Each behaviour's state is checked as its turn comes, so one switched off or
// on by an earlier behaviour in the same loop is skipped or called. Up to the
// size at entry: behaviours added now run from the next frame; removed ones
// leave a null slot.
template <class Fn>
void Engine::each(const std::vector<Behaviour*>& list, Fn fn) {
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started_ && b->activeAndEnabled_) fn(*b);
  }
}

void Engine::frame(double realSeconds) {
  current_ = this;
  detail::activeTime = &time_;
  TimeState& t = time_;
  t.frameCount += 1;
  // Only realtime takes the whole interval. With a cap of 0.1 s and a time scale of 0.5, a stall
  // of 2 s adds 2 to realtime, 0.1 to unscaledTime and 0.05 to time.
  t.realtime += realSeconds;
  // Clocks add up in double precision so long runs do not drift from the frame count.
  const double capped = std::min<double>(realSeconds, t.maximumDeltaTime);
  t.unscaledDeltaTime = static_cast<float>(capped);
  t.unscaledTime += capped;
  t.deltaTime = static_cast<float>(capped * t.timeScale);
  t.time += capped * t.timeScale;

  for (size_t i = 0; i < frameStarters_.size(); ++i) frameStarters_[i]->frameStart();

  // Fixed steps: physics follows the scaled clock, so it slows with the time scale.
  t.fixedAccumulator += capped * t.timeScale;
  const double step = t.fixedDeltaTime;
  // The remainder carries over: with a step of 0.02, a frame of 0.05 runs two steps and leaves
  // 0.01, and the next one runs three. The small tolerance keeps rounding from putting off a step
  // that is due.
  while (t.fixedAccumulator + 1e-9 >= step) {
    t.fixedAccumulator -= step;
    t.fixedTime += step;
    t.inFixedStep = true;
    each(fixedUpdates_, [](Behaviour& b) { b.fixedUpdate(); });
    for (size_t i = 0; i < fixedSteppers_.size(); ++i) fixedSteppers_[i]->fixedStep(static_cast<float>(step));
    t.inFixedStep = false;
  }

  // Coming after the fixed steps, this gives a new behaviour its first update() in the same frame
  // but its first fixedUpdate() in a later one.
  runStarts();
  // Behaviours added during a loop run from the next frame; removed ones leave
  // a null slot until the end of the frame.
  each(updates_, [](Behaviour& b) { b.update(); });
  routines_->resume(t.time, t.realtime, t.frameCount);
  each(lateUpdates_, [](Behaviour& b) { b.lateUpdate(); });
  each(guis_, [](Behaviour& b) { b.onGui(GuiPass::Layout); });
  // A second full pass, so every layout call is done before the first paint call.
  each(guis_, [](Behaviour& b) { b.onGui(GuiPass::Paint); });
  for (size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->render();

  Input::endFrame();
  scene_->removeDestroyed();
  persistent_->removeDestroyed();
  compactLists();
  if (pendingLoad_) {
    const int index = *pendingLoad_;
    pendingLoad_.reset();
    applyLoad(index);
  }
}

void Engine::runFor(double seconds, double frameTime) {
  // Rounds to the nearest whole frame, so a quotient of 119.9999 gives 120 frames and not 119.
  // With 1 s at 0.3 s a frame, 3.33 becomes 3 frames, or 0.9 s.
  const long long frames = static_cast<long long>(seconds / frameTime + 0.5);
  for (long long i = 0; i < frames; ++i) frame(frameTime);
}

}  // namespace engine
