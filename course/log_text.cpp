#include "course/log_text.h"

#include <charconv>

#include "engine/core/object.h"

namespace course {

std::string objectText(const engine::SceneObject& object) { return object.name + " (SceneObject)"; }

std::string floatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace course
