#include "course/log_text.h"

#include <algorithm>
#include <charconv>

#include "engine/core/object.h"

namespace course {
namespace {

char* writeFloat(char* first, char* last, float value) { return std::to_chars(first, last, value).ptr; }

}  // namespace

std::string objectText(const engine::SceneObject& object) { return object.name + " (SceneObject)"; }

std::string floatText(float value) {
  char buffer[32];
  return std::string(buffer, writeFloat(buffer, buffer + sizeof buffer, value));
}

FloatLine::FloatLine(std::string_view prefix, float value) {
  // A prefix too long for the room is cut rather than overrun; none used comes near it.
  const size_t kept = std::min(prefix.size(), kPrefixRoom);
  std::copy_n(prefix.data(), kept, chars_);
  size_ = static_cast<size_t>(writeFloat(chars_ + kept, chars_ + sizeof chars_, value) - chars_);
}

}  // namespace course
