// Keeps the running routines and delayed calls and resumes them once a frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
 public:
  // Runs the routine to its first wait; returns its id, or 0 if it ended at once.
  unsigned long long start(Behaviour* owner, Routine routine);
  void stop(unsigned long long id);
  void stopAll(Behaviour* owner);

  void addInvoke(Behaviour* owner, std::string name, double deadline, std::function<void()> call);
  void cancelInvokes(Behaviour* owner, std::string_view name);  // empty name: all of them
  bool isInvoking(const Behaviour* owner, std::string_view name) const;
  void forgetOwner(Behaviour* owner);  // the owner is being destroyed

  // Resumes every routine whose wait is over and fires due delayed calls.
  void resume(double scaledNow, double realNow, long long frame);
  size_t size() const;  // routines still running or waiting

 private:
  struct Entry {
    unsigned long long id = 0;
    Behaviour* owner = nullptr;
    Routine::Handle top;                   // the routine running now: the innermost child
    std::vector<Routine::Handle> parents;  // routines awaiting `top`, outermost first
    bool dead = false;
    bool running = false;
  };
  struct Invoke {
    Behaviour* owner;
    std::string name;
    double deadline;
    std::function<void()> call;
    bool dead = false;
  };
  // Drives the entry until it waits or ends; returns false once it has ended.
  bool drive(Entry& e);
  void destroyEntry(Entry& e);
  void sweep();  // removes ended entries, keeping the order of the rest
  static bool ready(const WaitState& w, double scaledNow, double realNow, long long frame);
  // The scaled time from which a waiting entry may be ready: its deadline when
  // it waits out scaled time, minus infinity for any other wait.
  static double dueOf(const Entry& e);

  std::vector<std::unique_ptr<Entry>> routines_;
  // Parallel to routines_, in one block: a frame walks these instead of every
  // entry's wait, and looks closer only where the time has come.
  std::vector<double> due_;
  size_t endedSinceSweep_ = 0;  // entries ended since the last sweep (at least)
  bool invokesEnded_ = false;
  std::vector<std::unique_ptr<Invoke>> invokes_;
  unsigned long long nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
