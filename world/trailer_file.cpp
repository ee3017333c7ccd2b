/*
 * Turns the trailers file's JSON text into checked TrailerModel values. Loading reads the file and
 * hands its text to the parser, which reads the entries in order, each through its hitch, limits,
 * wheels and body. A field left out keeps the default already in the struct being filled. The
 * first error throws, so a caller gets the whole list or nothing.
 */
#include "world/trailer_file.h"

#include "engine/base/files.h"
#include "engine/base/json_fields.h"
#include "vehicle/vehicle_settings.h"

namespace world {
namespace {

using engine::JsonField;

// The fallback stands in only for an absent key; a value that is present is always read as a
// vector.
engine::Vec3 vec3Or(const JsonField& f, const char* key, engine::Vec3 fallback) {
  const auto v = f.find(key);
  if (!v) return fallback;
  const auto xyz = v->vec3();
  return {xyz[0], xyz[1], xyz[2]};
}

TrailerBody readBody(const JsonField& f) {
  f.onlyKeys({"style", "size", "centre", "colour"});
  TrailerBody b;
  // Style names match exactly, so "Box" is refused. Failing on the style's own field puts its
  // path, such as trailers[0].body.style, in the error.
  if (const auto style = f.find("style")) {
    const std::string name = style->string();
    if (name == "box")
      b.style = TrailerStyle::Box;
    else if (name == "farm")
      b.style = TrailerStyle::Farm;
    else if (name == "pole")
      b.style = TrailerStyle::Pole;
    else
      style->fail("unknown trailer style " + engine::quoteInput(name) + " (box, farm or pole)");
  }
  b.size = vec3Or(f, "size", b.size);
  b.centre = vec3Or(f, "centre", b.centre);
  // Colour passes through a Vec3 so that the same three-number reader serves it.
  const engine::Vec3 c = vec3Or(f, "colour", {b.colour.r, b.colour.g, b.colour.b});
  b.colour = {c.x, c.y, c.z};
  return b;
}

TrailerModel readTrailer(const JsonField& e) {
  e.onlyKeys({"name", "towedBy", "hitch", "towPoint", "hitchPoint", "mass", "centreOfMass", "yawLimit",
              "pitchLimit", "rollLimit", "warningAngle", "jackknifeAngle", "wheels", "body"});
  TrailerModel m;
  vehicle::TrailerSettings& s = m.settings;
  // The one required field. The range is fixed here and not compared with the number of vehicles
  // actually loaded.
  m.towedBy = e.at("towedBy").integer(0, 63);
  s.name = e.stringOr("name", s.name);
  if (const auto hitch = e.find("hitch")) {
    const std::string kind = hitch->string();
    if (kind == "kingpin")
      s.hitch = vehicle::HitchKind::Kingpin;
    else if (kind == "drawbar")
      s.hitch = vehicle::HitchKind::Drawbar;
    else
      hitch->fail("unknown hitch " + engine::quoteInput(kind) + " (kingpin or drawbar)");
  }
  s.towPoint = vec3Or(e, "towPoint", s.towPoint);
  s.hitchPoint = vec3Or(e, "hitchPoint", s.hitchPoint);
  s.chassis.mass = e.floatOr("mass", s.chassis.mass);
  s.chassis.centreOfMass = vec3Or(e, "centreOfMass", s.chassis.centreOfMass);
  s.yawLimit = e.floatOr("yawLimit", s.yawLimit);
  s.pitchLimit = e.floatOr("pitchLimit", s.pitchLimit);
  s.rollLimit = e.floatOr("rollLimit", s.rollLimit);
  s.warningAngle = e.floatOr("warningAngle", s.warningAngle);
  s.jackknifeAngle = e.floatOr("jackknifeAngle", s.jackknifeAngle);
  if (const auto wheels = e.find("wheels")) {
    // A given list replaces the default wheels instead of adding to them; without "wheels" the
    // defaults stay.
    s.wheels.clear();
    for (const JsonField& w : wheels->elements(16)) {
      vehicle::WheelSettings wheel = vehicle::readWheelSettings(w);
      // Overrides whatever the shared wheel reader took from the file, so a trailer's wheels
      // neither steer nor drive.
      wheel.steered = wheel.driven = false;
      s.wheels.push_back(wheel);
    }
  }
  if (const auto body = e.find("body")) m.body = readBody(*body);
  // Runs after all fields are in, so defaults and given values are judged together. The settings
  // error is reported again through the entry, which adds its place in the file and the trailer's
  // name.
  try {
    vehicle::validate(s);
  } catch (const vehicle::SettingsError& err) {
    e.fail(engine::quoteInput(s.name) + ": " + err.what());
  }
  return m;
}

}  // namespace

std::vector<TrailerModel> loadTrailerModels(const std::string& path) {
  std::string error;
  const std::optional<std::string> text =
      engine::Files::readFile(path, kMaxTrailerFileBytes, "the trailers", &error);
  if (!text) throw engine::JsonError(error);
  return parseTrailerModels(*text, path);
}

std::vector<TrailerModel> parseTrailerModels(std::string_view text, const std::string& path) {
  const nlohmann::json doc = engine::parseJsonDocument(text, path);
  const JsonField root(doc, path);
  root.onlyKeys({"trailers"});
  const std::vector<JsonField> entries = root.at("trailers").elements(kMaxTrailers);
  // The limit passed to elements is an upper one, so an empty list needs its own refusal.
  if (entries.empty()) root.at("trailers").fail("no trailers");
  std::vector<TrailerModel> out;
  for (const JsonField& e : entries) out.push_back(readTrailer(e));
  return out;
}

}  // namespace world
