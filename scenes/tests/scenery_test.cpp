// The sky over the courses (clouds following the driven vehicle, their shadow
// thrown down) and the nitro pickups' arrow sprite.
#include "scenes/scenery.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "course/nitro_pickup.h"
#include "driving/play_ui.h"
#include "effects/clouds.h"
#include "effects/fin_spinner.h"
#include "effects/shadows.h"
#include "effects/turning_sky.h"
#include "engine/base/files.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"
#include "scenes/course_loader.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::Vec3;

// One point to sample, given as fractions of the texture's size so that the cases do not depend on
// its resolution. v grows towards the top: BottomCorner is at 0.02, TopCorner at 0.98.
struct Texel {
  const char* name;
  float u, v;
  bool arrow;  // part of a chevron's stroke: opaque bright cyan; else mostly clear
};
// Makes GoogleTest print the point's name rather than the bytes of the struct.
void PrintTo(const Texel& t, std::ostream* os) { *os << t.name; }

class NitroArrowTexel : public ::testing::TestWithParam<Texel> {};

// Two chevrons pointing up the texture: apexes on the middle column above the ends of their arms.
TEST_P(NitroArrowTexel, ChevronsPointUpTheTextureInCyanOnAClearGround) {
  const auto tex = scenes::nitroArrowTexture();
  ASSERT_NE(tex, nullptr);
  // Four bytes for each texel. The width is cast first so that the whole product is worked out as
  // size_t.
  ASSERT_EQ(tex->rgba.size(), static_cast<size_t>(tex->width) * tex->height * 4);
  const Texel& t = GetParam();
  // The casts round down: at a width of 128, u = 0.98 gives column 125. u and v must stay below 1,
  // as 1.0 would give an index one past the last column or row.
  const uint8_t* px = tex->at(static_cast<int>(t.u * tex->width), static_cast<int>(t.v * tex->height));
  // A stroke must be fully opaque, while the ground only has to stay under half opacity, which
  // leaves room for soft edges round the strokes.
  if (t.arrow) {
    EXPECT_EQ(px[3], 255);
    EXPECT_GE(px[1], 220);
    EXPECT_GE(px[2], 220);
    EXPECT_LT(px[0], px[1]) << "cyan: less red than green";
  } else {
    EXPECT_LT(px[3], 128);
  }
}

