#include "course/player_car.h"

#include <cstdint>
#include <deque>
#include <string>

#include "course/smooth_follow1.h"
#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "vehicle/vehicle_camera.h"

namespace course {
namespace {

constexpr float kStuntTimeScale = 0.3f;
constexpr double kViewpointSeconds = 0.65;  // game time on each viewpoint
constexpr float kApproachRate = 3;          // share of the remaining distance per second of game time

}  // namespace

// Steps waiting to move the viewpoint to 1, 2 and 0 (as Onesec, Onesec1 and
// Onesec2 do when their wait ends), each kind in the order begun, which is
// also the order of their due times.
struct player_Car::Chain {
  struct Step {
    double due;      // scaled time
    uint64_t order;  // of beginning, across the three kinds
  };
  std::deque<Step> waiting[3];
  uint64_t begun = 0;

  void begin(int kind, double now) { waiting[kind].push_back({now + kViewpointSeconds, begun++}); }
  bool empty() const { return waiting[0].empty() && waiting[1].empty() && waiting[2].empty(); }
  // The kind of the earliest-begun step due at `now`, or -1.
  int nextDue(double now) const {
    int next = -1;
    for (int k = 0; k < 3; ++k) {
      const std::deque<Step>& q = waiting[k];
      if (!q.empty() && now >= q.front().due && (next < 0 || q.front().order < waiting[next].front().order))
        next = k;
    }
    return next;
  }
};

void player_Car::start() {
  checker = false;
  switcher = 0;
}

void player_Car::onTriggerEnter(engine::Collider& other) {
  const engine::SceneObject& volume = other.object();
  if (volume.compareTag("start_stunt")) {
    setCameraControl(false);
    checker = true;
    engine::Time::setTimeScale(kStuntTimeScale);
  }
  if (volume.compareTag("End_stunt")) {
    setCameraControl(true);
    checker = false;
    switcher = (switcher + 1) % 3;
    engine::Time::setTimeScale(1);
  }
}

void player_Car::setCameraControl(bool packageDrives) {
  if (!Player_Car_Camera) return;
  if (auto* driving = Player_Car_Camera->getComponent<vehicle::VehicleCamera>())
    driving->setEnabled(packageDrives);
  if (auto* follow = Player_Car_Camera->getComponent<SmoothFollow1>()) follow->setEnabled(!packageDrives);
}

engine::SceneObject* player_Car::viewpoint() const {
  switch (switcher) {
    case 0:
      return stunt_point_One;
    case 1:
      return Stunt_Point_Two;
    case 2:
      return Stunt_Point_Three;
    default:
      return nullptr;
  }
}

void player_Car::update() {
  if (!checker || !Player_Car_Camera) return;
  engine::SceneObject* point = viewpoint();
  if (!point) return;
  engine::Transform& camera = Player_Car_Camera->transform;
  const float factor = engine::clamp01(engine::Time::deltaTime() * kApproachRate);
  camera.setPosition(engine::lerp(camera.position(), point->transform.position(), factor));
  camera.lookAt(transform().position(), engine::Vec3::up());
  // A chain step begun on every frame spent on viewpoint 0; the first to fall
  // due moves the viewpoint on and the later ones land in the phase it already reached.
  if (switcher == 0) beginChain();
}

void player_Car::beginChain() {
  const double now = engine::Time::time();
  if (std::shared_ptr<Chain> chain = chain_.lock()) {
    chain->begin(0, now);
    return;
  }
  auto chain = std::make_shared<Chain>();
  chain->begin(0, now);
  chain_ = chain;
  startRoutine(runChain(std::move(chain)));
}

engine::Routine player_Car::runChain(std::shared_ptr<Chain> chain) {
  // Each frame, after the behaviours' updates as routines are: the steps due
  // run in the order they began. A step begun here falls due a viewpoint's
  // time later, never in the same frame.
  while (!chain->empty()) {
    co_await engine::nextFrame();
    const double now = engine::Time::time();
    for (int kind = chain->nextDue(now); kind >= 0; kind = chain->nextDue(now)) {
      chain->waiting[kind].pop_front();
      switcher = kind == 2 ? 0 : kind + 1;
      if (kind < 2) chain->begin(kind + 1, now);
    }
  }
}

engine::Routine player_Car::Onesec() {
  co_await engine::seconds(kViewpointSeconds);
  switcher = 1;
  startRoutine(Onesec1());
}

engine::Routine player_Car::Onesec1() {
  co_await engine::seconds(kViewpointSeconds);
  switcher = 2;
  startRoutine(Onesec2());
}

engine::Routine player_Car::Onesec2() {
  co_await engine::seconds(kViewpointSeconds);
  switcher = 0;
}

void player_Car::changeCameraPosition() { engine::Log::write("value" + std::to_string(switcher)); }

}  // namespace course
