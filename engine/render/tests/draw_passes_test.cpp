// What the particle, sprite and projector passes are handed each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"

namespace {

using engine::Color32;
using engine::Particle;
using engine::Vec3;

// Shorthand that fills a Particle field by field. Only the position and the remaining lifetime
// must be given, so a test about liveness can leave size 1, no rotation and seed 0.
Particle particle(Vec3 position, float remaining, float size = 1, Color32 color = {}, float rotation = 0,
                  uint32_t seed = 0) {
  Particle p;
  p.position = position;
  p.remainingLifetime = remaining;
  p.size = size;
  p.color = color;
  p.rotation = rotation;
  p.randomSeed = seed;
  return p;
}

// Compares axis by axis, so a failure names the axis that is off. The tolerance absorbs the
// rounding that rotations bring in; exact equality would fail on a cosine of 90 degrees.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CollectParticlesTest, LiveParticlesOfActiveSystemsInOrderWithWhatTheyCarry) {
  engine::Engine e;
  const Color32 red{200, 10, 10, 128};
  // The middle particle has no life left, so it must be skipped and the third one must move up to
  // instance 1, right behind the first.
  const Particle field[] = {particle({1, 2, 3}, 0.5f, 4, red, 30, 5), particle({9, 9, 9}, 0),
                            particle({-1, 0, 7}, 2, 0.5f, {0, 0, 255, 255}, -90, 2)};
  e.scene().create("Field").addComponent<engine::ParticleSystem>().setParticles(field);

  // This one particle is alive, so where it does not come out, the state of the object that holds
  // it is the reason.
  const Particle one[] = {particle({0, 0, 1}, 1)};
  e.scene().create("Off").addComponent<engine::ParticleSystem>().setParticles(one);
  e.scene().find("Off")->setActive(false);
  auto& parent = e.scene().create("Parent");
  // The child itself is never switched off; only its parent is, which must be enough to hide its
  // particles.
  e.scene().create("Child", &parent).addComponent<engine::ParticleSystem>().setParticles(one);
  parent.setActive(false);
  // A lifetime of exactly zero and one below zero both count as spent. A system left with nothing
  // must add no batch, not one with a count of 0.
  const Particle spent[] = {particle({0, 0, 1}, 0), particle({0, 0, 2}, -1)};
  e.scene().create("Spent").addComponent<engine::ParticleSystem>().setParticles(spent);
  auto& kept = e.scene().create("Kept");
  kept.addComponent<engine::ParticleSystem>().setParticles(one);
  // An object kept across scene loads must still be collected; here its particle comes after those
  // of the scene's own objects.
  e.keepAcrossLoads(kept);

  std::vector<engine::ParticleInstance> out(3);  // cleared first
  std::vector<engine::ParticleBatch> batches(1);
  engine::collectParticles(e, out, batches);

  ASSERT_EQ(out.size(), 3u);
  ASSERT_EQ(batches.size(), 2u) << "one batch per system with something to draw";
  // Batches are ranges in the one shared instance list. The first covers 0 and 1, so the second
  // has to start at 0 + 2 = 2.
  EXPECT_EQ(batches[0].first, 0u);
  EXPECT_EQ(batches[0].count, 2u);
  EXPECT_EQ(batches[1].first, 2u);
  EXPECT_EQ(batches[1].count, 1u);

  expectNear(out[0].position, {1, 2, 3});
  EXPECT_FLOAT_EQ(out[0].size, 4);
  EXPECT_FLOAT_EQ(out[0].rotation, 30);
  EXPECT_EQ(out[0].color, red);
  // The particle's random seed arrives as the variant.
  EXPECT_EQ(out[0].variant, 5u);
  expectNear(out[1].position, {-1, 0, 7});
  EXPECT_FLOAT_EQ(out[1].size, 0.5f);
  EXPECT_FLOAT_EQ(out[1].rotation, -90);
  EXPECT_EQ(out[1].color, (Color32{0, 0, 255, 255}));
  expectNear(out[2].position, {0, 0, 1});
}

