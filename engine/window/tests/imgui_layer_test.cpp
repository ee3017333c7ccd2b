#include "engine/window/imgui_layer.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace {

class Panel : public engine::Behaviour {
  BY_BEHAVIOUR(Panel)
 public:
  int painted = 0;
  void onGui(engine::GuiPass pass) override {
    if (pass != engine::GuiPass::Paint) return;
    ImGui::Begin("Panel");
    ImGui::Button("Go");
    ImGui::End();
    ++painted;
  }
};

// Without a window the layer still opens a frame before onGui and closes it
// at render, so onGui code runs the same in headless runs.
TEST(ImGuiLayerTest, HeadlessFramesLetOnGuiDrawAgainstTheScreenSize) {
  engine::Engine e({.headless = true, .screenWidth = 640, .screenHeight = 360});
  auto& layer = e.addSystem<engine::ImGuiLayer>(e);
  auto& panel = e.scene().create("Panel").addComponent<Panel>();
  e.frame(1.0 / 60);
  e.frame(1.0 / 60);
  EXPECT_EQ(panel.painted, 2);
  ImGui::SetCurrentContext(layer.context());
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->Valid);
  EXPECT_GT(data->TotalVtxCount, 0);
  EXPECT_EQ(data->DisplaySize.x, 640);
  EXPECT_EQ(data->DisplaySize.y, 360);
}

}  // namespace
