#include "engine/window/ui_painter.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string_view>

#include "engine/base/log.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget_order.h"
#include "engine/window/imgui_layer.h"

namespace engine {
namespace {

// Sizes baked into the atlas; texts pick the smallest at or above their size.
constexpr float kBakedSizes[] = {18, 36, 72};

ImU32 packed(const Color& c) {
  const auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

// The point where a ray from the rect's centre, `turn` radians clockwise from
// straight up, leaves the rect.
Vec2 edgePoint(Rect rect, float turn) {
  const Vec2 c = rect.center();
  const float dx = std::sin(turn), dy = -std::cos(turn);
  const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
  float t = INFINITY;
  if (std::abs(dx) > 1e-6f) t = std::min(t, hx / std::abs(dx));
  if (std::abs(dy) > 1e-6f) t = std::min(t, hy / std::abs(dy));
  return {c.x + dx * t, c.y + dy * t};
}

void fillRect(ImDrawList& list, Rect r, const Color& color, float rounding) {
  if (r.width <= 0 || r.height <= 0 || color.a <= 0) return;
  list.AddRectFilled({r.x, r.y}, {r.xMax(), r.yMax()}, packed(color), rounding);
}

void fillRadial(ImDrawList& list, Rect r, const Color& color, float fillAmount) {
  if (color.a <= 0) return;
  const std::vector<Vec2> outline = radialFillOutline(r, fillAmount);
  // A fan of triangles; without the soft fringe, so their shared edges leave no seams.
  const ImDrawListFlags flags = list.Flags;
  list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (size_t i = 1; i + 1 < outline.size(); ++i)
    list.AddTriangleFilled(im(outline[0]), im(outline[i]), im(outline[i + 1]), packed(color));
  list.Flags = flags;
}

}  // namespace

std::vector<Vec2> radialFillOutline(Rect rect, float fillAmount) {
  if (!(fillAmount > 0) || rect.width <= 0 || rect.height <= 0) return {};
  constexpr float kTurn = 2 * std::numbers::pi_v<float>;
  const float end = std::min(fillAmount, 1.0f) * kTurn;
  // Turns at which the ray meets the top-right, bottom-right, bottom-left and top-left corners.
  const float a = std::atan2(rect.width, rect.height);
  const float corners[] = {a, kTurn / 2 - a, kTurn / 2 + a, kTurn - a};
  const Vec2 cornerPoints[] = {
      {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}, {rect.x, rect.y}};
  std::vector<Vec2> out{rect.center(), edgePoint(rect, 0)};
  for (int i = 0; i < 4; ++i)
    if (corners[i] < end) out.push_back(cornerPoints[i]);
  out.push_back(edgePoint(rect, end));
  return out;
}

std::vector<Vec2> textLineOrigins(Rect rect, TextAlignment alignment, const std::vector<float>& lineWidths,
                                  float lineHeight) {
  const int index = static_cast<int>(alignment);
  const int column = index % 3, row = index / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
  const float block = lineHeight * static_cast<float>(lineWidths.size());
  const float top = rect.y + (rect.height - block) * 0.5f * static_cast<float>(row);
  std::vector<Vec2> out;
  out.reserve(lineWidths.size());
  for (size_t i = 0; i < lineWidths.size(); ++i) {
    const float x = rect.x + (rect.width - lineWidths[i]) * 0.5f * static_cast<float>(column);
    out.push_back({x, top + lineHeight * static_cast<float>(i)});
  }
  return out;
}

UiPainter::UiPainter(Engine& engine, ImGuiLayer& layer, const std::string& fontPath) : engine_(&engine) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(layer.context());
  ImGuiIO& io = ImGui::GetIO();
  if (io.Fonts->Locked) {
    Log::write("UI font not loaded: the immediate-mode frame is open; ImGui's default font draws the widget texts");
  } else if (std::error_code ec; std::filesystem::is_regular_file(fontPath, ec)) {
    for (const float size : kBakedSizes) {
      ImFontConfig config;
      config.OversampleH = size < 30 ? 2 : 1;
      config.OversampleV = 1;
      if (ImFont* font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), size, &config)) fonts_.push_back(font);
    }
    fontFromFile_ = !fonts_.empty();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // A renderer back end that already uploaded the atlas needs the new one.
    if (io.BackendRendererUserData) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
  }
  if (fontFromFile_) {
    Log::write("UI font: " + fontPath);
  } else {
    Log::write("UI font " + fontPath + " not found; ImGui's default font draws the widget texts");
    fonts_ = {io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0]};
  }

  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_RenderPre;
  hook.UserData = this;
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) { static_cast<UiPainter*>(h->UserData)->paint(); };
  ImGui::AddContextHook(layer.context(), &hook);
  ImGui::SetCurrentContext(previous ? previous : layer.context());
}

ImFont* UiPainter::fontFor(float pixels) const {
  for (ImFont* f : fonts_)
    if (f && f->FontSize >= pixels) return f;
  return fonts_.empty() ? nullptr : fonts_.back();
}

void UiPainter::paint() {
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const Vec2 screen{static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
  for (SceneObject* widget : widgetsInDrawOrder(*engine_)) {
    const Rect r = screenRect(*widget, screen);
    if (auto* image = widget->getComponent<Image>(); image && image->enabled()) {
      Color color = image->color;
      float rounding = 0;
      if (auto* button = widget->getComponent<Button>(); button && button->enabled()) {
        color = times(color, button->currentColor());
        rounding = std::min(r.width, r.height) * 0.2f;
      }
      if (image->fillMethod == Image::FillMethod::Radial360) {
        fillRadial(list, r, color, image->fillAmount());
      } else {
        fillRect(list, r, color, rounding);
      }
    }
    if (auto* slider = widget->getComponent<Slider>(); slider && slider->enabled()) {
      const float rounding = std::min(r.width, r.height) * 0.5f;
      fillRect(list, r, slider->backgroundColor, rounding);
      fillRect(list, {r.x, r.y, r.width * slider->normalizedValue(), r.height}, slider->fillColor, rounding);
    }
    if (auto* text = widget->getComponent<Text>(); text && text->enabled() && !text->text.empty()) {
      const float pixels = text->fontSize * screenScale(*widget, screen).y;
      ImFont* font = fontFor(pixels);
      if (!font || pixels <= 0 || text->color.a <= 0) continue;
      std::vector<std::string_view> lines;
      std::vector<float> widths;
      const std::string_view all = text->text;
      for (size_t start = 0;;) {
        const size_t end = std::min(all.find('\n', start), all.size());
        lines.push_back(all.substr(start, end - start));
        const std::string_view& line = lines.back();
        widths.push_back(font->CalcTextSizeA(pixels, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
        if (end == all.size()) break;
        start = end + 1;
      }
      const std::vector<Vec2> origins = textLineOrigins(r, text->alignment, widths, pixels);
      for (size_t i = 0; i < lines.size(); ++i)
        list.AddText(font, pixels, {std::round(origins[i].x), std::round(origins[i].y)}, packed(text->color),
                     lines[i].data(), lines[i].data() + lines[i].size());
    }
  }
}

}  // namespace engine
