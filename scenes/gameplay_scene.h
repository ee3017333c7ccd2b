// The driving scene "GamePlay": the controller PlayUI with every panel,
// camera, course and vehicle model it holds, the parking goal, the course
// boundary, the dialogs and their buttons.
//
// The scene opens in the showroom (showroom panel, showroom camera and garage
// on; driving controls and driving camera off), with every course and every
// vehicle model switched off: PlayUI switches on the stored model and the
// stored level's course on its first frame. The builder reads the stored
// level ("level_number") itself and stands every model, and the garage round
// it, at that course's start, so whichever model is shown is the one driven
// from there. Each model's autopilot holds that course's waypoints and stays
// off until a scenario or the player engages it.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr const char* kGamePlayScene = "GamePlay";
inline constexpr float kDefaultBoundaryY =
    -260;  // top of the boundary volume below every course but 12 and 14 (m)

void buildGamePlayScene(engine::Scene& scene);

}  // namespace scenes
