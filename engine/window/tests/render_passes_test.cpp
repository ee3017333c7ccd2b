// The renderer's particle, projector and sprite passes, drawn in a real window
// and read back. Without a display every case skips itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/png_util.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/window/tests/window_test_support.h"
#include "engine/window/window.h"

namespace {

using engine::test::rgb;

using engine::Color;
using engine::Vec3;

// An engine drawing into a small window, with a main camera.
struct Session : engine::test::GlSession {
  Session() : GlSession("render passes") {
    auto& o = engine.scene().create("Camera");
    o.tag = "MainCamera";
    camera = &o.addComponent<engine::Camera>();
    // A sky of one colour, so any pixel of it can be compared with that colour.
    if (renderer) renderer->settings.skyZenith = renderer->settings.sky;
  }
  // Draws a frame and reads it back.
  std::optional<engine::RgbImage> shoot() {
    engine.frame(1.0 / 60);
    return GlSession::shoot();
  }
  // The pixel a world point lands on.
  const uint8_t* pixel(const engine::RgbImage& image, Vec3 world) const {
    constexpr int kWidth = GlSession::kWidth, kHeight = GlSession::kHeight;
    const engine::CameraView view = engine::viewFrom(*camera, kWidth, kHeight);
    const Vec3 s = engine::worldToScreen(view.viewProjection, view.view, world, kWidth, kHeight);
    const int x = std::clamp(static_cast<int>(s.x), 0, kWidth - 1);
    const int y = std::clamp(static_cast<int>(s.y), 0, kHeight - 1);
    return image.at(x, y);
  }

  engine::Camera* camera = nullptr;
};

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128.
int channel(float v) { return static_cast<int>(v * 255 + 0.5f); }
// The tolerance holds for each channel by itself and includes its limit: with 3, a red of 252
// still passes for 255.
bool near(const uint8_t* p, int r, int g, int b, int tol = 3) {
  return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}
bool isSky(const uint8_t* p, const Color& sky) {
  return near(p, channel(sky.r), channel(sky.g), channel(sky.b));
}

class RenderPassesTest : public ::testing::Test {
 protected:
  // The skip sits in SetUp because gtest then leaves out the test body, which would otherwise try
  // to open a window.
  void SetUp() override {
    if (!engine::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  }
};

// With `remaining` left at 1 the particle is alive; 0 makes a spent one.
engine::Particle puff(Vec3 position, float size, engine::Color32 color, float remaining = 1) {
  engine::Particle p;
  p.position = position;
  p.size = size;
  p.color = color;
  p.remainingLifetime = remaining;
  return p;
}

// Both ways of drawing particles: instanced, and as one stream of corners.
class ParticlePathTest : public RenderPassesTest, public ::testing::WithParamInterface<bool> {};

// The white puff has a radius of 2 m. The probe at (1.85, 1.85) is about 2.62 m from its centre,
// outside the circle but within the quad's 2 m half side, so it tells a round puff from a square
// one.
TEST_P(ParticlePathTest, ParticlesDrawSoftRoundPuffsWhereTheyAreAndNothingElsewhere) {
  Session s;
  ASSERT_TRUE(s.ready());
  s.renderer->setInstancedParticles(GetParam());
  const Color sky = s.renderer->settings.sky;
  // A white puff 4 m wide straight ahead, a spent red one to its right, a live green one above behind the
  // eye.
  const engine::Particle puffs[] = {puff({0, 0, 10}, 4, {255, 255, 255, 255}),
                                    puff({3.5f, 0, 10}, 2, {255, 0, 0, 255}, 0),
                                    puff({0, 2, -10}, 4, {0, 255, 0, 255})};
  s.engine.scene().create("Puffs").addComponent<engine::ParticleSystem>().setParticles(puffs);

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->lastParticleBatches(), 1);
  EXPECT_EQ(s.renderer->lastParticleCount(), 1) << "the spent one and the one behind are left out";

