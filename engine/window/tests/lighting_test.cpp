// The lit look drawn in a real window and read back: meshes made in code with
// their materials, the sun's shadows, the sky, fog and the quality setting.
// Without a display every case skips itself.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_util.h"
#include "engine/window/tests/window_test_support.h"
#include "engine/window/window.h"

namespace {

using engine::Color;
using engine::Vec3;
using engine::test::rgb;

// Draws small scenes into a hidden or visible window through a shared session and judges the
// picture by its pixels. A case makes a `Session`, asserts `ready()` before it touches `renderer`,
// sets up camera, settings and meshes, then calls `shoot()`, which steps the engine one frame and
// reads the result back. `pixel()` takes a world point through the same camera to the place where
// it was drawn, so cases name spots in metres. Checks compare channels by ratio, margin or
// tolerance, and the renderer's counters tell what was drawn, uploaded or freed.
constexpr int kWidth = engine::test::GlSession::kWidth, kHeight = engine::test::GlSession::kHeight;

// The scene owns the camera; the session keeps a plain pointer to it, good for as long as that
// object lives in the scene.
struct Session : engine::test::GlSession {
  Session() : GlSession("lighting") {
    auto& o = engine.scene().create("Camera");
    o.tag = "MainCamera";
    camera = &o.addComponent<engine::Camera>();
  }
  // Hides the base `shoot()` to run a frame of 1/60 s first, so changes made to the scene or
  // settings just before the call are in the picture. Cases that count uploads or log lines must
  // count this frame too.
  std::optional<engine::RgbImage> shoot() {
    engine.frame(1.0 / 60);
    return GlSession::shoot();
  }
  // The pointer returned leads into `image`, so it must not be used once that picture is gone or
  // replaced.
  const uint8_t* pixel(const engine::RgbImage& image, Vec3 world) const {
    const engine::CameraView view = engine::viewFrom(*camera, kWidth, kHeight);
    const Vec3 s = engine::worldToScreen(view.viewProjection, view.view, world, kWidth, kHeight);
    // A point that projects outside the window gives the nearest border pixel instead of an index
    // out of range.
    return image.at(std::clamp(static_cast<int>(s.x), 0, kWidth - 1),
                    std::clamp(static_cast<int>(s.y), 0, kHeight - 1));
  }
  engine::Camera* camera = nullptr;
};

class LightingTest : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so no `Session` is made when there is no
  // display.
  void SetUp() override {
    if (!engine::displayAvailable()) GTEST_SKIP() << "no display to open a window on";
  }
};

// A flat square of `size` metres in the xz plane facing up, uv in metres, white vertices.
std::shared_ptr<engine::Mesh> square(float size, Color vertexColour = Color::white()) {
  auto m = std::make_shared<engine::Mesh>();
  const float h = size / 2;
  // Corners run 0 (-h, -h), 1 (h, -h), 2 (h, h), 3 (-h, h) in x and z; the two triangles share the
  // diagonal from 0 to 2. The indices depend on this order, and a changed winding would turn the
  // square to face down.
  for (const auto& [x, z] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
    m->vertices.push_back({{x, 0, z}, {0, 1, 0}, {x, z}, vertexColour});
  // cross(b - a, c - a) points up.
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}

// Runs from 0 to 765, so a tolerance of 12 is about 4 per channel.
int brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// Looking straight down from 20 m.
void lookDown(Session& s, float height = 20) {
  // A pitch of 90 degrees turns the view from +z to straight down; +x is then to the right in the
  // picture and +z towards its top.
  s.camera->transform().setPosition({0, height, 0});
  s.camera->transform().setEulerAngles({90, 0, 0});
}

TEST_F(LightingTest, AMeshInstanceDrawsItsMeshTintedByItsMaterialAndItsVertexColours) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  engine::Material red;
  red.tint = {0.6f, 0.05f, 0.05f, 1};
  // No highlight, which would add white and spoil the colour ratios checked below.
  red.specular = 0;
  auto& left = s.engine.scene().create("Left");
  left.transform.setPosition({-4, 0, 0});
  // This square covers x from -7 to -1 and the other 1 to 7, leaving a 2 m gap at the origin
  // through which the sky is seen.
  left.addComponent<engine::MeshInstance>(square(6), red);
  auto& right = s.engine.scene().create("Right");
  right.transform.setPosition({4, 0, 0});
  // Here the green comes from the vertices alone, while the left square has white vertices and
  // takes its red from the material.
  right.addComponent<engine::MeshInstance>(square(6, {0.05f, 1, 0.05f, 1}), engine::Material{.specular = 0});

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(s.renderer->lastDrawCount(), 2);
  const uint8_t* l = s.pixel(*image, {-4, 0, 0});
  const uint8_t* r = s.pixel(*image, {4, 0, 0});
  EXPECT_TRUE(l[0] > 100 && l[0] > 3 * l[1] && l[0] > 3 * l[2]) << rgb(l);
  EXPECT_TRUE(r[1] > 100 && r[1] > 2 * r[0] && r[1] > 2 * r[2]) << rgb(r);
  EXPECT_TRUE(engine::test::near(s.pixel(*image, {0, 0, 0}), 135, 184, 230, 8))
      << "the horizon-coloured sky between them " << rgb(s.pixel(*image, {0, 0, 0}));
}

