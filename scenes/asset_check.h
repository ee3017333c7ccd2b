// The content a run may load, read once at start so that a broken install is
// refused with one line before any scene is built, instead of failing when a
// scene that needs it loads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace scenes {

// Every course and the vehicle models under `assetFolder`. Nothing when all
// of them read and check; otherwise one line naming the file and the fault.
std::optional<std::string> checkAssets(const std::filesystem::path& assetFolder);

}  // namespace scenes
