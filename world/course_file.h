// The course file format: assets/courses/level_NN.json (written by
// tools/make_courses.py) read into plain data, with every field checked.
//
// A course file holds:
//   "level"          its level number
//   "length"         road length from the start to the goal (m)
//   "start"          {"position": [x, y, z], "yaw": deg}: where a vehicle stands at the start
//   "goal"           {"position": [x, y, z], "yaw": deg}: the parking goal the road leads to
//   "boundary"       height of the boundary volume's top under the course (m; optional)
//   "road"           {"width", "points": [[x, y, z] ...], "legs": [{"kind", "thickness"} ...]} (optional):
//                    the road's centre line on its driven face; when present it is paved and collided
//                    with as one continuous deck, and the road, ramp and bridge boxes are not built
//   "pieces"         [{"kind": "road"|"ramp"|"bridge"|"wall", "position", "size", "euler", "colour"}]:
//                    static boxes (full extents, Euler angles in degrees); a road's top face is driven on
//   "stunts"         [{"start": volume, "end": volume, "viewpoints": [[x, y, z] x 3]}]
//   "nitros"         [{"position", "yaw", "max"}]: pickups pushing along their heading, widening the
//                    view to max
//   "spikes"         [volume]: spike hazards beside the racing line
//   "fail_volumes"   [volume]: where leaving the road ends the attempt
//   "waypoints"      [[x, y, z] ...]: the autopilot's path; the last one lies inside the goal
//   "edge_openings"  [{"from", "to", "side"}] (optional): stretches of the deck's edge left without a
//                    barrier on purpose, from and to in metres along the road's centre line, side -1
//                    left, 1 right, 0 both
// where a volume is {"position", "size", "yaw"}.
//
// A school level (assets/school/school_NN.json, written by tools/make_school.py)
// is a course file with a few more fields, all optional:
//   "bay"                {"width", "length", "stop_line"}: the bay's size (m) and, when given, a line
//                        across it at that distance from its centre along the goal's heading (m,
//                        negative behind) that no part of the vehicle may cross
//   "cones"              [[x, y, z] ...]: loose traffic cones standing on the ground at these points
//   "reverse_waypoints"  [[x, y, z] ...]: the autopilot backs along these once "waypoints" is done
//   "lesson"             {"title", "text"}: the card shown before each drive
// Pillars and parked vehicles are "wall" pieces: solid, and a touch counts as a barrier hit.
//
// Errors are one line naming the file and the field (engine::JsonError); the
// file is at most kMaxCourseFileBytes, nested at most engine::kMaxJsonDepth
// deep, and each list holds at most kMaxCourseItems entries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "world/road_path.h"

namespace world {

// The largest course file read (bytes).
inline constexpr std::size_t kMaxCourseFileBytes = 4u << 20;
// The most pieces, volumes, pickups, points in one list of a course. The
// shipped courses hold a few dozen; thousands of boxes piled on each other
// make the physics broadphase slow down with the square of their number.
inline constexpr std::size_t kMaxCourseItems = 1024;

struct Pose {
  engine::Vec3 position{};  // (m, world)
  float yaw = 0;            // heading about the vertical axis (deg)
};

struct Volume {
  engine::Vec3 position{};     // centre (m, world)
  engine::Vec3 size{1, 1, 1};  // full extents (m)
  float yaw = 0;               // (deg)
};

struct CoursePiece {
  std::string kind;            // road, ramp, bridge or wall
  engine::Vec3 position{};     // centre (m, world)
  engine::Vec3 size{1, 1, 1};  // full extents (m)
  engine::Vec3 euler{};        // (deg)
  engine::Color colour{0.3f, 0.3f, 0.3f};
};

struct Stunt {
  Volume start;                          // tagged "start_stunt"
  Volume end;                            // tagged "End_stunt"
  std::vector<engine::Vec3> viewpoints;  // three camera points (m, world)
};

// A nitro pickup's trigger around its position (full extents, m).
inline constexpr engine::Vec3 kNitroPadSize{10, 3, 2};

struct Nitro {
  Pose pose;     // the push goes along the heading
  int max = 75;  // field of view at which the widening ends (deg)
};

// A stretch of the deck's edge that is meant to have no barrier.
struct EdgeOpening {
  float from = 0, to = 0;  // along the road's centre line from its first point (m)
  int side = 0;            // -1 the left edge, 1 the right, 0 both
};

// The parking school's levels, school_01.json up to this.
inline constexpr int kSchoolLevelCount = 3;

struct BaySize {
  float width = 10;               // across the goal's heading (m)
  float length = 14;              // along it (m)
  std::optional<float> stopLine;  // from the bay's centre along its heading (m), negative behind
};

struct Lesson {
  std::string title;
  std::string text;
};

struct CourseData {
  int level = 0;
  float length = 0;  // (m)
  Pose start;
  Pose goal;
  std::optional<float> boundary;        // (m)
  std::optional<world::RoadPath> road;  // the continuous deck; without it the road pieces are the road
  std::vector<CoursePiece> pieces;
  std::vector<Stunt> stunts;
  std::vector<Nitro> nitros;
  std::vector<Volume> spikes;
  std::vector<Volume> failVolumes;
  std::vector<engine::Vec3> waypoints;
  std::vector<EdgeOpening> edgeOpenings;
  // The school's fields (see above).
  std::optional<BaySize> bay;
  std::vector<engine::Vec3> cones;
  std::vector<engine::Vec3> reverseWaypoints;
  std::optional<Lesson> lesson;
};

// Reads a course file; throws engine::JsonError naming the file (and the field) on a bad one.
CourseData loadCourse(const std::string& path);
// The same for a course file's text; `path` only names it in the error.
CourseData parseCourse(std::string_view text, const std::string& path);
// assets/courses/level_NN.json under the asset folder.
std::string coursePath(const std::string& assetDir, int level);
// assets/school/school_NN.json under the asset folder.
std::string schoolPath(const std::string& assetDir, int level);

}  // namespace world
