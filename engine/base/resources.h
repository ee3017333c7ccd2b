// Built-in resources: files compiled into the executable and looked up by name.
//
// CMake's `by_embed_resources(target [NAME_PREFIX prefix] FILES ...)` turns each
// file into a byte array inside `target` and registers it before main() under
// `prefix` + its file name (extension included), for example "fallback.xml".
// Content is kept byte for byte, so binary files work as well as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
 public:
  // Registers a copy of `text` under `name`. Adding a name again replaces its text
  // and invalidates the views handed out for it before.
  static void add(std::string_view name, std::string_view text);

  // The text registered under `name`; the view stays valid until that name is added again.
  static std::optional<std::string_view> text(std::string_view name);
};

}  // namespace engine
