// Small fixtures shared by the effects tests: a cloud field on a live engine,
// optionally with its shadow child, and a capture of the log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "effects/clouds.h"
#include "effects/effects_operations.h"
#include "effects/shadows.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"

namespace effects::test {

constexpr double kFrame = 1.0 / 60;

// A cloud field object with a particle system; fields are set by `configure`
// before the behaviour wakes, as a scene editor would.
struct Field {
  engine::SceneObject* object = nullptr;
  Clouds* clouds = nullptr;
  engine::ParticleSystem* particles = nullptr;
  Shadows* shadows = nullptr;
  engine::Projector* projector = nullptr;

  template <class Configure>
  static Field make(engine::Engine& e, Configure configure, bool withShadow = false) {
    registerEffectsOperations();  // as the game does before any scene exists
    Field f;
    f.object = &e.scene().create("Clouds");
    f.particles = &f.object->addComponent<engine::ParticleSystem>();
    f.clouds = &f.object->addComponent<Clouds>();
    configure(*f.clouds);
    if (withShadow) {
      engine::SceneObject& shadow = e.scene().create("Shadow", f.object);
      f.projector = &shadow.addComponent<engine::Projector>();
      f.shadows = &shadow.addComponent<Shadows>();
    }
    return f;
  }

  const std::vector<engine::Particle>& list() const { return particles->particles(); }
};

class LogCapture {
 public:
  LogCapture() {
    handle_ = engine::Log::attach([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() { engine::Log::detach(handle_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int count(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines) n += (l == line);
    return n;
  }
  std::vector<std::string> lines;

 private:
  int handle_;
};

}  // namespace effects::test