// The lower chevron has its apex at v = 0.60 and its arm ends at 0.29, mirrored about the middle
// at u = 0.19 and 0.81. The point at v = 0.40 lies between those arms, so a filled triangle would
// fail there, and one turned upside down would fail at the arm ends.
INSTANTIATE_TEST_SUITE_P(Texels, NitroArrowTexel,
                         ::testing::Values(Texel{"LowerApex", 0.5f, 0.60f, true},
                                           Texel{"UpperApex", 0.5f, 0.84f, true},
                                           Texel{"LowerLeftArmEnd", 0.19f, 0.29f, true},
                                           Texel{"LowerRightArmEnd", 0.81f, 0.29f, true},
                                           Texel{"InsideTheLowerV", 0.5f, 0.40f, false},
                                           Texel{"AboveTheLeftArms", 0.2f, 0.75f, false},
                                           Texel{"BottomCorner", 0.02f, 0.02f, false},
                                           Texel{"TopCorner", 0.98f, 0.98f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NitroPickup, CarriesTheArrowSpriteAlongItsHeadingUntilTaken) {
  world::CourseData c;
  // One pickup at (10, 0, 20) with yaw 90. The rest of the course stays at its defaults, and
  // pickups are numbered from 0, hence "Nitro 0" below.
  c.nitros.push_back({{{10, 0, 20}, 90}, 75});
  engine::Engine e;
  SceneObject& root = scenes::buildCourse(e.scene(), c, "Course", {});
  SceneObject* pickup = root.findChild("Nitro 0");
  ASSERT_NE(pickup, nullptr);
  auto* sprite = pickup->getComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->enabled);
  // Compares pointers: the sprite must hold the same texture object that a later call returns, not
  // an equal copy.
  EXPECT_EQ(sprite->texture, scenes::nitroArrowTexture());
  EXPECT_EQ(sprite->facing, engine::SpriteFacing::Object);
  // The texture's up runs along the pickup's heading (+x at yaw 90), rising off the road.
  const Vec3 up = pickup->transform.rotation() * (sprite->rotation * Vec3::up());
  // For unit vectors, a dot product above 0.8 means within about 37 degrees of the heading. That
  // leaves room for the tilt off the road, which the check on up.y asks for.
  EXPECT_GT(engine::dot(up, pickup->transform.forward()), 0.8f);
  EXPECT_NEAR(pickup->transform.forward().x, 1, 1e-4f);
  EXPECT_GT(up.y, 0);

  // Taking the pickup must switch its sprite off; the component itself is still there to be read
  // afterwards.
  pickup->getComponent<course::nos>()->NOSDESTROY();
  EXPECT_FALSE(sprite->enabled);
}

// Two vehicle models tagged "Player" as the showroom has them: one shown, one off.
struct SkyScene {
  engine::Engine e;
  SceneObject* shown;
  SceneObject* other;
  SceneObject* sky;

  // The vehicles stand far apart so that a test can tell which one the sky is at. The Bus is
  // switched off before the sky is added, and the one frame lets the sky find its vehicle, so each
  // test starts with the Truck already followed.
  SkyScene() {
    shown = &e.scene().create("Truck");
    shown->tag = "Player";
    shown->transform.setPosition({100, 5, 200});
    other = &e.scene().create("Bus");
    other->tag = "Player";
    other->transform.setPosition({-40, 2, 10});
    other->setActive(false);
    sky = &scenes::addCloudySky(e.scene(), {100, 5, 200});
    e.frame(1.0 / 60);
  }
};

TEST(CloudySky, FollowsWhicheverVehicleIsDrivenAndTurnsSlowly) {
  SkyScene s;
  auto* scs = s.sky->getComponent<effects::SCS>();
  ASSERT_NE(scs, nullptr);
  // Both objects carry the tag, so the tag alone does not decide; the active one has to be picked.
  EXPECT_EQ(scs->Player, s.shown);
  EXPECT_GT(scs->CloudsSpeed, 0);
  EXPECT_LT(scs->CloudsSpeed, 5) << "a slow turn";

  // Swaps the driven vehicle as the showroom would, and a single frame must be enough for the sky
  // to move over to the Bus.
  s.shown->setActive(false);
  s.other->setActive(true);
  s.e.frame(1.0 / 60);
  EXPECT_EQ(scs->Player, s.other);
  const Vec3 at = s.sky->transform.position();
  EXPECT_NEAR(at.x, -40, 1e-3f);
  EXPECT_NEAR(at.z, 10, 1e-3f);

  // The clouds' particles stay in the world, so the field and its shadow stay
  // with them while the sky object moves and turns.
  SceneObject* field = s.e.scene().find("Clouds");
  ASSERT_NE(field, nullptr);
  // The field's position and the shadow's direction are copied before the run, to be compared with
  // their values after two seconds of turning.
  const Vec3 fieldAt = field->transform.position();
  const Vec3 shadowForward = field->findChild("Shadow")->transform.forward();
  s.e.runFor(2.0, 1.0 / 60);
  // The field was left at the start's x of 100 although the sky had already moved to the Bus at
  // -40.
  EXPECT_NEAR(fieldAt.x, 100, 1e-3f);
  EXPECT_NEAR(field->transform.position().x, fieldAt.x, 1e-4f);
  EXPECT_NEAR(field->transform.position().z, fieldAt.z, 1e-4f);
  EXPECT_NEAR(field->findChild("Shadow")->transform.forward().y, shadowForward.y, 1e-6f);
  // The shadow looks down, so a turn with the sky would swing its up vector away from +z while
  // leaving its forward vector unchanged; this check is the one that notices.
  EXPECT_NEAR(field->findChild("Shadow")->transform.up().z, 1, 1e-4f) << "not turned with the sky";
}

TEST(CloudySky, CloudsFillTheSkyAboveTheStartWithoutTheirPanel) {
  SkyScene s;
  SceneObject* field = s.e.scene().find("Clouds");
  ASSERT_NE(field, nullptr);
  auto* clouds = field->getComponent<effects::Clouds>();
  ASSERT_NE(clouds, nullptr);
  EXPECT_FALSE(clouds->show_gui);
  const auto& particles = field->getComponent<engine::ParticleSystem>()->particles();
  // Must come before the search for the lowest puff: with no particles, the starting value of 1e9
  // would pass the height check.
  ASSERT_GT(particles.size(), 1000u);
  // Every puff stays clear of the road: its lowest edge well above the start.
  float lowest = 1e9f;
  // Half the size is taken as a puff's radius: one centred at y = 60 with size 40 reaches down to
  // 40.
  for (const engine::Particle& p : particles) lowest = std::min(lowest, p.position.y - p.size / 2);

  // 5 is the height of the start given to addCloudySky, so no puff may reach below 25.
  EXPECT_GT(lowest, 5 + 20.0f);
}

TEST(CloudySky, ShadowLooksStraightDownOntoTheRoadBelow) {
  SkyScene s;
  SceneObject* shadow = s.e.scene().find("Clouds")->findChild("Shadow");
  ASSERT_NE(shadow, nullptr);
  ASSERT_NE(shadow->getComponent<effects::Shadows>(), nullptr);
  auto* projector = shadow->getComponent<engine::Projector>();
  ASSERT_NE(projector, nullptr);
  // A forward vector with y = -1 points straight down.
  EXPECT_NEAR(projector->transform().forward().y, -1, 1e-4f);
  EXPECT_NEAR(projector->transform().up().z, 1, 1e-4f) << "the texture's rows run with the drift";
  ASSERT_NE(projector->material.texture("_ShadowTex"), nullptr);

  const engine::ProjectorView view = engine::projectorView(*projector);
  // The points are the start itself, a place 35 lower, and one 400 away along both x and z, about
  // 566 in a straight line. The projection has to reach far enough down and wide enough for all
  // three.
  for (const Vec3 ground : {Vec3{100, 5, 200}, Vec3{100, -30, 200}, Vec3{500, 5, 600}})
    EXPECT_TRUE(engine::projectorSample(view, ground).inside)
        << ground.x << " " << ground.y << " " << ground.z;
}

// In the driving scene the sky follows the model the showroom put out, whichever it is.
TEST(CloudySky, InTheDrivingSceneFollowsTheStoredModel) {
  char pattern[] = "/tmp/brambleyard-scenery-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(engine::PreferenceStore::open((dir / "prefs.sqlite").string()));
  engine::Files::setAssetFolder(fs::path(BY_SOURCE_DIR) / "assets");
  {
    // The engine lives in an inner block so that it is destroyed before the store is closed and
    // the folder removed.
    engine::Engine e;
    scenes::registerOperations();
    scenes::registerScenes(e);
    engine::PreferenceStore::setInt("level_number", 2);
    // The stored number is also the index into CarModle used below, so 3 means the fourth entry. A
    // model other than the first shows that the sky does not simply take the first one in the
    // list.
    engine::PreferenceStore::setInt("MNum", 3);
    ASSERT_TRUE(e.loadSceneNow(scenes::kGamePlayScene));
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    SceneObject* sky = e.scene().find("Sky");
    ASSERT_NE(sky, nullptr);
    auto* scs = sky->getComponent<effects::SCS>();
    ASSERT_NE(driving::PlayUI::inst, nullptr);
    SceneObject* model = driving::PlayUI::inst->CarModle.at(3);
    ASSERT_TRUE(model->activeInHierarchy());
    EXPECT_EQ(scs->Player, model);
    EXPECT_EQ(e.scene().find("Clouds"), nullptr) << "a headless run draws no clouds, so it builds none";
  }
  engine::PreferenceStore::close();
  fs::remove_all(dir);
}

}  // namespace

