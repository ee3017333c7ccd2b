#include "engine/base/resources.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

struct ResourceTable {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> texts;
};

// A function-local static: registrars in other translation units run during static
// initialisation, in an order nobody controls, and this is built on first use.
ResourceTable& table() {
  static ResourceTable t;
  return t;
}

}  // namespace

void Resources::add(std::string_view name, std::string_view text) {
  ResourceTable& t = table();
  std::lock_guard lock(t.mutex);
  t.texts.insert_or_assign(std::string(name), std::string(text));
}

std::optional<std::string_view> Resources::text(std::string_view name) {
  ResourceTable& t = table();
  std::lock_guard lock(t.mutex);
  const auto it = t.texts.find(name);
  if (it == t.texts.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace engine