TEST_F(LightingTest, ASharedMeshGoesUpOnceAndIsFreedWhenNothingHoldsItAnyMore) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  auto mesh = square(2);
  std::vector<engine::SceneObject*> objects;
  for (int i = 0; i < 3; ++i) {
    auto& o = s.engine.scene().create("Tile" + std::to_string(i));
    // Places the 2 m tiles at x = -3, 0 and 3, so they do not touch.
    o.transform.setPosition({static_cast<float>(i * 3 - 3), 0, 0});
    o.addComponent<engine::MeshInstance>(mesh, engine::Material{});
    objects.push_back(&o);
  }
  ASSERT_TRUE(s.shoot().has_value());
  EXPECT_EQ(s.renderer->lastDrawCount(), 3);
  // `meshUploads()` is a running total and `uploadedMeshCount()` what is on the GPU now; after the
  // mesh is freed they differ, 1 against 0.
  EXPECT_EQ(s.renderer->meshUploads(), 1);
  EXPECT_EQ(s.renderer->uploadedMeshCount(), 1);

  s.engine.frame(1.0 / 60);
  EXPECT_EQ(s.renderer->meshUploads(), 1) << "not again on the next frame";

  // Two instances go; the last one still holds the mesh.
  mesh.reset();
  // The local pointer is already dropped, so only the instances hold the mesh. Two frames pass
  // before each count is read, leaving room for both the destruction and the renderer's clean-up.
  // The entries in `objects` are not used again after this.
  s.engine.scene().destroy(*objects[0]);
  s.engine.scene().destroy(*objects[1]);
  s.engine.frame(1.0 / 60);
  s.engine.frame(1.0 / 60);
  EXPECT_EQ(s.renderer->uploadedMeshCount(), 1);
  s.engine.scene().destroy(*objects[2]);
  s.engine.frame(1.0 / 60);
  s.engine.frame(1.0 / 60);
  EXPECT_EQ(s.renderer->uploadedMeshCount(), 0);
  EXPECT_EQ(s.renderer->meshUploads(), 1);
}

TEST_F(LightingTest, AMeshWithIndicesPastItsVerticesIsLeftOutWithOneLogLine) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  auto bad = square(4);
  // The square has vertices 0 to 3, so 99 is out of range. Three indices are added to keep whole
  // triangles, 9 in all, which leaves the range as the only thing wrong.
  bad->indices.push_back(99);
  bad->indices.push_back(0);
  bad->indices.push_back(1);
  s.engine.scene().create("Bad").addComponent<engine::MeshInstance>(bad, engine::Material{});
  auto& good = s.engine.scene().create("Good");
  good.transform.setPosition({5, 0, 0});
  good.addComponent<engine::MeshInstance>(square(2), engine::Material{});
  // Starts listening before the first draw, when the bad mesh is first met; the second shot would
  // show a line repeated each frame.
  engine::test::LogLines log;
  ASSERT_TRUE(s.shoot().has_value());
  ASSERT_TRUE(s.shoot().has_value());
  EXPECT_EQ(s.renderer->lastDrawCount(), 1);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("indices past") != std::string::npos; }),
            1)
      << "once, not every frame";
}

// `darkBelow` is the expected result, kept apart from `castShadow` because a box that casts can
// still lie beyond the shadow distance.
struct CasterCase {
  const char* name;
  bool castShadow;
  bool darkBelow;
  float shadowDistance = 70;  // the camera's
};
// GoogleTest finds this by name and prints the case's name in place of its raw bytes.
void PrintTo(const CasterCase& c, std::ostream* os) { *os << c.name; }