// The turbine's blades turn round its hub: each blade's tip circles the hub at
// the blade's length, in the plane across the axle, and all four stay a quarter turn apart.
TEST(WindTurbine, ItsFourBladesTurnRoundTheHubBesideTheRoadAhead) {
  engine::Engine e;
  // Yaw 90 faces +x, as in the pickup test, so ahead means a larger x and right means a smaller z.
  // From a start at x = 10 and z = 20 the turbine must stand beyond x = 40 and below z = 0.
  SceneObject& turbine = scenes::addWindTurbine(e.scene(), {10, 5, 20}, 90);
  const Vec3 at = turbine.transform.position();
  EXPECT_GT(at.x, 10 + 30) << "ahead of a start facing +x";
  EXPECT_LT(at.z, 20 - 20) << "to its right";
  SceneObject* hub = turbine.findChild("Hub");
  ASSERT_NE(hub, nullptr);
  auto* rotor = hub->getComponent<effects::PlaneFinzRot>();
  ASSERT_NE(rotor, nullptr);
  // Fatal, because the code below indexes blades 0 to 3.
  ASSERT_EQ(rotor->Finzz.size(), 4u);

  // The mesh's offset puts its middle halfway along the blade, so twice the offset is the tip: an
  // offset of 6 gives a tip 12 from the hub. The blade's rotation then carries that point into the
  // world, which is why the result changes as the rotor turns.
  const auto tip = [&](int i) {
    SceneObject* blade = rotor->Finzz[static_cast<size_t>(i)];
    const auto* mesh = blade->getComponent<engine::MeshRenderer>();
    return blade->transform.position() + blade->transform.rotation() * Vec3{0, 2 * mesh->offset.y, 0};
  };
  const Vec3 before = tip(0);
  e.runFor(1.0, 1.0 / 60);
  const Vec3 after = tip(0);
  // A blade's origin lies at the hub and only its rotation changes, so the centre read after the
  // run also serves for the tip taken before it.
  const Vec3 centre = rotor->Finzz[0]->transform.position();
  // The blade's local z axis is the axle. It stays the same while the blade spins about it.
  const Vec3 axle = rotor->Finzz[0]->transform.rotation() * Vec3{0, 0, 1};
  const float radius = (before - centre).length();
  EXPECT_NEAR((after - centre).length(), radius, 1e-3f);
  EXPECT_NEAR(engine::dot(after - centre, axle), 0, 1e-3f) << "in the plane across the axle";
  // The angle between the two unit vectors from the hub. Rounding can push their dot product just
  // past 1, where acos gives NaN, so it is clamped. acos returns 0 to 180 degrees, so the check
  // holds only for speeds below 180: a turn of 200 would read as 160.
  const float turned =
      std::acos(std::clamp(engine::dot((before - centre) / radius, (after - centre) / radius), -1.0f, 1.0f));
  EXPECT_NEAR(turned * 180 / engine::kPi, rotor->speed * 1.0f, 2.0f) << "speed degrees in a second";
  // Dividing by the squared radius leaves the cosine of the angle to blade 0. Blades 1 and 3 stand
  // at right angles, giving 0, and blade 2 is opposite, giving -1.
  for (int i = 1; i < 4; ++i)
    EXPECT_NEAR(engine::dot(tip(i) - centre, tip(0) - centre) / (radius * radius), i == 2 ? -1.0f : 0.0f,
                1e-3f)
        << "blade " << i;
}
