// The delayed entrance of a dialog's buttons, shared by the completion and fail
// dialogs. With the stored flag "EnableDelayForbuttonsOnDialogs" at 1 the
// object named "Outer" has its animator switched on, which brings the buttons
// in after a short animation; with any other value nothing is looked up.
#pragma once

namespace engine {
class SceneObject;
}

namespace course {

// Reads the flag afresh; when it is 1, finds the active object named "Outer"
// and enables its animator (if it has one). Returns that object, or null when
// the flag is off or there is no such object.
engine::SceneObject* bringInDialogButtons();

}  // namespace course
