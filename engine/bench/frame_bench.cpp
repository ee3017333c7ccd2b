// The frame loop's cost per behaviour and per routine, against plain loops.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace {

constexpr int kBehaviours = 1000;
constexpr int kRoutines = 10000;

class Trivial : public engine::Behaviour {
  BY_BEHAVIOUR(Trivial)
 public:
  int counter = 0;
  [[gnu::noinline]] void update() override { ++counter; }
};

void BM_FrameOf1000Behaviours(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < kBehaviours; ++i) e.scene().create("B").addComponent<Trivial>();
  e.frame(1.0 / 60);
  for (auto _ : state) e.frame(1.0 / 60);
}
BENCHMARK(BM_FrameOf1000Behaviours);

// The bare loop: the same number of virtual calls on heap objects. `noinline`
// keeps them real calls; otherwise the compiler may guess the target and
// inline the body, and the loop would no longer call anything.
struct Callable {
  virtual ~Callable() = default;
  virtual void update() = 0;
};
struct Counting : Callable {
  int counter = 0;
  [[gnu::noinline]] void update() override { ++counter; }
};

void BM_FrameOf1000Behaviours_Baseline(benchmark::State& state) {
  std::vector<std::unique_ptr<Callable>> objects;
  for (int i = 0; i < kBehaviours; ++i) objects.push_back(std::make_unique<Counting>());
  for (auto _ : state) {
    for (auto& o : objects) o->update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameOf1000Behaviours_Baseline);

class Waiting : public engine::Behaviour {
  BY_BEHAVIOUR(Waiting)
 public:
  long long resumes = 0;
  engine::Routine loop() {
    for (;;) {
      co_await engine::nextFrame();
      ++resumes;
    }
  }
};

void BM_Resume10000Routines(benchmark::State& state) {
  engine::Engine e;
  auto& w = e.scene().create("W").addComponent<Waiting>();
  e.frame(1.0 / 60);
  for (int i = 0; i < kRoutines; ++i) w.startRoutine(w.loop());
  for (auto _ : state) e.frame(1.0 / 60);
  benchmark::DoNotOptimize(w.resumes);
}
BENCHMARK(BM_Resume10000Routines);

void BM_Resume10000Routines_Baseline(benchmark::State& state) {
  long long calls = 0;
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < kRoutines; ++i) callbacks.emplace_back([&calls] { ++calls; });
  for (auto _ : state) {
    for (auto& c : callbacks) c();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_Resume10000Routines_Baseline);

}  // namespace
