/*
 * Turns the vehicle models' JSON into plain structs: the text is loaded under a size cap, parsed,
 * and its entries read in file order into driving settings and a body. Body fields that are
 * missing keep the struct's defaults. A failure leaves by exception, so callers get the whole list
 * or nothing.
 */
#include "world/vehicle_file.h"

#include "engine/base/files.h"
#include "engine/base/json_fields.h"

namespace world {
namespace {

using engine::JsonField;

engine::Vec3 vec3Or(const JsonField& body, const char* key, engine::Vec3 fallback) {
  // Only a missing key takes the fallback; a present one has to get through vec3().
  const auto f = body.find(key);
  if (!f) return fallback;
  const auto v = f->vec3();
  return {v[0], v[1], v[2]};
}

engine::Color colourOr(const JsonField& body, const char* key, engine::Color fallback) {
  const engine::Vec3 v = vec3Or(body, key, {fallback.r, fallback.g, fallback.b});
  return {v.x, v.y, v.z};
}

VehicleBody readBody(const JsonField& body) {
  VehicleBody b;
  body.expectObject();
  if (const auto style = body.find("style")) b.style = bodyStyle(style->string()).value_or(BodyStyle::Box);
  b.size = vec3Or(body, "size", b.size);
  b.colour = colourOr(body, "colour", b.colour);
  b.cabColour = colourOr(body, "cabColour", b.cabColour);
  return b;
}

VehicleModel readModel(const JsonField& entry) {
  VehicleModel m;
  entry.expectObject();
  // Read ahead of the settings so that an error in them can quote it.
  m.name = entry.stringOr("name", m.name);
  try {
    m.settings = vehicle::readSettings(entry);
  } catch (const vehicle::SettingsError& e) {
    entry.fail(engine::quoteInput(m.name) + ": " + e.what());
  }
  if (const auto body = entry.find("body")) m.body = readBody(*body);
  // nlohmann::json sorts object keys by default, so entries differing only in key order or spacing
  // give equal text, while spelling out a default value makes it differ.
  m.source = entry.json().dump();
  return m;
}

}  // namespace

std::vector<VehicleModel> loadVehicleModels(const std::string& path) {
  std::string error;
  const std::optional<std::string> text =
      engine::Files::readFile(path, kMaxVehicleFileBytes, "the vehicle models", &error);
  if (!text) throw engine::JsonError(error);
  return parseVehicleModels(*text, path);
}

std::vector<VehicleModel> parseVehicleModels(std::string_view text, const std::string& path) {
  const nlohmann::json doc = engine::parseJsonDocument(text, path);
  const JsonField root(doc, path);
  const std::vector<JsonField> entries = root.at("vehicles").elements(kMaxVehicleModels);
  if (entries.empty()) root.at("vehicles").fail("no vehicle models");
  std::vector<VehicleModel> models;
  for (const JsonField& entry : entries) models.push_back(readModel(entry));
  return models;
}

}  // namespace world
