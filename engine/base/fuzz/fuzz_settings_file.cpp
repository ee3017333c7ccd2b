// Fuzz entry: the publisher's settings file (PublisherSettings::loadText), as the game
// and its tools read assets/settings.json.
//
// Any text is either applied (a flat object of strings: every key then reads
// back) or ignored with a log line; nothing may throw. A broken promise
// aborts, so it is reported like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/publisher_settings.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::setStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::PublisherSettings::clear();
  if (engine::PublisherSettings::loadText(text, "settings.json")) {
    const nlohmann::json doc = nlohmann::json::parse(text);
    for (const auto& [key, value] : doc.items())
      if (!engine::PublisherSettings::get(key)) std::abort();
  }
  engine::PublisherSettings::clear();
  return 0;
}
