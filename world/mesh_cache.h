// Meshes made once per process and shared by every scene load after the
// first: each is built on first request under its key and kept.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace world {

template <typename T>
std::shared_ptr<const T> sharedOnce(const std::string& key, const std::function<T()>& make) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const T>> made;
  std::lock_guard lock(guard);
  auto& slot = made[key];
  if (!slot) slot = std::make_shared<const T>(make());
  return slot;
}

// A short fingerprint of some text (FNV-1a), for keys that must change when the data does.
inline std::string fingerprint(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return std::to_string(h);
}

}  // namespace world
