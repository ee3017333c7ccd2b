// Fuzz entry: the vehicle models file (parseVehicleModels), as the start-up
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

#include "scenes/vehicle_factory.h"
#include "vehicle/vehicle_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<scenes::VehicleModel> models = scenes::parseVehicleModels(text, "vehicles.json");
    if (models.empty()) std::abort();
    // What the driving scene does with each entry when it builds the model.
    for (const scenes::VehicleModel& model : models) vehicle::validate(vehicle::fromJson(model.entry));
  } catch (const std::runtime_error&) {
    // Refused with a line naming the file and the model, as documented.
  }
  return 0;
}
