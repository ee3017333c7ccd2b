// Fuzz entry: the vehicle models file (world::parseVehicleModels), as the start-up
// check and the driving scene read it.
//
// Any text must give either at least one model whose settings pass the
// physics checks, or std::runtime_error; nothing else may escape. A broken
// promise aborts, so it is reported like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "world/vehicle_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<world::VehicleModel> models = world::parseVehicleModels(text, "vehicles.json");
    if (models.empty()) std::abort();
    // The driving scene builds each model from these settings as they are.
    for (const world::VehicleModel& model : models) vehicle::validate(model.settings);
  } catch (const std::runtime_error&) {
    // Refused with a line naming the file and the model, as documented.
  }
  return 0;
}
