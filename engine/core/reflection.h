// Named operations of behaviour classes and static classes. Delayed calls
// (`invoke`) and scenario steps ("PlayUI.OnPause") find operations here.
// `Reflection::add` registers a member function, `addSequence` a timed
// sequence (a routine started on the behaviour when called by name), and
// `argInt` / `argText` read an operation's argument with 0 / "" when absent
// or of the other kind.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

namespace engine {

using OperationArg = std::variant<std::monostate, int, std::string>;

inline int argInt(const OperationArg& a) { return std::holds_alternative<int>(a) ? std::get<int>(a) : 0; }
inline std::string argText(const OperationArg& a) {
  return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
}

// The argument an operation expects. It informs callers: the member wrappers below do not check it
// and use a default on a mismatch.
enum class ArgKind { None, Int, Text, Any };

struct Operation {
  std::function<void(Behaviour*, const OperationArg&)> call;  // Behaviour* is null for static ones
  bool isStatic = false;
  ArgKind arg = ArgKind::None;
};

class Reflection {
 public:
  // Instance operations, e.g. `Reflection::add<PlayUI>("OnPause", &PlayUI::OnPause)`.
  template <class T>
  static void add(std::string_view op, void (T::*fn)()) {
    addOperation(
        T::kClassName, op,
        {[fn](Behaviour* b, const OperationArg&) { (static_cast<T*>(b)->*fn)(); }, false, ArgKind::None});
  }
  template <class T>
  static void add(std::string_view op, void (T::*fn)(int)) {
    addOperation(T::kClassName, op,
                 {[fn](Behaviour* b, const OperationArg& a) { (static_cast<T*>(b)->*fn)(argInt(a)); }, false,
                  ArgKind::Int});
  }
  template <class T>
  static void add(std::string_view op, void (T::*fn)(std::string)) {
    addOperation(T::kClassName, op,
                 {[fn](Behaviour* b, const OperationArg& a) { (static_cast<T*>(b)->*fn)(argText(a)); }, false,
                  ArgKind::Text});
  }
  // A timed sequence of `T` (declared on `Base`), started on the behaviour
  // when called by name: `Reflection::addSequence<PlayUI>("NextCar", &PlayUI::NextCar)`.
  template <class T, class Base = T>
  static void addSequence(std::string_view name, Routine (Base::*sequence)()) {
    addOperation(T::kClassName, name,
                 {[sequence](Behaviour* b, const OperationArg&) {
                    auto* owner = static_cast<T*>(b);
                    owner->startRoutine((owner->*sequence)());
                  },
                  false, ArgKind::None});
  }
  // Operations of classes used only through their statics.
  static void addStatic(std::string_view cls, std::string_view op,
                        std::function<void(const OperationArg&)> fn, ArgKind arg = ArgKind::Any);

  static void addOperation(std::string_view cls, std::string_view op, Operation operation);
  // Returns null when the class or the operation is unknown. The pointer survives later
  // registrations, since map nodes do not move, but registering the same pair again changes what
  // it points to.
  static const Operation* find(std::string_view cls, std::string_view op);
  static bool hasClass(std::string_view cls);
  static std::vector<std::string> classes();

 private:
  // std::less<> lets find take a string_view without building a std::string first.
  static std::map<std::string, std::map<std::string, Operation, std::less<>>, std::less<>>& table();
};

}  // namespace engine
