// The settings screen, opened from the main menu and from the pause dialog:
// one row per setting, each showing its value and changed at once (and
// stored) by the row's - and + buttons, or from the keyboard and controller:
// up and down choose a row, left and right change it, Enter, Space or A
// steps it on (or, on BACK, closes), Escape or the controller's B closes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace driving {

class SettingsPanel : public engine::Behaviour {
  BY_BEHAVIOUR(SettingsPanel)
 public:
  struct Row {
    std::string name;                    // shown at the row's left
    std::function<std::string()> value;  // what the row shows now
    std::function<void(int)> change;     // one step down (-1) or up (+1); stored and applied
    engine::Text* valueText = nullptr;
    engine::SceneObject* focusMark = nullptr;  // shown while the row is chosen by keys
  };
  // Every setting's row, in the screen's order; the scene adds the widgets.
  static std::vector<Row> standardRows();

  std::vector<Row> rows;
  engine::SceneObject* backFocusMark = nullptr;  // on the BACK button, chosen after the last row
  engine::Text* message = nullptr;               // what the save's export or import did
  // Lives as long as the panel: a file picked after the scene has gone finds it expired.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  // Shows the screen in place of `from`, which comes back on close().
  void open(engine::SceneObject* from);
  void close();
  void change(int row, int step);  // a row's - or + button
  void refresh();                  // every row's text from the stored settings

  void onEnable() override;
  void update() override;
  int choice() const { return choice_; }

 private:
  void choose(int index);
  engine::SceneObject* returnTo_ = nullptr;
  int choice_ = 0;
  bool fresh_ = true;
  bool stick_ = false;
};

}  // namespace driving