  const uint8_t* centre = s.pixel(*image, {0, 0, 10});
  EXPECT_TRUE(near(centre, 255, 255, 255)) << rgb(centre);
  // Halfway out the puff is part sky, part white: a soft edge.
  const uint8_t* half = s.pixel(*image, {1.2f, 0, 10});
  // The probe is 1.2 m out of 2 m. The two bounds only ask for something clearly between sky and
  // white, not for a certain falloff curve.
  EXPECT_GT(half[0], channel(sky.r) + 10) << rgb(half);
  EXPECT_LT(half[0], 250) << rgb(half);
  // The corner of the quad lies outside the circle: round, not square.
  EXPECT_TRUE(isSky(s.pixel(*image, {1.85f, 1.85f, 10}), sky)) << rgb(s.pixel(*image, {1.85f, 1.85f, 10}));
  // The spent puff would cover x from 2.5 to 4.5, clear of the white one that ends at 2, so any
  // colour here could only come from it.
  EXPECT_TRUE(isSky(s.pixel(*image, {3.5f, 0, 10}), sky)) << "the spent particle";
  EXPECT_TRUE(isSky(image->at(2, 2), sky));
}

INSTANTIATE_TEST_SUITE_P(Paths, ParticlePathTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Instanced" : "Stream"); });

TEST_F(RenderPassesTest, ParticlesOnAnInactiveObjectAreNotDrawn) {
  Session s;
  ASSERT_TRUE(s.ready());
  const engine::Particle puffs[] = {puff({0, 0, 10}, 4, {255, 255, 255, 255})};
  auto& o = s.engine.scene().create("Puffs");
  o.addComponent<engine::ParticleSystem>().setParticles(puffs);
  // The particles are set and alive, so only the inactive object can keep them from being drawn.
  o.setActive(false);
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->lastParticleBatches(), 0);
  EXPECT_TRUE(isSky(s.pixel(*image, {0, 0, 10}), s.renderer->settings.sky));
}

// Looking straight down from 20 m onto a grey plane 40 m wide (lit well below
// white, so no channel saturates and darkening shows in proportion); a projector
// 10 m up looks straight down too, its box 10 m by 10 m round the origin.
struct ShadowScene {
  explicit ShadowScene(Session& s) {
    s.camera->transform().setPosition({0, 20, 0});
    s.camera->transform().setEulerAngles({90, 0, 0});
    s.engine.scene().create("Ground").addComponent<engine::MeshRenderer>(engine::Primitive::Plane,
                                                                         Vec3{40, 1, 40}, Color::gray());
    auto& o = s.engine.scene().create("Shadow");
    o.transform.setPosition({0, 10, 0});
    o.transform.setEulerAngles({90, 0, 0});
    projector = &o.addComponent<engine::Projector>();
    // This is half the box's side: 5 covers -5 to 5. From a height of 10 m the far plane at 20
    // reaches down to y = -10, well past the ground at 0.
    projector->orthographicSize = 5;
    projector->nearClipPlane = 0;
    projector->farClipPlane = 20;
  }
  // Every texel the grey `g`.
  static std::shared_ptr<engine::Texture> grey(int w, int h, uint8_t g) {
    auto t = std::make_shared<engine::Texture>(w, h);
    // Fills three of a texel's four bytes and leaves the alpha as Texture set it.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::fill_n(t->at(x, y), 3, g);
    return t;
  }
  // Points at a component held by the session's scene, so the Session has to outlive this struct.
  engine::Projector* projector;
};

struct StrengthCase {
  const char* name;
  float transparency;
  float keptInside;  // share of the plain ground's light left inside the box
};

// A channel of the picture with its light scaled by `k`: the shade works in
// linear light, and the picture holds sRGB.
float scaledChannel(uint8_t srgb, float k) {
  return engine::linearToSrgb(k * engine::srgbToLinear(srgb / 255.0f)) * 255;
}
void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.name; }

class ProjectorStrengthTest : public RenderPassesTest, public ::testing::WithParamInterface<StrengthCase> {};

