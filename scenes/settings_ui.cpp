/*
 * Builds the settings screen and the keyboard's focus frame from the shared ui widgets. The
 * SettingsPanel component comes first and gets its rows; the widgets of each row are then made,
 * and pointers to the value text and the focus frame are written back into that row. Control runs
 * the other way through the button listeners, which call the component or move the save file out
 * and in. The component and the listeners hold plain pointers and references, so they are good
 * only while the panel's objects exist.
 */
#include "scenes/settings_ui.h"

#include <memory>
#include <optional>
#include <string>

#include "driving/settings_panel.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/saved_file.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "progress/saved_data_file.h"
#include "scenes/ui_builders.h"
#include "scenes/ui_style.h"

namespace scenes {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
namespace st = style;

constexpr float kFrameGap = 5, kFrameWidth = 4;  // outside the widget (reference pixels)

// The caption is dark on amber and white on every other colour, so it stays readable whichever one
// the caller picks.
SceneObject& plainButton(engine::Scene& s, const std::string& name, SceneObject& parent, Vec2 position,
                         Vec2 size, const std::string& caption, std::function<void()> onClick, Color colour) {
  auto& o = ui::widget(s, name, parent, position, size, colour);
  ui::label(s, o, caption, 30, colour == st::kAmber ? st::kInk : st::kWhite);
  o.addComponent<engine::Button>().addListener(std::move(onClick));
  return o;
}

// The row's name, without spaces, for its object names: "MASTER VOLUME" is "MasterVolume".
std::string objectName(const std::string& rowName) {
  std::string out;
  bool startOfWord = true;
  for (char c : rowName) {
    if (c == ' ' || c == '-') {
      startOfWord = true;
      continue;
    }
    // The arithmetic turns a capital into its small letter, so inside a word the row names must
    // hold only A to Z. The first character of a word passes unchanged.
    out += startOfWord ? c : static_cast<char>(c - 'A' + 'a');
    startOfWord = false;
  }
  return out;
}

}  // namespace

SceneObject& focusFrame(engine::Scene& s, SceneObject& widget, Vec2 size) {
  auto& frame = s.create("Focus", &widget);
  frame.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 0}, size);
  // The bars lie outside the widget and meet at the corners. For a 200 x 64 button w is 218 and h
  // is 82; the side bars are centred at 107 and reach from 105 to 109, just where the 218 wide top
  // and bottom bars end.
  const float w = size.x + 2 * (kFrameGap + kFrameWidth), h = size.y + 2 * (kFrameGap + kFrameWidth);
  const float dx = size.x / 2 + kFrameGap + kFrameWidth / 2, dy = size.y / 2 + kFrameGap + kFrameWidth / 2;
  for (auto [position, barSize] :
       {std::pair{Vec2{0, dy}, Vec2{w, kFrameWidth}}, std::pair{Vec2{0, -dy}, Vec2{w, kFrameWidth}},
        std::pair{Vec2{-dx, 0}, Vec2{kFrameWidth, h}}, std::pair{Vec2{dx, 0}, Vec2{kFrameWidth, h}}})
    ui::widget(s, "Edge", frame, position, barSize, st::kAmber).getComponent<engine::Image>()->raycastTarget =
        false;
  frame.setActive(false);
  return frame;
}

