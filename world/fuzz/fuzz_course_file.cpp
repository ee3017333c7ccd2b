// Fuzz entry: a course file (world::parseCourse), as the start-up check and
// the driving scene read it.
//
// Any text must give either a course whose numbers are all finite, with
// waypoints and three viewpoints per stunt, or std::runtime_error; nothing
// else may escape. A broken promise aborts, so it is reported like a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "world/course_file.h"

namespace {

bool finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool sound(const world::CourseData& c) {
  if (c.waypoints.empty() || !std::isfinite(c.length) || !finite(c.start.position) ||
      !finite(c.goal.position))
    return false;
  for (const auto& w : c.waypoints)
    if (!finite(w)) return false;
  for (const auto& p : c.pieces)
    if (!finite(p.position) || !finite(p.size) || !finite(p.euler)) return false;
  for (const auto& s : c.stunts)
    if (s.viewpoints.size() != 3 || !finite(s.start.size) || !finite(s.end.size)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    if (!sound(world::parseCourse(text, "level_00.json"))) std::abort();
  } catch (const std::runtime_error&) {
    // Refused with a line naming the file, as documented.
  }
  return 0;
}
