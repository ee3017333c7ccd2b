#include "driving/settings_panel.h"

#include <array>

#include "driving/game_settings.h"
#include "driving/menu_keys.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace driving {
namespace {

constexpr int kVolumeStep = 10;       // (%)
constexpr int kSensitivityStep = 10;  // (%)

std::string percent(int value) { return std::to_string(value) + "%"; }

// Steps through `count` choices, wrapping at both ends.
int wrapped(int value, int step, int count) { return ((value + step) % count + count) % count; }

constexpr std::array<const char*, vehicle::VehicleCamera::kViewCount> kViewNames{
    {"CHASE", "NEAR CHASE", "CAB", "TOP-DOWN", "ORBIT"}};
constexpr std::array<const char*, 3> kQualityNames{{"LOW", "MEDIUM", "HIGH"}};

SettingsPanel::Row volumeRow(const char* name, int (*read)(), void (*write)(int)) {
  return {name, [read] { return percent(read()); },
          [read, write](int step) { write(read() + step * kVolumeStep); }};
}

}  // namespace

std::vector<SettingsPanel::Row> SettingsPanel::standardRows() {
  using S = GameSettings;
  std::vector<Row> rows;
  rows.push_back(volumeRow("MASTER VOLUME", &S::masterVolume, &S::setMasterVolume));
  rows.push_back(volumeRow("EFFECTS", &S::effectsVolume, &S::setEffectsVolume));
  rows.push_back(volumeRow("ENGINE", &S::engineVolume, &S::setEngineVolume));
  rows.push_back({"MUSIC", [] { return std::string(S::musicOn() ? "ON" : "OFF"); },
                  [](int) { S::setMusicOn(!S::musicOn()); }});
  rows.push_back(
      {"STEERING",
       [] { return std::string(S::steeringLayout() == SteeringLayout::Wheel ? "WHEEL" : "BUTTONS"); },
       [](int) {
         S::setSteeringLayout(S::steeringLayout() == SteeringLayout::Wheel ? SteeringLayout::Buttons
                                                                           : SteeringLayout::Wheel);
       }});
  rows.push_back(
      {"SENSITIVITY", [] { return percent(S::steeringSensitivity()); },
       [](int step) { S::setSteeringSensitivity(S::steeringSensitivity() + step * kSensitivityStep); }});
  rows.push_back({"CAMERA", [] { return std::string(kViewNames[static_cast<size_t>(S::cameraView())]); },
                  [](int step) {
                    S::setCameraView(static_cast<CameraView>(wrapped(static_cast<int>(S::cameraView()), step,
                                                                     vehicle::VehicleCamera::kViewCount)));
                  }});
  rows.push_back(
      {"PARKING",
       [] { return std::string(S::parkingMode() == progress::ParkingMode::Precise ? "PRECISE" : "ARCADE"); },
       [](int) {
         S::setParkingMode(S::parkingMode() == progress::ParkingMode::Precise
                               ? progress::ParkingMode::Arcade
                               : progress::ParkingMode::Precise);
       }});
  // Stored under the renderer's own key; a renderer that reads it applies it from the next frame.
  rows.push_back({"GRAPHICS",
                  [] {
                    const int q = S::graphicsQuality();
                    return std::string(q < 0 ? "AUTO" : kQualityNames[static_cast<size_t>(q)]);
                  },
                  [](int step) {
                    const int q = S::graphicsQuality();
                    S::setGraphicsQuality(q < 0 ? (step > 0 ? 0 : 2) : wrapped(q, step, 3));
                  }});
  return rows;
}

void SettingsPanel::open(engine::SceneObject* from) {
  returnTo_ = from;
  if (from) from->setActive(false);
  if (message) message->text.clear();
  object().setActive(true);
}

void SettingsPanel::close() {
  object().setActive(false);
  if (returnTo_) returnTo_->setActive(true);
  returnTo_ = nullptr;
}

void SettingsPanel::change(int row, int step) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  Row& r = rows[static_cast<size_t>(row)];
  if (r.change) r.change(step);
  refresh();
}

void SettingsPanel::refresh() {
  for (Row& r : rows)
    if (r.valueText && r.value) r.valueText->text = r.value();
}

void SettingsPanel::onEnable() {
  fresh_ = true;
  choose(0);
  refresh();
}

void SettingsPanel::choose(int index) {
  const int count = static_cast<int>(rows.size()) + 1;  // the rows, then BACK
  choice_ = wrapped(index, 0, count);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].focusMark) rows[i].focusMark->setActive(static_cast<int>(i) == choice_);
  if (backFocusMark) backFocusMark->setActive(choice_ == static_cast<int>(rows.size()));
}

void SettingsPanel::update() {
  using engine::Input;
  const bool up = Input::keyDown(engine::Key::Up) || Input::keyDown(engine::Key::W);
  const bool down = Input::keyDown(engine::Key::Down) || Input::keyDown(engine::Key::S);
  const bool left = Input::keyDown(engine::Key::Left) || Input::keyDown(engine::Key::A);
  const bool right = Input::keyDown(engine::Key::Right) || Input::keyDown(engine::Key::D);
  const MenuInput pad = readMenuInput(stick_);
  const bool back =
      Input::keyDown(engine::Key::Escape) || Input::gamepadButtonDown(engine::GamepadButton::East);
  if (fresh_) {
    fresh_ = false;
    return;
  }
  if (back) return close();
  const bool onBack = choice_ == static_cast<int>(rows.size());
  if (up) choose(choice_ - 1);
  if (down) choose(choice_ + 1);
  // Shoulders and the stick step the value, as the arrows do.
  const bool padMove = !up && !down && !left && !right && pad.move != 0;
  if (left || right || padMove) {
    if (!onBack) change(choice_, left || (padMove && pad.move < 0) ? -1 : 1);
  }
  if (pad.select) {
    if (onBack) return close();
    change(choice_, 1);
  }
}

}  // namespace driving
