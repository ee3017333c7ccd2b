/*
 * Paints the ads into ImGui's foreground draw list from a hook that ImGui runs just before it
 * renders. The constructor registers the hook, and paint() looks up the ad SDK, the font source
 * and the texture cache afresh on each pass, derives one scale from the screen size and passes
 * rects from the ads helpers to the drawing functions. Those functions keep no state and draw back
 * to front, so the order of calls is the stacking order. Without an SDK nothing is drawn; without
 * a cache or picture the labelled panel stands in.
 */
#include "engine/window/ad_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/ads/ad_screen.h"
#include "engine/ads/mediation_sdk.h"
#include "engine/ui/rect_transform.h"
#include "engine/window/gl_texture_cache.h"
#include "engine/window/imgui_layer.h"
#include "engine/window/ui_painter.h"

namespace engine {
namespace {

// A cheerful palette: a deep violet panel, a warm gold frame and badge.
constexpr ImU32 kPanel = IM_COL32(58, 46, 122, 255);
constexpr ImU32 kPanelTop = IM_COL32(70, 56, 146, 255);  // the gloss along the top
constexpr ImU32 kGold = IM_COL32(255, 194, 51, 255);
constexpr ImU32 kInk = IM_COL32(40, 30, 84, 255);
constexpr ImU32 kLabel = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kShadow = IM_COL32(0, 0, 0, 90);
constexpr ImU32 kBackdrop = IM_COL32(21, 17, 43, 255);
constexpr ImU32 kTrack = IM_COL32(255, 255, 255, 60);

ImVec2 lo(const Rect& r) { return {r.x, r.y}; }
ImVec2 hi(const Rect& r) { return {r.xMax(), r.yMax()}; }

// Sizes are not clamped: a 100 x 20 rect inset by 12 becomes 76 x -4. The drawing functions that
// receive such rects check for this and draw nothing.
Rect inset(const Rect& r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// Chooses a font for a pixel size: the widget painter's when there is a painter and it has one,
// otherwise ImGui's current font. The painter pointer may be null.
class Fonts {
 public:
  explicit Fonts(const UiPainter* ui) : ui_(ui) {}
  ImFont* forSize(float pixels) const {
    if (ui_)
      if (ImFont* f = ui_->fontFor(pixels)) return f;
    return ImGui::GetFont();
  }

 private:
  const UiPainter* ui_;
};

// `text` centred in `box`, at `pixels` or smaller so that it fits the width.
void centredText(ImDrawList& list, const Fonts& fonts, std::string_view text, const Rect& box, float pixels,
                 ImU32 color, bool shadow) {
  if (text.empty() || box.width <= 0 || pixels < 1) return;
  ImFont* font = fonts.forSize(pixels);
  if (!font) return;
  const char* b = text.data();
  const char* e = text.data() + text.size();
  // FLT_MAX and 0 turn off the width limit and wrapping, so this is the full width of the text on
  // its longest line.
  float width = font->CalcTextSizeA(pixels, FLT_MAX, 0, b, e).x;
  if (width > box.width) {
    // Shrinks in proportion: text 200 wide at 40 px in a box 100 wide is drawn at 20 px. The width
    // is then measured again, because the centring below needs the width at the final size.
    pixels = std::max(1.0f, pixels * box.width / width);
    width = font->CalcTextSizeA(pixels, FLT_MAX, 0, b, e).x;
  }
  // Whole pixels keep the glyphs from being blurred by sampling between texels.
  const ImVec2 at{std::round(box.x + (box.width - width) * 0.5f),
                  std::round(box.y + (box.height - pixels) * 0.5f)};
  if (shadow) list.AddText(font, pixels, {at.x + 1, at.y + 1}, kShadow, b, e);
  list.AddText(font, pixels, at, color, b, e);
}

// The small gold "AD" tag.
void badge(ImDrawList& list, const Fonts& fonts, const Rect& r) {
  list.AddRectFilled(lo(r), hi(r), kGold, r.height * 0.3f);
  centredText(list, fonts, "AD", r, r.height * 0.72f, kInk, false);
}

// A labelled creative: a framed panel with the badge and the label.
void placeholder(ImDrawList& list, const Fonts& fonts, const Rect& r, std::string_view label, float scale) {
  // Also catches the negative sizes that inset() can return.
  if (r.width <= 2 || r.height <= 2) return;
  const float rounding = std::min(r.height * 0.2f, 14 * scale);
  // At least one whole pixel, so the frame stays visible on small screens.
  const float border = std::max(1.0f, std::round(2 * scale));
  list.AddRectFilled({r.x + 2 * scale, r.y + 3 * scale}, {r.xMax() + 2 * scale, r.yMax() + 3 * scale},
                     kShadow, rounding);
  list.AddRectFilled(lo(r), hi(r), kPanel, rounding);
  const Rect inner = inset(r, border);
  list.AddRectFilled(lo(inner), {inner.xMax(), inner.y + inner.height * 0.3f}, kPanelTop, rounding,
                     ImDrawFlags_RoundCornersTop);
  list.AddRect(lo(r), hi(r), kGold, rounding, 0, border);

  // For a 320 x 50 banner at scale 1, rounding is 10, border 2 and gap 6; the badge is 21 high and
  // 33.6 wide, starting 9 from the left.
  const bool strip = r.height < 90 * scale;  // a banner: badge at the left, label beside it
  const float gap = border + std::max(3.0f, 4 * scale);
  if (strip) {
    const float h = std::min(r.height * 0.42f, 22 * scale);
    const Rect tag{r.x + gap + rounding * 0.3f, r.y + (r.height - h) * 0.5f, h * 1.6f, h};
    badge(list, fonts, tag);
    // The label gets what lies between the badge and the right edge, less a gap on both sides:
    // 265.4 wide in the 320 x 50 example. On a very narrow banner this goes negative and
    // centredText() leaves the label out.
    const Rect text{tag.xMax() + gap, r.y, r.xMax() - gap - (tag.xMax() + gap), r.height};
    centredText(list, fonts, label, text, r.height * 0.4f, kLabel, true);
  } else {
    // A panel 400 high at scale 1 would give 32, which is capped at 30.
    const float h = std::clamp(r.height * 0.08f, 14 * scale, 30 * scale);
    badge(list, fonts, {r.x + gap + rounding * 0.4f, r.y + gap + rounding * 0.4f, h * 1.6f, h});
    const Rect text = inset(r, gap + h);
    centredText(list, fonts, label, text, std::min(r.height * 0.2f, 72 * scale), kLabel, true);
  }
}

// The largest rect of `w` x `h` proportions inside `box`, centred.
Rect fit(const Rect& box, float w, float h) {
  // Unknown proportions fall back to the whole box, which also avoids dividing by zero.
  if (w <= 0 || h <= 0) return box;
  // The tighter side decides: 16 x 9 in a 400 x 400 box gives min(25, 44.4) = 25, so 400 x 225
  // placed 87.5 below the top.
  const float s = std::min(box.width / w, box.height / h);
  return {box.x + (box.width - w * s) * 0.5f, box.y + (box.height - h * s) * 0.5f, w * s, h * s};
}

// The 32-bit GL name is widened to pointer size before the cast, since ImTextureID is as wide as a
// pointer.
ImTextureID textureId(const GlTexture& t) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.id));
}