class SunShadowTest : public LightingTest, public ::testing::WithParamInterface<CasterCase> {};

// The sun comes in at 45 degrees along +x, so a box 3 m up throws its shadow
// 3 m along x on the ground, clear of the box as seen from above.
TEST_P(SunShadowTest, ABoxUpInTheSunDarkensTheGroundWhereItsShadowFallsWhenItCastsOne) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  s.camera->shadowDistance = GetParam().shadowDistance;
  // The direction is the way the light travels. The 1.5 m box spans x -0.75 to 0.75 and y 2.25 to
  // 3.75, so its shadow covers x 1.5 to 4.5, with the sample at x = 3 in the middle. From 20 m up
  // the box itself hides the ground only to about x = 0.92.
  s.renderer->settings.sunDirection = {1, -1, 0};
  s.engine.scene().create("Ground").addComponent<engine::MeshInstance>(square(30), engine::Material{});
  auto& box = s.engine.scene().create("Box");
  box.transform.setPosition({0, 3, 0});
  box.addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{1.5f, 1.5f, 1.5f},
                                         Color{0.8f, 0.8f, 0.8f})
      .castShadow = GetParam().castShadow;

  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  const int shadowed = brightness(s.pixel(*image, {3, 0, 0}));
  const int open = brightness(s.pixel(*image, {-4, 0, 4}));
  if (GetParam().darkBelow) {
    EXPECT_LT(shadowed, open * 0.7) << rgb(s.pixel(*image, {3, 0, 0})) << " against "
                                    << rgb(s.pixel(*image, {-4, 0, 4}));
    EXPECT_GE(s.renderer->lastShadowCasterCount(), 2) << "the ground and the box";
  } else {
    EXPECT_NEAR(shadowed, open, 12);
  }
  // The mirror point of the shadow must stay lit, which catches a shadow thrown the wrong way or
  // on both sides.
  EXPECT_NEAR(brightness(s.pixel(*image, {-3, 0, 0})), open, 12) << "the sunny side of the box";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Casters, SunShadowTest,
                         ::testing::Values(CasterCase{"Casts", true, true},
                                           CasterCase{"DoesNotCast", false, false},
                                           // The box, 17 m below the eye, lies outside a 2 m square.
                                           CasterCase{"OutsideTheShadowSquare", true, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LightingTest, EmissiveGlowsWithoutTheSunAndSpecularBrightensTheHighlight) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  s.renderer->settings.sunDirection = {0, -1, 0};  // straight down: the highlight is under the eye
  const Color grey{0.2f, 0.2f, 0.2f, 1};
  const auto place = [&](const char* name, Vec3 at, engine::Material m) {
    auto& o = s.engine.scene().create(name);
    o.transform.setPosition(at);
    // Squares of 4 m round x = -2.5 and 2.5 leave 1 m between them, with the highlight's centre in
    // that gap.
    o.addComponent<engine::MeshInstance>(square(4), m);
  };
  place("Matte", {-2.5f, 0, 0}, {.tint = grey, .specular = 0});
  place("Shiny", {2.5f, 0, 0}, {.tint = grey, .specular = 1, .shininess = 8});
  place("Lamp", {-2.5f, 0, 5}, {.tint = grey, .specular = 0, .emissive = {0.8f, 0.3f, 0}});
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // Matte and shiny are read 1 m either side of the point under the eye, about 2.9 degrees off the
  // vertical, so the geometry is the same for both and only the specular term differs.
  const uint8_t* matte = s.pixel(*image, {-1, 0, 0});
  const uint8_t* shiny = s.pixel(*image, {1, 0, 0});
  const uint8_t* lamp = s.pixel(*image, {-2.5f, 0, 5});
  EXPECT_GT(brightness(shiny), brightness(matte) + 60) << rgb(shiny) << " against " << rgb(matte);
  EXPECT_GT(lamp[0], matte[0] + 60) << rgb(lamp);
  EXPECT_GT(lamp[0], lamp[2] + 60) << "orange " << rgb(lamp);

  // With the sun below the ground, the lamp keeps its glow and the matte square only its ambient light.
  s.renderer->settings.sunDirection = {0, 1, 0};
  // A separate picture, so `matte` still points into the daylight one for the comparison below.
  const auto night = s.shoot();
  ASSERT_TRUE(night.has_value());
  EXPECT_LT(brightness(s.pixel(*night, {-1, 0, 0})), brightness(matte));
  EXPECT_GT(s.pixel(*night, {-2.5f, 0, 5})[0], s.pixel(*night, {-1, 0, 0})[0] + 60);
}

