/*
 * Checks which systems an engine's constructor installs and in what order, then what happens
 * without them. The first test compares the installed types with a fixed list. The second builds
 * an engine with none and expects each lookup to end the process.
 */
#include <gtest/gtest.h>

#include <typeindex>

#include "engine/ads/mediation_sdk.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture_library.h"
#include "engine/web/web_system.h"

namespace engine {
namespace {

TEST(StandardSystems, ADefaultEngineHasThemInTheirFrameOrder) {
  Engine e;
  const std::vector<std::type_index> expected = {typeid(WebSystem), typeid(ads::MediationSdk),
                                                 typeid(TextureLibrary), typeid(PhysicsWorld),
                                                 typeid(ParticleSimulation)};
  std::vector<std::type_index> installed;
  for (const auto& s : e.systems()) {
    // Going through a reference makes typeid report the derived system's type; applied to the
    // pointer itself it would give the same type for every entry.
    const auto& system = *s;
    installed.emplace_back(typeid(system));
  }
  EXPECT_EQ(installed, expected);
  EXPECT_EQ(&PhysicsWorld::of(e), e.system<PhysicsWorld>());
  EXPECT_EQ(&ads::MediationSdk::current(), e.system<ads::MediationSdk>());
}

TEST(StandardSystemsDeathTest, AMissingSystemStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*lookUp)(Engine&);
  } cases[] = {
      {"physics", [](Engine& e) { PhysicsWorld::of(e); }},
      {"particle simulation", [](Engine& e) { ParticleSimulation::of(e); }},
      {"texture library", [](Engine& e) { TextureLibrary::of(e); }},
      {"ad SDK", [](Engine&) { ads::MediationSdk::current(); }},
      {"web", [](Engine&) { WebSystem::get(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bare engine is built inside the statement, so it exists only in the child process; the
    // name must match the child's stderr output.
    EXPECT_DEATH(
        {
          Engine bare({.standardSystems = false});
          c.lookUp(bare);
        },
        c.name);
  }
}

}  // namespace
}  // namespace engine
