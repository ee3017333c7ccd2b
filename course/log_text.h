// How course behaviours spell objects and numbers in their log lines.
#pragma once

#include <string>

namespace engine {
class SceneObject;
}

namespace course {

// "Name (SceneObject)": the object's name and what kind of thing it is.
std::string objectText(const engine::SceneObject& object);

// Shortest decimal text that reads back as the same 32-bit float: "60", "60.25", "1e-05".
std::string floatText(float value);

}  // namespace course
