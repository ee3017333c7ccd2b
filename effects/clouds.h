// A wide, drifting field of soft cloud particles.
//
// A grid of cells is scored with four octaves of Perlin noise; each cell whose
// score passes the threshold gets a small stack of particles whose size, grey
// level and transparency follow the score. The particles are written straight
// into the particle system on this object (it emits nothing of its own). The
// whole field drifts along the object's z axis and comes back at the near edge,
// so it never runs out. The child "Shadow" hears "SetNoise" and "SetSpeed"
// after each build, "SetDistance" on each drift tick and
// "ChangeShadow_transparency" when the transparency slider moves.
//
// With `show_gui` on, a row of five sliders (density, darkness, transparency,
// size, speed) is drawn over the game and applied on every GUI pass.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
}

namespace effects {

// Floats indexed [x, z], x across the width, z along the height.
class NoiseGrid {
 public:
  NoiseGrid() = default;
  NoiseGrid(int width, int height)
      : width_(width > 0 ? width : 0),
        height_(height > 0 ? height : 0),
        values_(static_cast<size_t>(width_) * height_, 0.0f) {}

  int width() const { return width_; }
  int height() const { return height_; }
  float& operator()(int x, int z) { return values_[static_cast<size_t>(x) * height_ + z]; }
  float operator()(int x, int z) const { return values_[static_cast<size_t>(x) * height_ + z]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<float> values_;
};

class Clouds : public engine::Behaviour {
  BY_BEHAVIOUR(Clouds)
 public:
  // Set in the scene.
  float density = 0.3f;          // share of the noise range that becomes cloud; threshold 1 - density
  int quality = 10;              // raises the chance that an eligible cell gets particles
  int height = 128;              // grid cells along z
  int width = 128;               // grid cells along x
  int depth = 2;                 // particles stacked in each cloud cell
  float clouds_scale = 20;       // world units per grid cell
  float clouds_size = 20;        // base particle size factor
  float clouds_lifetime = 6;     // mean particle lifetime (s); set by the speed rule when the panel is on
  float speed_k_value = 1;       // drift speed factor; set by the speed rule when the panel is on
  float darkness_max = 0.45f;    // grey reduction at the densest cells
  bool show_gui = true;          // draws the slider panel; also picks the speed rule
  float lifetime_base = 6;       // lifetime (s) at day speed 1 with the panel on
  float darkness_extra = 0.2f;   // darkness slider: taken off every particle's grey level
  float transparency_extra = 0;  // transparency slider: added to every particle's alpha
  float cloud_size_extra = 1;    // size slider: multiplies every particle's size
  float day_speed = 1;           // speed slider, whole numbers 1..10
  float scale = 10;              // noise frequency
  float xOrg = 0, yOrg = 0;      // noise origin; a random offset is added at start

  // Run-time state.
  float treshold = 0;                   // 1 - density
  float particle_creation_k_value = 0;  // 10 x density ("k")
  float speed_k = 0;                    // drift speed (world units per second)
  float distance_covered = 0;           // drift so far, kept in [0, clouds_scale x height)
  std::shared_ptr<NoiseGrid> noise = std::make_shared<NoiseGrid>();  // cell scores; the shadow shares it
  std::vector<engine::Vec3> Rand;     // per particle: jitter inside a sphere of radius 0.5
  std::vector<engine::Color> Colors;  // per particle: colour before the darkness and transparency sliders
  std::vector<float> cls_size;        // per particle: size before the size slider
  int randomSeed_x = 0, randomSeed_y = 0;  // noise offsets, 1..999
  float delta_t = 0;                       // game time between the last two drift ticks (s)
  float old_t = 0;                         // game time of the last drift tick (s)
  float treshold_old = 0, darkness_extra_old = 0, transparency_extra_old = 0, cloud_size_extra_old = 1,
        day_speed_old = 0;  // slider values last applied

  static constexpr double kTickInterval = 0.05;  // s of game time between drift ticks

  void onEnable() override;
  void start() override;
  void onGui(engine::GuiPass pass) override;

  // The drift tick: moves the field by the game time since the last tick.
  void UpdateOldps();
  // The speed rule: lifetime and drift speed from the day speed (panel on) or the editor's values.
  void CalcSpeed();
  // Scores every cell.
  void CalcNoise();
  // Builds the whole field from the scores.
  void Createps();
  // Re-applies the darkness and transparency sliders to every particle's base colour.
  void ChangeColor();
  // Re-applies the size slider to every particle's base size.
  void ChangeSize();

  // The panel's sliders, each given the value it now shows; out-of-range
  // values are clamped to the slider's range, not-a-number is ignored.
  void DensitySlider(float value);       // 1..10, tenths of density
  void DarknessSlider(float value);      // 0..1
  void TransparencySlider(float value);  // -0.5..0.5
  void SizeSlider(float value);          // 0.5..2
  void SpeedSlider(float value);         // 1..10
  // One pass of the panel with every slider where it stands.
  void PanelPass();

 private:
  engine::Routine driftTicks();
  void drawPanel();
  void tellShadow(std::string_view message);
  engine::ParticleSystem& particleSystem();

  bool built_ = false;  // the start sequence has run
};

}  // namespace effects
