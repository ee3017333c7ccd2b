// Names of the driving scene's public operations, for buttons, delayed calls
// and scenarios ("PlayUI.OnPause").
#pragma once

namespace driving {

void registerDrivingOperations();

}  // namespace driving