TEST_F(LightingTest, ATexturedSurfaceShowsItsPictureTiledAndTheTextureGoesUpOnce) {
  Session s;
  ASSERT_TRUE(s.ready());
  lookDown(s);
  const engine::Material grass{.texture = engine::SurfaceTexture::Grass, .uvScale = 0.5f, .specular = 0};
  for (const float x : {-4.0f, 4.0f}) {
    auto& o = s.engine.scene().create("Lawn");
    o.transform.setPosition({x, 0, 0});
    o.addComponent<engine::MeshInstance>(square(7), grass);
  }
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // Two lawns use the same texture, so one upload shows that it is shared.
  EXPECT_EQ(s.renderer->textureUploads(), 1);
  std::set<int> colours;
  int green = 0, all = 0;
  for (int y = 90; y < 150; ++y)
    for (int x = 90; x < 150; ++x, ++all) {
      const uint8_t* p = image->at(x, y);
      // Packs the three channels into one number, so that the set counts distinct colours.
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      // A true comparison adds 1. The block has 60 x 60 = 3600 pixels, of which more than 3240
      // must be clearly green.
      green += p[1] > p[0] + 15 && p[1] > p[2] + 15;
    }
  EXPECT_GT(colours.size(), 100u) << "a picture, not a flat colour";
  EXPECT_GT(green, all * 9 / 10);
}

TEST_F(LightingTest, SkyRunsFromTheHorizonColourToTheZenithAndShowsTheSun) {
  Session s;
  ASSERT_TRUE(s.ready());
  // The light travels towards +z, the way the camera looks, which keeps the sun's disc out of this
  // first picture.
  s.renderer->settings.sunDirection = {0, -0.5f, 1};  // the sun behind the eye
  s.camera->transform().setEulerAngles({-20, 0, 0});  // looking a little up
  auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  const engine::RenderSettings& r = s.renderer->settings;
  const auto channel = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  // Row 0 is the top of the picture.
  const uint8_t* top = image->at(kWidth / 2, 2);
  const uint8_t* bottom = image->at(5, kHeight - 2);
  EXPECT_TRUE(engine::test::near(bottom, channel(r.sky.r), channel(r.sky.g), channel(r.sky.b), 10))
      << "the horizon " << rgb(bottom);
  EXPECT_LT(top[0], bottom[0] - 15) << "a deeper blue overhead: " << rgb(top) << " against " << rgb(bottom);

  s.renderer->settings.sunDirection = {0, -0.5f, -1};  // the sun ahead, 26.6 degrees up
  // Replaces the picture that `top` and `bottom` point into, so neither may be read from here on.
  image = s.shoot();
  ASSERT_TRUE(image.has_value());
  // The sun stands against the light's direction, here (0, 0.5, 1). Starting from the camera's own
  // position makes the point lie in that direction as seen by the eye, 6.6 degrees above the
  // centre of a view pitched up by 20.
  const Vec3 sunAt = s.camera->transform().position() + Vec3{0, 0.5f, 1} * 100;
  const uint8_t* sun = s.pixel(*image, sunAt);
  EXPECT_GT(std::min({sun[0], sun[1], sun[2]}), 240) << rgb(sun);
}