// An id of 0 means there is no picture to draw, and callers must test for it. The full path in the
// creative folder serves as the texture's name in the cache.
GlTexture creativeTexture(GlTextureCache* cache, const ads::MediationSdk& sdk,
                          const ads::Creative& creative) {
  if (!cache || creative.image.empty()) return {};
  return cache->texture((sdk.creativeFolder() / creative.image).string());
}

// The creative's picture stretched over `r`, or the labelled panel.
void creative(ImDrawList& list, const Fonts& fonts, GlTextureCache* cache, const ads::MediationSdk& sdk,
              const ads::Creative& c, const Rect& r, float scale) {
  const GlTexture texture = creativeTexture(cache, sdk, c);
  if (!texture.id) {
    placeholder(list, fonts, r, c.label.empty() ? std::string_view("Ad") : std::string_view(c.label), scale);
    return;
  }
  list.AddImage(textureId(texture), lo(r), hi(r), {0, 1}, {1, 0});  // row 0 is the texture's bottom
  const float h = std::clamp(r.height * 0.22f, 10 * scale, 24 * scale);
  badge(list, fonts, {r.x + 2 * scale, r.y + 2 * scale, h * 1.6f, h});
}

// The shorter side sets the radius, so the disc stays round and inside a rect that is not square.
void closeButton(ImDrawList& list, const Rect& r, float scale) {
  const ImVec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float radius = std::min(r.width, r.height) * 0.5f;
  if (radius <= 1) return;
  list.AddCircleFilled({c.x + scale, c.y + 2 * scale}, radius, kShadow, 48);
  list.AddCircleFilled(c, radius, IM_COL32(255, 255, 255, 235), 48);
  list.AddCircle(c, radius - scale, kGold, 48, std::max(1.0f, 3 * scale));
  // Each arm reaches 0.38 of the radius along both axes, so the tips lie about 0.54 of the radius
  // from the centre, well within the ring.
  const float arm = radius * 0.38f;
  const float thick = std::max(2.0f, radius * 0.16f);
  list.AddLine({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, kInk, thick);
  list.AddLine({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, kInk, thick);
}

// A rewarded video's progress: a bar filling up to the reward, and the seconds left.
void rewardProgress(ImDrawList& list, const Fonts& fonts, const ads::AdOverlay& o, double now,
                    const Rect& picture, float scale) {
  const double length = o.watchedAt - o.shownAt;
  // A length of zero or less counts as finished instead of dividing by zero. Shown at 10, watched
  // at 40 and now 25 gives 0.5.
  const float done = length > 0 ? static_cast<float>(std::clamp((now - o.shownAt) / length, 0.0, 1.0)) : 1.0f;
  const float w = picture.width * 0.5f, h = std::max(4.0f, 10 * scale);
  const Rect bar{picture.x + (picture.width - w) * 0.5f, picture.yMax() - picture.height * 0.08f, w, h};
  list.AddRectFilled(lo(bar), hi(bar), kTrack, h * 0.5f);
  if (done > 0) list.AddRectFilled(lo(bar), {bar.x + bar.width * done, bar.yMax()}, kGold, h * 0.5f);
  std::string text = "Reward earned";
  if (done < 1) {
    // Rounds up so that part of a second still counts. The tiny subtraction stops floating-point
    // noise from turning 15 s into 16, and the floor of 1 below avoids "0 s" while the bar is not
    // yet full.
    const int left = static_cast<int>(std::ceil(o.watchedAt - now - 1e-9));
    text = "Reward in " + std::to_string(std::max(left, 1)) + " s";
  }
  const float px = std::max(8.0f, 28 * scale);
  // The line sits above the bar: at 28 px its box starts 44.8 above and ends 16.8 above.
  centredText(list, fonts, text, {bar.x, bar.y - px * 1.6f, bar.width, px}, px, kLabel, true);
}

}  // namespace

// ImGui copies the hook, so the local may go out of scope, but the copy keeps a raw pointer to
// this painter. The painter must therefore still exist whenever the layer's context renders.
AdPainter::AdPainter(Engine& engine, ImGuiLayer& layer) : engine_(&engine) {
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_RenderPre;
  hook.UserData = this;
  // The lambda captures nothing, because ImGui takes a plain function pointer; the painter travels
  // in UserData.
  hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) { static_cast<AdPainter*>(h->UserData)->paint(); };
  ImGui::AddContextHook(layer.context(), &hook);
}

