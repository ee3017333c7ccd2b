#include "scenes/sound_wiring.h"

#include "effects/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "vehicle/engine_sound.h"

namespace scenes {
namespace {

constexpr float kClickVolume = 0.6f;
constexpr float kArrivalVolume = 0.8f;
constexpr float kBlastVolume = 1.0f;

// Clips are made only for an engine that can play them: a headless run has no
// AudioSystem, and making the clips was a fifth of its start-up. Its sources
// carry no clip and stay silent.
engine::ClipHandle clipIfHeard(engine::SceneObject& object, engine::ClipHandle (*clip)()) {
  if (!object.scene().engine().system<engine::AudioSystem>()) return nullptr;
  return clip();
}

engine::AudioSource& oneShotOnEnable(engine::SceneObject& object, engine::ClipHandle (*clip)(),
                                     float volume) {
  auto& source = object.addComponent<engine::AudioSource>();
  source.clip = clipIfHeard(object, clip);
  source.setVolume(volume);
  source.playOnEnable = true;
  return source;
}

}  // namespace

void connectClickSound() {
  engine::Button::setClickObserver([](engine::Button&) {
    // Looked up at each click instead of captured, so the observer holds no pointer to an engine
    // that may be gone. Without an engine or an audio system the click is silent.
    engine::Engine* e = engine::Engine::currentOrNull();
    if (auto* audio = e ? e->system<engine::AudioSystem>() : nullptr)
      audio->playOneShot(effects::clickClip(), kClickVolume);
  });
}

void addEngineSound(engine::SceneObject& vehicle) {
  auto& source = vehicle.addComponent<engine::AudioSource>();
  source.clip = clipIfHeard(vehicle, effects::engineNoteClip);
  source.loop = true;
  source.playOnEnable = true;
  source.group = engine::SoundGroup::Engine;
  vehicle.addComponent<vehicle::EngineSound>();
}

void addArrivalSound(engine::SceneObject& effect) {
  oneShotOnEnable(effect, effects::arrivalChimeClip, kArrivalVolume);
}

void addBlastSound(engine::SceneObject& blast) { oneShotOnEnable(blast, effects::blastClip, kBlastVolume); }

}  // namespace scenes