TEST_F(LightingTest, FogTurnsFarSurfacesIntoTheSkyAtTheHorizon) {
  Session s;
  ASSERT_TRUE(s.ready());
  s.renderer->settings.fogStart = 50;
  s.renderer->settings.fogEnd = 300;
  s.renderer->setQuality(engine::GraphicsQuality::Low);  // the scene's own fog distances
  const engine::Material dark{.tint = {0.05f, 0.05f, 0.05f, 1}, .specular = 0};
  // A near wall to the left, a far one to the right.
  for (const float z : {20.0f, 295.0f}) {
    auto& o = s.engine.scene().create("Wall");
    // Position and scale grow with z, so both walls look equally large: 6 m wide at 20 m and 88.5
    // m at 295 m. Seen from the eye they lie on opposite sides and do not overlap.
    o.transform.setPosition({z < 100 ? -5 : z / 3, 0, z});
    o.transform.setEulerAngles({-90, 0, 0});  // facing the camera
    o.transform.setLocalScale({z, 1, z});
    o.addComponent<engine::MeshInstance>(square(0.3f), dark);
  }
  const auto image = s.shoot();
  ASSERT_TRUE(image.has_value());
  const uint8_t* nearWall = s.pixel(*image, {-5, 0, 20});
  const uint8_t* farWall = s.pixel(*image, {295.0f / 3, 0, 295});
  EXPECT_LT(brightness(nearWall), 150) << rgb(nearWall);
  // At depth 295 the fog is (295 - 50) / (300 - 50) = 98% of the way to its end, and the straight
  // distance of about 311 m is past it, so the near-black wall must match the sky.
  EXPECT_TRUE(engine::test::near(farWall, 135, 184, 230, 6)) << "the horizon sky " << rgb(farWall);
}

// A dark box's slanted edge over the sky: with multisampling its edge pixels
// are blends of the two, without it each pixel is one or the other.
int blendedEdgePixels(const engine::RgbImage& image) {
  int n = 0;
  for (int y = 40; y < 200; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = image.at(x, y);
      const bool box = p[0] < 40 && p[1] < 40 && p[2] < 40;
      const bool sky = p[2] > 200;
      // What is neither near black nor bright blue counts as a blend. This holds only while the
      // box is kept dark and nothing else is in view.
      n += !box && !sky;
    }
  return n;
}

TEST_F(LightingTest, QualityAppliesAtOnceFromTheSetterAndFromTheStoredSetting) {
  Session s;
  ASSERT_TRUE(s.ready());
  // Reading the renderer's name needs a current GL context, which the session has made by now.
  EXPECT_EQ(s.renderer->quality(),
            engine::defaultQualityFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
      << "nothing stored: the renderer's default";
  s.renderer->settings.sunDirection = {0, 1, 0};  // no sun on the box: it stays near black
  auto& box = s.engine.scene().create("Box");
  box.transform.setPosition({0, 0, 6});
  // The roll slants the edges across the pixel grid; upright ones could fall between pixels and
  // leave nothing to blend.
  box.transform.setEulerAngles({0, 0, 20});
  box.addComponent<engine::MeshRenderer>(engine::Primitive::Box, Vec3{3, 3, 3}, Color{0.02f, 0.02f, 0.02f});
  // Both ambient lights are turned down as well, so the box's faces stay under the limit of 40 per
  // channel.
  s.renderer->settings.groundAmbient = s.renderer->settings.ambient = {0.05f, 0.05f, 0.05f};

  s.renderer->setQuality(engine::GraphicsQuality::Low);
  const auto low = s.shoot();
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(s.renderer->qualitySettings().samples, 0);
  EXPECT_LT(blendedEdgePixels(*low), 10);

  engine::test::ScratchFolder folder;
  ASSERT_TRUE(engine::PreferenceStore::open(folder.file("prefs.sqlite")));
  // Only the stored value changes here, with no call to `setQuality`, so the frame inside the next
  // `shoot()` has to pick it up by itself.
  engine::storeQuality(engine::GraphicsQuality::High);
  const auto high = s.shoot();
  // Closed before the assertion on the picture, since a failed one returns from the test and would
  // leave the store open for later tests.
  engine::PreferenceStore::close();
  ASSERT_TRUE(high.has_value());
  EXPECT_EQ(s.renderer->quality(), engine::GraphicsQuality::High);
  EXPECT_EQ(s.renderer->qualitySettings().samples, 4);
  EXPECT_GT(blendedEdgePixels(*high), 100) << "smoothed edges";
  EXPECT_EQ(engine::cloudDensityFactor(), 1);

  s.renderer->setQuality(engine::GraphicsQuality::Medium);
  ASSERT_TRUE(s.shoot().has_value());
  EXPECT_EQ(s.renderer->qualitySettings().samples, 2);
  EXPECT_EQ(engine::cloudDensityFactor(), engine::settingsFor(engine::GraphicsQuality::Medium).cloudDensity);
  // The factor is global and outlives the session, so it is put back to 1 for the tests that
  // follow.
  engine::setCloudDensityFactor(1);
}

}  // namespace
