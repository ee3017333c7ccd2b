/*
 * Turns course JSON into a CourseData, throwing on bad input instead of returning a half-filled
 * course. loadCourse fetches the text and passes it to parseCourse, which wraps the document in a
 * JsonField and fills the result through the small helpers in the unnamed namespace. The goal has
 * to be read before the road, because the road's unmarked stretch is measured from it. The path
 * functions only build names and touch no file.
 */
#include "world/course_file.h"

#include <cmath>
#include <cstdio>

#include "engine/base/files.h"
#include "engine/base/json_fields.h"

namespace world {
namespace {

using engine::JsonField;
using engine::Vec3;

// With the default bay length of 14 m, 7 m of this is the half-length and 2 m the margin.
constexpr float kBayClearance = 9;  // beyond the goal's centre, the bay's half-length and a margin (m)

Vec3 vec3(const JsonField& f) {
  const auto v = f.vec3();
  return {v[0], v[1], v[2]};
}

Pose pose(const JsonField& f) { return {vec3(f.at("position")), f.at("yaw").floatNumber()}; }

Volume volume(const JsonField& f) {
  return {vec3(f.at("position")), vec3(f.at("size")), f.at("yaw").floatNumber()};
}

// Lists go through here so that kMaxCourseItems applies to them. It looks the key up with at(), so
// callers ask has() first for a list that may be absent.
std::vector<JsonField> list(const JsonField& f, const char* key) {
  return f.at(key).elements(kMaxCourseItems);
}

RoadPath road(const JsonField& r, const Pose& goal) {
  RoadPath road;
  road.width = r.at("width").floatNumber();
  for (const JsonField& point : list(r, "points")) road.points.push_back(vec3(point));
  for (const JsonField& leg : list(r, "legs")) {
    // Held as a field, not just its string, so that the failure below can be raised on the leg's
    // own "kind".
    const JsonField kindField = leg.at("kind");
    const std::string kind = kindField.string();
    if (kind != "road" && kind != "ramp" && kind != "bridge")
      kindField.fail("unknown road kind " + engine::quoteInput(kind));
    // The check above has left three possible names, so the last branch can only be "road".
    road.legs.push_back({kind == "ramp"     ? RoadKind::Ramp
                         : kind == "bridge" ? RoadKind::Bridge
                                            : RoadKind::Road,
                         leg.at("thickness").floatNumber()});
  }
  // Has to come before back() below, which is undefined on an empty vector; validate() runs too
  // late to guard it.
  if (road.points.empty()) r.at("points").fail("no points");
  // The bay is painted without the centre line through it.
  const Vec3 end = road.points.back();
  // Measured in the ground plane, ignoring height. A goal 20 m short of the road's last point
  // leaves the final 20 + 9 = 29 m unmarked.
  road.unmarkedEnd = std::hypot(goal.position.x - end.x, goal.position.z - end.z) + kBayClearance;
  // validate() knows nothing of the JSON, so its message is raised again on the road field.
  try {
    validate(road);
  } catch (const std::exception& e) {
    r.fail(e.what());
  }
  return road;
}

}  // namespace

std::string coursePath(const std::string& assetDir, int level) {
  // The two digits are a minimum: level 3 gives level_03.json and level 100 gives level_100.json.
  // 32 bytes hold the name for any 32-bit int.
  char name[32];
  std::snprintf(name, sizeof name, "level_%02d.json", level);
  return assetDir + "/courses/" + name;
}

std::string schoolPath(const std::string& assetDir, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "school_%02d.json", level);
  return assetDir + "/school/" + name;
}

CourseData loadCourse(const std::string& path) {
  std::string error;
  const std::optional<std::string> text =
      engine::Files::readFile(path, kMaxCourseFileBytes, "the course", &error);
  // An unreadable file ends in the same exception type as a bad field, so callers need only one
  // handler.
  if (!text) throw engine::JsonError(error);
  return parseCourse(*text, path);
}

CourseData parseCourse(std::string_view text, const std::string& path) {
  const nlohmann::json doc = engine::parseJsonDocument(text, path);
  const JsonField root(doc, path);
  root.expectObject();
  CourseData c;
  c.level = root.at("level").integer();
  c.length = root.floatOr("length", 0.0f);
  c.start = pose(root.at("start"));
  c.goal = pose(root.at("goal"));
  if (const auto boundary = root.find("boundary")) c.boundary = boundary->floatNumber();
  if (const auto r = root.find("road")) c.road = road(*r, c.goal);
  for (const JsonField& p : list(root, "pieces")) {
    const Vec3 rgb = vec3(p.at("colour"));
    c.pieces.push_back({p.at("kind").string(), vec3(p.at("position")), vec3(p.at("size")),
                        vec3(p.at("euler")), engine::Color{rgb.x, rgb.y, rgb.z}});
  }
  for (const JsonField& st : list(root, "stunts")) {
    Stunt stunt{volume(st.at("start")), volume(st.at("end")), {}};
    for (const JsonField& v : list(st, "viewpoints")) stunt.viewpoints.push_back(vec3(v));
    // The list helper only sets an upper limit, so the exact count is checked here.
    if (stunt.viewpoints.size() != 3) st.at("viewpoints").fail("a stunt has three viewpoints");
    c.stunts.push_back(std::move(stunt));
  }
  for (const JsonField& n : list(root, "nitros")) c.nitros.push_back({pose(n), n.at("max").integer()});
  for (const JsonField& v : list(root, "spikes")) c.spikes.push_back(volume(v));
  for (const JsonField& v : list(root, "fail_volumes")) c.failVolumes.push_back(volume(v));
  for (const JsonField& w : list(root, "waypoints")) c.waypoints.push_back(vec3(w));
  if (c.waypoints.empty()) root.at("waypoints").fail("no waypoints");
  if (root.has("edge_openings")) {
    for (const JsonField& o : list(root, "edge_openings")) {
      const EdgeOpening opening{o.at("from").floatNumber(), o.at("to").floatNumber(),
                                o.at("side").integer(-1, 1)};
      // Negating the comparison also refuses NaN, for which `from > to` would be false. Equal ends
      // pass as an empty stretch.
      if (!(opening.from <= opening.to)) o.at("to").fail("an edge opening ends before it starts");
      c.edgeOpenings.push_back(opening);
    }
  }
  if (const auto b = root.find("bay")) {
    BaySize bay{b->at("width").floatNumber(), b->at("length").floatNumber(), std::nullopt};
    if (!(bay.width > 0)) b->at("width").fail("a bay is wider than 0");
    if (!(bay.length > 0)) b->at("length").fail("a bay is longer than 0");
    if (const auto stop = b->find("stop_line")) {
      bay.stopLine = stop->floatNumber();
      // Both ends of the bay count as inside: a 14 m bay takes -7 to 7. The length has already
      // been checked as positive.
      if (!(std::fabs(*bay.stopLine) <= bay.length / 2)) stop->fail("the stop line lies outside the bay");
    }
    c.bay = bay;
  }
  if (root.has("cones"))
    for (const JsonField& p : list(root, "cones")) c.cones.push_back(vec3(p));
  if (root.has("reverse_waypoints"))
    for (const JsonField& w : list(root, "reverse_waypoints")) c.reverseWaypoints.push_back(vec3(w));
  if (const auto l = root.find("lesson")) c.lesson = Lesson{l->at("title").string(), l->at("text").string()};
  return c;
}

}  // namespace world
