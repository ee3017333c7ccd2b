/*
 * Loads every course, school course and vehicle model and throws the results away, turning the
 * first exception into the returned text.
 */
#include "scenes/asset_check.h"

#include <stdexcept>
#include <system_error>

#include "driving/play_ui.h"
#include "world/course_file.h"
#include "world/vehicle_file.h"

namespace scenes {

std::optional<std::string> checkAssets(const std::filesystem::path& assetFolder) {
  // With an error code, a path that cannot be examined gives false instead of throwing outside the
  // try block.
  std::error_code ec;
  if (!std::filesystem::is_directory(assetFolder, ec))
    return "the asset folder " + assetFolder.string() + " does not exist or is not a folder";
  try {
    for (int level = 0; level < driving::PlayUI::kLevelCount; ++level)
      world::loadCourse(world::coursePath(assetFolder.string(), level));
    for (int level = 1; level <= world::kSchoolLevelCount; ++level)
      world::loadCourse(world::schoolPath(assetFolder.string(), level));
    world::loadVehicleModels((assetFolder / "vehicles.json").string());
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace scenes
