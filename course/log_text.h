// How course behaviours spell objects and numbers in their log lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace course {

// "Name (SceneObject)": the object's name and what kind of thing it is.
std::string objectText(const engine::SceneObject& object);

// Shortest decimal text that reads back as the same 32-bit float: "60", "60.25", "1e-05".
std::string floatText(float value);

// `prefix` followed by floatText(value), built in place for a line written
// every frame, so no string is allocated only to be dropped after the write.
class FloatLine {
 public:
  FloatLine(std::string_view prefix, float value);
  std::string_view text() const { return {chars_, size_}; }

 private:
  static constexpr size_t kPrefixRoom = 32;
  static constexpr size_t kFloatRoom = 16;  // the longest float spelling, "-1.00062405e-36", is 15
  char chars_[kPrefixRoom + kFloatRoom];
  size_t size_;
};

}  // namespace course
