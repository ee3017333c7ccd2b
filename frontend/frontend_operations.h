// Names of the front end's public operations, for buttons, delayed calls and
// scenarios ("GUIs.LevelSelection" with the level number, "GUIs.Onload",
// "NativeAdScene.delay17seconds"). Timed sequences start when called by name.
#pragma once

namespace frontend {

void registerFrontendOperations();

}  // namespace frontend
