/*
 * Makes the engine note follow the VehicleController on the same object. onEnable looks up the
 * controller and the audio source, then each update sets pitch and volume from noteAt; if either
 * is absent, nothing happens.
 */
#include "vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

EngineSound::Note EngineSound::noteAt(float rpm, float throttle, const EngineSettings& engine) const {
  const float span = engine.maxRpm - engine.idleRpm;
  // Halfway from idle to the limit gives 0.5; an empty rev range or a non-finite rpm counts as
  // idle.
  const float revs =
      span > 0 && std::isfinite(rpm) ? std::clamp((rpm - engine.idleRpm) / span, 0.0f, 1.0f) : 0.0f;
  // Reverse throttle is negative and sounds as loud as forward.
  const float pedal = std::isfinite(throttle) ? std::min(std::fabs(throttle), 1.0f) : 0.0f;
  return {idlePitch + (limitPitch - idlePitch) * revs,
          std::clamp(idleVolume + revVolume * revs + throttleVolume * pedal, 0.0f, 1.0f)};
}

void EngineSound::onEnable() {
  controller_ = object().getComponent<VehicleController>();
  source_ = object().getComponent<engine::AudioSource>();
  apply();
}

void EngineSound::update() { apply(); }

void EngineSound::apply() {
  if (!controller_ || !source_) return;
  const Note note = noteAt(controller_->rpm(), controller_->input().throttle, controller_->settings.engine);
  source_->setPitch(note.pitch);
  source_->setVolume(note.volume);
}

}  // namespace vehicle
