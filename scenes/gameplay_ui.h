// The driving scene's widgets: the balance, the showroom's paging and buying,
// the driving controls and the vehicle-control panel, the pause, fail, points
// and complete dialogs, the parking bar and the loading overlay. Buttons call
// the scene's PlayUI; the objects a controller needs are handed back.
#pragma once

namespace engine {
class Scene;
class SceneObject;
class Slider;
class Text;
}  // namespace engine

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
  engine::Text* cash = nullptr;
  engine::Text* cashRequired = nullptr;
};

// Builds the canvas "Canvas" and everything on it.
GamePlayUi buildGamePlayUi(engine::Scene& scene);

}  // namespace scenes
