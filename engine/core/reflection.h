// Named operations of behaviour classes and static classes. Delayed calls
// (`invoke`) and scenario steps ("PlayUI.OnPause") find operations here.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Behaviour;

using OperationArg = std::variant<std::monostate, int, std::string>;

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
                 {[fn](Behaviour* b, const OperationArg& a) {
                    (static_cast<T*>(b)->*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                  },
                  false, ArgKind::Int});
  }
  template <class T>
  static void add(std::string_view op, void (T::*fn)(std::string)) {
    addOperation(
        T::kClassName, op,
        {[fn](Behaviour* b, const OperationArg& a) {
           (static_cast<T*>(b)->*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : "");
         },
         false, ArgKind::Text});
  }
  // Operations of classes used only through their statics.
  static void addStatic(std::string_view cls, std::string_view op,
                        std::function<void(const OperationArg&)> fn, ArgKind arg = ArgKind::Any);

  static void addOperation(std::string_view cls, std::string_view op, Operation operation);
  static const Operation* find(std::string_view cls, std::string_view op);
  static bool hasClass(std::string_view cls);
  static std::vector<std::string> classes();

 private:
  static std::map<std::string, std::map<std::string, Operation, std::less<>>, std::less<>>& table();
};

}  // namespace engine