// One particle and whether it should survive the cull; the name becomes the test's suffix.
struct CullCase {
  const char* name;
  Vec3 position;
  float size;
  bool kept;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

class ParticleCullTest : public ::testing::TestWithParam<CullCase> {};

// The eye at the origin looking along +z, nothing drawn beyond 100.
TEST_P(ParticleCullTest, ParticlesThatCannotShowAreLeftOut) {
  engine::Engine e;
  // The particle has a lifetime of 1, so only the cull can remove it.
  const Particle one[] = {particle(GetParam().position, 1, GetParam().size)};
  e.scene().create("Field").addComponent<engine::ParticleSystem>().setParticles(one);
  const engine::ParticleCull cull{{0, 0, 0}, {0, 0, 1}, 100};
  std::vector<engine::ParticleInstance> out;
  std::vector<engine::ParticleBatch> batches;
  engine::collectParticles(e, out, batches, &cull);
  // A culled particle must take its batch with it, so both lists are empty or both hold one entry.
  EXPECT_EQ(out.size(), GetParam().kept ? 1u : 0u);
  EXPECT_EQ(batches.size(), GetParam().kept ? 1u : 0u);
}

// Size counts as well as the centre. Taking half the size as reach, a particle of size 20 at z =
// -5 extends to z = 5, in front of the eye, and one of size 60 at z = 120 comes in to 90, inside
// the limit of 100. With size 1 they stop at -4.5 and 119.5 and are dropped. BesideTheEye lies at
// depth 0 and is kept although it is far off to the side.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleCullTest,
                         ::testing::Values(CullCase{"InFront", {0, 0, 50}, 1, true},
                                           CullCase{"BesideTheEye", {30, 0, 0}, 1, true},
                                           CullCase{"Behind", {0, 0, -5}, 1, false},
                                           CullCase{"BehindButReachingForward", {0, 0, -5}, 20, true},
                                           CullCase{"BeyondTheFog", {0, 0, 120}, 1, false},
                                           CullCase{"BeyondTheFogButReachingIn", {0, 0, 120}, 60, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CollectParticlesTest, NoDistanceLimitKeepsFarParticles) {
  engine::Engine e;
  const Particle one[] = {particle({0, 0, 5000}, 1)};
  e.scene().create("Field").addComponent<engine::ParticleSystem>().setParticles(one);
  // A limit of 0 means no limit at all, so a particle at depth 5000 stays; read as a distance it
  // would drop everything ahead.
  const engine::ParticleCull cull{{0, 0, 0}, {0, 0, 1}, 0};
  std::vector<engine::ParticleInstance> out;
  std::vector<engine::ParticleBatch> batches;
  engine::collectParticles(e, out, batches, &cull);
  EXPECT_EQ(out.size(), 1u);
}

// A share of the field, the same particles every time, spread along it rather than its first part.
TEST(CollectParticlesTest, DrawShareKeepsThatShareSpreadEvenlyAndTheSameEachTime) {
  engine::Engine e;
  std::vector<Particle> field;
  // The x position equals the index in the list, so the output shows which particles were picked.
  for (int i = 0; i < 1000; ++i) field.push_back(particle({static_cast<float>(i), 0, 0}, 1));
  auto& system = e.scene().create("Field").addComponent<engine::ParticleSystem>();
  system.setParticles(field);
  std::vector<engine::ParticleInstance> out, again;
  std::vector<engine::ParticleBatch> batches;
  // The same vectors serve every round, so each call has to replace the previous result. The
  // expected counts are 1000, 500 and 0, give or take 2 for how the share is rounded.
  for (const float share : {1.0f, 0.5f, 0.0f}) {
    system.drawShare = share;
    engine::collectParticles(e, out, batches);
    EXPECT_NEAR(static_cast<double>(out.size()), 1000 * share, 2) << share;
    if (share == 0.5f) {
      int firstHalf = 0;
      // Each comparison adds 0 or 1. An even pick of 500 has about 250 below x = 500, while simply
      // taking the first 500 would give 500 and fail.
      for (const auto& p : out) firstHalf += p.position.x < 500;
      EXPECT_NEAR(firstHalf, 250, 10) << "spread along the list";
      engine::collectParticles(e, again, batches);
      // The sizes must match before the loop below indexes both lists.
      ASSERT_EQ(again.size(), out.size());
      for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(again[i].position.x, out[i].position.x);
    }
  }
}

// A camera at the origin turned 90 degrees to look along +x: its right is -z, its up +y.
engine::CameraView sideView(engine::Engine& e) {
  auto& o = e.scene().create("Camera");
  o.transform.setEulerAngles({0, 90, 0});
  const auto& camera = o.addComponent<engine::Camera>();
  return engine::viewFrom(camera, 200, 100);
}

// The first three rows of one column. Columns 0 and 1 of a sprite's model matrix are the quad's
// right and up edges in world space, with the sprite's size as their length.
Vec3 column(const engine::Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

TEST(CollectSpritesTest, BillboardFacesTheCameraAtItsSizeWhateverTheObjectsTurn) {
  engine::Engine e;
  const engine::CameraView view = sideView(e);
  auto& o = e.scene().create("Sign");
  o.transform.setPosition({10, 1, 0});
  // An arbitrary turn that must leave no trace in the matrix, because a billboard takes its axes
  // from the camera.
  o.transform.setEulerAngles({30, 40, 50});
  auto tex = std::make_shared<engine::Texture>(2, 2);
  o.addComponent<engine::SpriteRenderer>(tex, 3, 2, engine::Color{1, 0, 0, 0.5f});

  std::vector<engine::SpriteItem> out;
  engine::collectSprites(e, view, out);
  ASSERT_EQ(out.size(), 1u);
  // Width 3 along the camera's right, which is -z, gives (0, 0, -3); height 2 along its up gives
  // (0, 2, 0).
  expectNear(column(out[0].model, 0), {0, 0, -3});
  expectNear(column(out[0].model, 1), {0, 2, 0});
  expectNear(out[0].model.transformPoint({0, 0, 0}), {10, 1, 0});
  // From the eye at the origin to (10, 1, 0) is the square root of 100 + 1 + 0.
  EXPECT_NEAR(out[0].distance, std::sqrt(101.0f), 1e-4f);
  EXPECT_EQ(out[0].color, (engine::Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(out[0].texture, tex);
}

TEST(CollectSpritesTest, ObjectFacingFollowsTheObjectAndItsOwnTurnAndOffset) {
  engine::Engine e;
  const engine::CameraView view = sideView(e);
  auto& o = e.scene().create("Arrow");
  o.transform.setPosition({0, 0, 5});
  o.transform.setEulerAngles({0, 90, 0});  // forward is +x
  o.transform.setLocalScale({2, 2, 2});
  auto& sprite = o.addComponent<engine::SpriteRenderer>(nullptr, 4, 6);
  sprite.facing = engine::SpriteFacing::Object;
  sprite.rotation = engine::Quat::euler(90, 0, 0);  // lies flat, its up along the object's forward
  sprite.offset = {0, 0.5f, 0};

  std::vector<engine::SpriteItem> out;
  engine::collectSprites(e, view, out);
  ASSERT_EQ(out.size(), 1u);
  // The object's turn takes its right to -z, and the sprite's own pitch lays its up along the
  // object's forward, +x. The lengths stay 4 and 6 although the object is scaled by 2: the scale
  // moves the offset, 0.5 * 2 = 1, but does not enlarge the quad.
  expectNear(column(out[0].model, 0), {0, 0, -4});
  expectNear(column(out[0].model, 1), {6, 0, 0});
  expectNear(out[0].model.transformPoint({0, 0, 0}), {0, 1, 5});  // the offset scales with the object
  EXPECT_EQ(out[0].texture, nullptr);
}

TEST(CollectSpritesTest, DisabledHiddenAndPixellessSprites) {
  engine::Engine e;
  const engine::CameraView view = sideView(e);
  e.scene().create("Disabled").addComponent<engine::SpriteRenderer>().enabled = false;
  e.scene().create("Off").addComponent<engine::SpriteRenderer>();
  e.scene().find("Off")->setActive(false);
  auto empty = std::make_shared<engine::Texture>(0, 0);
  // Of the three sprites only this one is drawn; the item carries a null texture in place of the
  // empty one.
  e.scene().create("Empty").addComponent<engine::SpriteRenderer>(empty);

  std::vector<engine::SpriteItem> out;
  engine::collectSprites(e, view, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].texture, nullptr) << "a texture without pixels draws a plain quad";
}

TEST(CollectProjectorsTest, OnlyEnabledProjectorsWithAShadowTextureAndAnInside) {
  engine::Engine e;
  auto tex = std::make_shared<engine::Texture>(4, 4);
  // Adds a projector that would be drawn as it stands, so each case below spoils just one thing.
  // The returned reference is used after further objects are created, so components must keep
  // their address.
  auto add = [&](const char* name) -> engine::Projector& {
    auto& p = e.scene().create(name).addComponent<engine::Projector>();
    p.material.setTexture("_ShadowTex", tex);
    return p;
  };
  auto& shown = add("Shown");
  shown.material.setFloat("_Transparency", 1.7f);
  shown.material.setFloat("_Distance", 0.25f);
  // Sets neither float, which makes it the case for the fallback values: strength 1 and drift 0.
  add("Default");
  add("Disabled").enabled = false;
  add("Off");
  e.scene().find("Off")->setActive(false);
  // A zero size and a far plane behind the projector each leave a volume with no inside.
  add("NoBox").orthographicSize = 0;
  add("NoDepth").farClipPlane = -1;
  e.scene().create("Untextured").addComponent<engine::Projector>();
  // Having a texture is not enough; one without pixels is treated like none.
  add("Pixelless").material.setTexture("_ShadowTex", std::make_shared<engine::Texture>());
  add("OtherName").material.textures.clear();

  std::vector<engine::ProjectorItem> out;
  engine::collectProjectors(e, out);
  ASSERT_EQ(out.size(), 2u);
  // The item points at the component itself, so it is good only while that projector exists.
  EXPECT_EQ(out[0].projector, &shown);
  EXPECT_FLOAT_EQ(out[0].strength, 1) << "clamped";
  EXPECT_FLOAT_EQ(out[0].drift, 0.25f);
  EXPECT_EQ(out[0].texture, tex);
  EXPECT_FLOAT_EQ(out[1].strength, 1) << "full strength when the material does not say";
  EXPECT_FLOAT_EQ(out[1].drift, 0);
}

}  // namespace
