/*
 * Stores operations in a two-level map, class name then operation name, that registration fills
 * and lookups by name read.
 */
#include "engine/core/reflection.h"

namespace engine {

std::map<std::string, std::map<std::string, Operation, std::less<>>, std::less<>>& Reflection::table() {
  // Built on first use, so a registration made during static initialisation already finds it.
  static std::map<std::string, std::map<std::string, Operation, std::less<>>, std::less<>> t;
  return t;
}

void Reflection::addOperation(std::string_view cls, std::string_view op, Operation operation) {
  // A repeated class and name pair replaces the earlier operation.
  table()[std::string(cls)][std::string(op)] = std::move(operation);
}

void Reflection::addStatic(std::string_view cls, std::string_view op,
                           std::function<void(const OperationArg&)> fn, ArgKind arg) {
  addOperation(cls, op, {[fn = std::move(fn)](Behaviour*, const OperationArg& a) { fn(a); }, true, arg});
}

const Operation* Reflection::find(std::string_view cls, std::string_view op) {
  const auto& t = table();
  const auto c = t.find(cls);
  if (c == t.end()) return nullptr;
  const auto o = c->second.find(op);
  // Map nodes do not move, so the pointer survives later registrations.
  return o == c->second.end() ? nullptr : &o->second;
}

bool Reflection::hasClass(std::string_view cls) { return table().find(cls) != table().end(); }

std::vector<std::string> Reflection::classes() {
  std::vector<std::string> out;
  for (const auto& [name, ops] : table()) out.push_back(name);
  return out;
}

}  // namespace engine
