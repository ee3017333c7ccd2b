// The driving scene's widgets: the balance, the showroom's paging, buying and
// model card, the driving controls with the HUD (guidance, map, timer,
// stars) and the first drive's help, the control-help panel, the pause,
// settings, fail, points and complete dialogs, the parking bar and the
// loading overlay. Buttons call the scene's PlayUI; the objects a controller
// needs are handed back.
#pragma once

#include <array>

namespace engine {
class Image;
class Scene;
class SceneObject;
class Slider;
class Text;
}  // namespace engine

namespace driving {
class DriveGauges;
class DrivingHelp;
class GuidanceHud;
class Minimap;
class SettingsPanel;
class ShowroomCard;
class StarRow;
}  // namespace driving

namespace scenes {

struct GamePlayUi {
  engine::SceneObject* canvas = nullptr;
  engine::SceneObject* rcPanel = nullptr;
  engine::SceneObject* pausePanel = nullptr;
  engine::SceneObject* selectionPanel = nullptr;
  engine::SceneObject* buyButton = nullptr;
  engine::SceneObject* selectButton = nullptr;
  engine::SceneObject* purchasedText = nullptr;
  engine::SceneObject* lowCashText = nullptr;
  engine::SceneObject* saveFailedText = nullptr;
  engine::SceneObject* lockImage = nullptr;
  engine::SceneObject* carPanel = nullptr;
  engine::SceneObject* carPanelButton = nullptr;
  engine::SceneObject* loading = nullptr;
  engine::SceneObject* failPanel = nullptr;
  engine::SceneObject* failText = nullptr;
  engine::SceneObject* pointsPanel = nullptr;
  engine::SceneObject* completePanel = nullptr;
  engine::SceneObject* parkingBar = nullptr;
  engine::Slider* parkingSlider = nullptr;
  engine::Slider* timeBar = nullptr;
  engine::Slider* stuntsBar = nullptr;
  engine::Slider* bonusBar = nullptr;
  engine::Text* timeText = nullptr;
  engine::Text* stuntsText = nullptr;
  engine::Text* bonusText = nullptr;
  engine::Text* cashEarned = nullptr;
  engine::SceneObject* completeSaveFailed = nullptr;  // the complete dialog's "PROGRESS COULD NOT BE SAVED"
  engine::Text* completeTime = nullptr;               // the complete dialog's time and best time
  engine::Text* completeStars = nullptr;              // "N / 3 STARS"
  std::array<engine::Image*, 3> completeStarImages{};
  engine::Text* completeAccuracy = nullptr;        // "ACCURACY 84%" in Precise parking
  engine::Text* completeReasons = nullptr;         // why each star not won was missed
  engine::Text* completeJudging = nullptr;         // a school level's touches and direction changes
  engine::SceneObject* completePerfect = nullptr;  // the "PERFECT" badge, off
  driving::DrivingHelp* help = nullptr;            // the first drive's help card (a school level's lesson)
  engine::Text* helpTitle = nullptr;
  engine::Text* helpText = nullptr;
  engine::Text* failHint = nullptr;  // the fail dialog's hint
  engine::Text* cash = nullptr;
  engine::Text* cashRequired = nullptr;
  // The driving HUD's guidance, map and stars, and the showroom's card: the
  // scene gives them the course, the cameras, the goal and the models.
  driving::GuidanceHud* guidance = nullptr;
  driving::Minimap* minimap = nullptr;
  driving::StarRow* stars = nullptr;
  driving::DriveGauges* gauges = nullptr;  // speed, parking mode and hold; the scene gives it the goal
  driving::ShowroomCard* showroomCard = nullptr;
  driving::SettingsPanel* settings = nullptr;
};

// Builds the canvas "Canvas" and everything on it.
GamePlayUi buildGamePlayUi(engine::Scene& scene);

}  // namespace scenes