void AdPainter::paint() {
  const ads::MediationSdk* sdk = engine_->system<ads::MediationSdk>();
  if (!sdk) return;
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  // The painter and the cache may both be null here; Fonts and creativeTexture() handle that.
  const Fonts fonts(engine_->system<UiPainter>());
  GlTextureCache* cache = engine_->system<GlTextureCache>();
  const Vec2 screen{static_cast<float>(engine_->screenWidth), static_cast<float>(engine_->screenHeight)};
  const float scale = Canvas{}.scaleFactor(screen);

  for (const ads::Banner& banner : sdk->banners())
    if (ads::bannerShown(banner))
      creative(list, fonts, cache, *sdk, banner.creative, ads::bannerRect(banner, screen), scale);

  // Comes after the banners because the backdrop is opaque and has to cover them.
  const auto& overlay = sdk->overlay();
  if (!overlay) return;
  list.AddRectFilled({0, 0}, {screen.x, screen.y}, kBackdrop);
  const Rect picture = ads::overlayPictureRect(*overlay, screen);
  const GlTexture texture = creativeTexture(cache, *sdk, overlay->creative);
  const bool rewarded = overlay->format == ads::AdFormat::RewardedVideo;
  // A 1000 x 600 picture rect loses 72 on each side, leaving 856 x 456; a rewarded video then
  // gives up 60 more in height.
  Rect area = inset(picture, std::min(picture.width, picture.height) * 0.12f);
  if (rewarded) area.height -= picture.height * 0.1f;  // room for the progress below
  if (texture.id) {
    // Keeps the picture's own proportions, unlike a banner, whose picture is stretched over its
    // rect.
    const Rect shown = fit(area, static_cast<float>(texture.width), static_cast<float>(texture.height));
    list.AddImage(textureId(texture), lo(shown), hi(shown), {0, 1}, {1, 0});
    const float h = 26 * scale;
    badge(list, fonts, {shown.x + 6 * scale, shown.y + 6 * scale, h * 1.6f, h});
  } else {
    // Both arms views: a string arm would make the result a temporary copy.
    const std::string_view label =
        overlay->creative.label.empty() ? std::string_view("Ad") : std::string_view(overlay->creative.label);
    placeholder(list, fonts, fit(area, 16, 9), label, scale);
  }
  // The overlay's shownAt and watchedAt are compared with realtime, so they must be on that same
  // clock.
  if (rewarded) rewardProgress(list, fonts, *overlay, engine_->timeState().realtime, picture, scale);
  // Drawn last so that neither the picture nor the progress bar can cover it.
  closeButton(list, ads::closeButtonRect(*overlay, screen), scale);
}

}  // namespace engine