TEST_P(ProjectorStrengthTest, ABlackTextureDarkensThePlaneInsideTheBoxOnlyByTheTransparency) {
  Session s;
  ASSERT_TRUE(s.ready());
  ShadowScene scene(s);
  scene.projector->material.setTexture("_ShadowTex", ShadowScene::grey(4, 4, 0));
  scene.projector->material.setFloat("_Transparency", GetParam().transparency);
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());

  const uint8_t* outside = s.pixel(*image, {8, 0, 0});
  const uint8_t* outsideFar = s.pixel(*image, {0, 0, -7});
  const uint8_t* inside = s.pixel(*image, {3, 0, 3});
  const uint8_t* centre = s.pixel(*image, {0, 0, 0});
  ASSERT_GT(outside[0], 100) << "the lit ground " << rgb(outside);
  EXPECT_TRUE(near(outsideFar, outside[0], outside[1], outside[2])) << rgb(outsideFar);
  for (const uint8_t* p : {inside, centre})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], scaledChannel(outside[c], GetParam().keptInside), 3) << rgb(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectorStrengthTest,
                         ::testing::Values(StrengthCase{"Full", 1, 0}, StrengthCase{"Half", 0.5f, 0.5f},
                                           StrengthCase{"None", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first projector is drawn with the meshes, the others as passes of their own: all must show.
TEST_F(RenderPassesTest, EachOfSeveralProjectorsDarkensItsOwnBox) {
  Session s;
  ASSERT_TRUE(s.ready());
  ShadowScene scene(s);
  scene.projector->material.setTexture("_ShadowTex", ShadowScene::grey(4, 4, 0));
  scene.projector->orthographicSize = 2;  // 4 m square round the origin
  auto& second = s.engine.scene().create("SecondShadow");
  second.transform.setPosition({7, 10, 0});
  second.transform.setEulerAngles({90, 0, 0});
  auto& p2 = second.addComponent<engine::Projector>();
  p2.orthographicSize = 2;
  p2.farClipPlane = 20;
  p2.material.setTexture("_ShadowTex", ShadowScene::grey(4, 4, 0));
  p2.material.setFloat("_Transparency", 0.5f);

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->lastProjectorCount(), 2);
  const uint8_t* lit = s.pixel(*image, {-7, 0, 0});
  ASSERT_GT(lit[0], 100) << rgb(lit);
  EXPECT_LT(s.pixel(*image, {0, 0, 0})[0], 5) << rgb(s.pixel(*image, {0, 0, 0}));
  EXPECT_NEAR(s.pixel(*image, {7, 0, 0})[0], scaledChannel(lit[0], 0.5f), 3)
      << rgb(s.pixel(*image, {7, 0, 0}));
  EXPECT_TRUE(near(s.pixel(*image, {3.5f, 0, 0}), lit[0], lit[1], lit[2])) << "between the boxes";
}

TEST_F(RenderPassesTest, ProjectorDriftShiftsThePictureAlongItsUpAxis) {
  Session s;
  ASSERT_TRUE(s.ready());
  ShadowScene scene(s);
  // Bottom row black (the box's -z half), top row white.
  auto tex = ShadowScene::grey(1, 2, 255);
  // Turned to face down, the projector has its up axis along +z, so row 0 falls on the -z half.
  // The probes at z = -2.5 and 2.5 sit in the middle of the two rows, away from the blend between
  // them.
  std::fill_n(tex->at(0, 0), 3, 0);
  scene.projector->material.setTexture("_ShadowTex", tex);

  auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_LT(s.pixel(*image, {0, 0, -2.5f})[0], 20) << rgb(s.pixel(*image, {0, 0, -2.5f}));
  EXPECT_GT(s.pixel(*image, {0, 0, 2.5f})[0], 100) << rgb(s.pixel(*image, {0, 0, 2.5f}));

  // Half a picture is one of the two rows, so black and white change places. The row pushed out at
  // one end has to come back at the other: if the texture were clamped at its edge, both probes
  // would read the same.
  scene.projector->material.setFloat("_Distance", 0.5f);
  image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_GT(s.pixel(*image, {0, 0, -2.5f})[0], 100) << rgb(s.pixel(*image, {0, 0, -2.5f}));
  EXPECT_LT(s.pixel(*image, {0, 0, 2.5f})[0], 20) << rgb(s.pixel(*image, {0, 0, 2.5f}));
}

TEST_F(RenderPassesTest, ProjectorTextureGoesUpAgainOnlyWhenItsVersionChanges) {
  Session s;
  ASSERT_TRUE(s.ready());
  ShadowScene scene(s);
  auto tex = ShadowScene::grey(4, 4, 255);
  scene.projector->material.setTexture("_ShadowTex", tex);

  auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // Kept as a number because `image` is replaced further down.
  const int litGround = s.pixel(*image, {0, 0, 0})[0];
  EXPECT_EQ(s.renderer->lastProjectorCount(), 1);
  // One more frame with nothing changed: the upload count must stay at 1.
  s.engine.frame(1.0 / 60);
  EXPECT_EQ(s.renderer->textureUploads(), 1);

  // Painted black, but not marked: the picture on the GPU stays white.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) std::fill_n(tex->at(x, y), 3, 0);
  image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->textureUploads(), 1);
  EXPECT_NEAR(s.pixel(*image, {0, 0, 0})[0], litGround, 2);

  // Raising the version is what tells the renderer that the texels changed. Code that paints into
  // a texture already drawn must do this, or the old picture stays on screen.
  ++tex->version;
  image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // The count runs on over frames: one upload for the first picture and one for the new version.
  EXPECT_EQ(s.renderer->textureUploads(), 2);
  EXPECT_LT(s.pixel(*image, {0, 0, 0})[0], 10);
}

// A surface texture goes up on the frame its mesh is first drawn; the
// projector's picture must stay bound for that frame's meshes all the same.
TEST_F(RenderPassesTest, AFrameThatFirstDrawsASurfaceTextureShadesAsTheNextDoes) {
  Session s;
  ASSERT_TRUE(s.ready());
  auto square = std::make_shared<engine::Mesh>();
  for (const auto& [x, z] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
    square->vertices.push_back({{x, 0.01f, z}, {0, 1, 0}, {x, z}, Color::white()});
  square->indices = {0, 2, 1, 0, 3, 2};
  // Drawn before the ground, so the ground comes after the texture's upload.
  s.engine.scene().create("Patch").addComponent<engine::MeshInstance>(
      square, engine::Material{.texture = engine::SurfaceTexture::Grass, .specular = 0});
  ShadowScene scene(s);
  scene.projector->material.setTexture("_ShadowTex", ShadowScene::grey(4, 4, 255));  // darkens nothing

  const auto first = s.shoot();
  const auto second = s.shoot();
  ASSERT_TRUE(first.has_value() && second.has_value());
  const uint8_t* outside = s.pixel(*first, {8, 0, 0});
  const uint8_t* inside = s.pixel(*first, {3, 0, 3});
  EXPECT_TRUE(near(inside, outside[0], outside[1], outside[2])) << rgb(inside) << " and " << rgb(outside);
  size_t differing = 0;
  for (size_t i = 0; i < first->rgb.size(); ++i) differing += first->rgb[i] != second->rgb[i];
  EXPECT_EQ(differing, 0u) << "of " << first->rgb.size() << " colour values";
}

TEST_F(RenderPassesTest, SpriteDrawsItsTextureUnlitWithItsClearTexelsShowingTheSky) {
  Session s;
  ASSERT_TRUE(s.ready());
  const Color sky = s.renderer->settings.sky;
  // 2 x 2: bottom left red, bottom right green, top left blue, top right clear.
  auto tex = std::make_shared<engine::Texture>(2, 2);
  // The clear texel is white with alpha 0, so if alpha were ignored it would show up as white and
  // not as sky.
  const uint8_t texels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
  // i % 2 is the column and i / 2 the row, counted from the bottom: i = 2 goes to (0, 1), the top
  // left.
  for (int i = 0; i < 4; ++i) std::copy_n(texels[i], 4, tex->at(i % 2, i / 2));
  auto& o = s.engine.scene().create("Sign");
  o.transform.setPosition({0, 0, 5});
  o.addComponent<engine::SpriteRenderer>(tex, 4, 4);

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->lastSpriteCount(), 1);
  // The quad spans -2 to 2 both ways, so each texel covers 2 m and these probes at 1 m hit texel
  // centres, where neighbouring colours don't mix in.
  const uint8_t* bottomLeft = s.pixel(*image, {-1, -1, 5});
  const uint8_t* bottomRight = s.pixel(*image, {1, -1, 5});
  const uint8_t* topLeft = s.pixel(*image, {-1, 1, 5});
  const uint8_t* topRight = s.pixel(*image, {1, 1, 5});
  EXPECT_TRUE(near(bottomLeft, 255, 0, 0)) << rgb(bottomLeft);
  EXPECT_TRUE(near(bottomRight, 0, 255, 0)) << rgb(bottomRight);
  EXPECT_TRUE(near(topLeft, 0, 0, 255)) << rgb(topLeft);
  EXPECT_TRUE(isSky(topRight, sky)) << rgb(topRight);
  EXPECT_TRUE(isSky(s.pixel(*image, {3, 0, 5}), sky)) << "outside the quad";
}

TEST_F(RenderPassesTest, DisabledSpriteAndPlainQuadWithoutTexture) {
  Session s;
  ASSERT_TRUE(s.ready());
  auto& left = s.engine.scene().create("Plain");
  left.transform.setPosition({-1.5f, 0, 5});
  // With no texture the quad is filled with its plain colour. It covers x from -2 to -1, apart
  // from the hidden one at 1 to 2.
  left.addComponent<engine::SpriteRenderer>(nullptr, 1, 1, Color{1, 1, 0});
  auto& right = s.engine.scene().create("Hidden");
  right.transform.setPosition({1.5f, 0, 5});
  // Only the component is switched off and its object stays active, so this checks the sprite's
  // own `enabled` flag.
  right.addComponent<engine::SpriteRenderer>(nullptr, 1, 1, Color{1, 0, 1}).enabled = false;

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // The disabled sprite must be left out of the count as well as out of the picture.
  EXPECT_EQ(s.renderer->lastSpriteCount(), 1);
  EXPECT_TRUE(near(s.pixel(*image, {-1.5f, 0, 5}), 255, 255, 0)) << rgb(s.pixel(*image, {-1.5f, 0, 5}));
  EXPECT_TRUE(isSky(s.pixel(*image, {1.5f, 0, 5}), s.renderer->settings.sky));
}

}  // namespace