driving::SettingsPanel& buildSettingsPanel(engine::Scene& s, SceneObject& canvas) {
  auto& panel = s.create("SettingsPanel", &canvas);
  panel.addComponent<engine::RectTransform>().stretch();
  panel.addComponent<engine::Image>().color = st::kDim;
  auto& settings = panel.addComponent<driving::SettingsPanel>();
  // Must come before the loop below, which makes one line of widgets for each entry and stores
  // pointers in it.
  settings.rows = driving::SettingsPanel::standardRows();

  const float rowHeight = 52;
  // Row 0 is centred at 230, row 1 at 178, and so on down. Nine rows fit: the ninth is centred at
  // -186 and ends at -209, above the message line, whose box starts at -216. A tenth would run
  // into it.
  const float top = 230;
  // Narrow enough to stand clear of the balance, which sits left of it in the driving scene.
  const float cardWidth = 736, rowWidth = 700;
  auto& edge = ui::widget(s, "SettingsCardEdge", panel, {0, -10},
                          {cardWidth + 2 * st::kEdge, 660 + 2 * st::kEdge}, st::kCardEdge);
  edge.getComponent<engine::Image>()->raycastTarget = false;
  ui::widget(s, "SettingsCard", edge, {0, 0}, {cardWidth, 660}, st::kCard)
      .getComponent<engine::Image>()
      ->raycastTarget = false;
  ui::title(s, panel, "SettingsTitle", {0, 290}, {700, 60}, "SETTINGS", 44, st::kAmber);
  for (size_t i = 0; i < settings.rows.size(); ++i) {
    // A reference, not a copy: the pointers set at the end of the loop body have to land in the
    // panel's own row.
    driving::SettingsPanel::Row& row = settings.rows[i];
    const float y = top - rowHeight * static_cast<float>(i);
    const std::string name = objectName(row.name);
    auto& rowObject =
        ui::widget(s, name + "Row", panel, {0, y}, {rowWidth, rowHeight - 6}, st::kNight.withAlpha(0.6f));
    rowObject.getComponent<engine::Image>()->raycastTarget = false;
    auto& caption = s.create("Name", &rowObject);
    caption.addComponent<engine::RectTransform>().place({0, 0.5f}, {150, 0}, {280, rowHeight});
    auto& captionText = caption.addComponent<engine::Text>();
    captionText.text = row.name;
    captionText.fontSize = 24;
    captionText.color = st::kWhite;
    captionText.alignment = engine::TextAlignment::MiddleLeft;
    // The listeners copy this number, because they run long after the loop variable is gone.
    const int index = static_cast<int>(i);
    plainButton(
        s, name + "Less", rowObject, {60, 0}, {56, 40}, "-",
        [&settings, index] { settings.change(index, -1); }, st::kBlue);
    plainButton(
        s, name + "More", rowObject, {300, 0}, {56, 40}, "+",
        [&settings, index] { settings.change(index, 1); }, st::kBlue);
    // Centred at 180, midway between the two buttons at 60 and 300. Its text is left unset here;
    // the panel reaches it through row.valueText.
    auto& value = s.create("Value", &rowObject);
    value.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {180, 0}, {180, rowHeight});
    auto& valueText = value.addComponent<engine::Text>();
    valueText.fontSize = 26;
    valueText.color = st::kAmber;
    valueText.alignment = engine::TextAlignment::MiddleCenter;
    row.valueText = &valueText;
    row.focusMark = &focusFrame(s, rowObject, {rowWidth, rowHeight - 6});
  }
  auto& back = plainButton(
      s, "SettingsBackbtn", panel, {0, -290}, {200, 64}, "BACK", [&settings] { settings.close(); },
      st::kGreen);
  settings.backFocusMark = &focusFrame(s, back, {200, 64});
  // The save file: out to a file the player keeps, and back from one.
  auto& message = s.create("SettingsMessage", &panel);
  message.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, -236}, {740, 40});
  auto& messageText = message.addComponent<engine::Text>();
  messageText.fontSize = 20;
  messageText.color = st::kWhite;
  messageText.alignment = engine::TextAlignment::MiddleCenter;
  settings.message = &messageText;
  plainButton(
      s, "SettingsExportbtn", panel, {-250, -290}, {200, 64}, "EXPORT",
      [&settings] {
        // Whatever offerFile returns is shown as the message, so the player reads the outcome on
        // this screen.
        settings.message->text = engine::offerFile(progress::kSavedDataFileName, progress::exportSavedData());
      },
      st::kBlue);
  plainButton(
      s, "SettingsImportbtn", panel, {250, -290}, {200, 64}, "IMPORT",
      [&settings] {
        // The file may be picked after the scene has gone, and `settings` would then refer to a
        // destroyed component. The weak pointer watches the component's token without keeping it
        // alive, so the callback can tell.
        std::weak_ptr<int> alive = settings.alive;
        engine::pickFile(progress::kSavedDataFileName,
                         [&settings, alive](std::optional<std::string> text, const std::string& problem) {
                           // Has to stay ahead of every use of `settings`. A pick that comes too
                           // late is dropped whole, and nothing is imported.
                           if (alive.expired()) return;
                           // Starts as the picker's own problem, which is what shows when no text
                           // came back. With a text, importSavedData gets the same string, and it
                           // is shown if the import fails.
                           std::string said = problem;
                           if (text && progress::importSavedData(*text, said)) {
                             // The menu shows the restored coins and levels.
                             engine::Engine::current().loadScene("GUI");
                             return;
                           }
                           settings.message->text = said;
                         });
      },
      st::kBlue);
  // Switched off once everything is built; the caller gets the component to open it with.
  panel.setActive(false);
  return settings;
}

}  // namespace scenes
