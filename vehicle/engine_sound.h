// The engine's note: every frame it sets the looping AudioSource on the same
// object from the VehicleController's engine speed and throttle. The note
// idles low and quiet, rises in pitch and loudness with the revs, and is a
// little louder with the pedal down.
#pragma once

#include "engine/core/behaviour.h"
#include "vehicle/vehicle_engine.h"

namespace engine {
class AudioSource;
}

namespace vehicle {

class VehicleController;

class EngineSound : public engine::Behaviour {
  BY_BEHAVIOUR(EngineSound)
 public:
  // Tuning.
  float idlePitch = 1.0f;       // playback rate at idle (clip rate multiplier)
  float limitPitch = 2.6f;      // playback rate at the rev limit
  float idleVolume = 0.35f;     // at idle, pedal up (0..1)
  float revVolume = 0.3f;       // added at the rev limit (0..1)
  float throttleVolume = 0.2f;  // added at full pedal, forwards or in reverse (0..1)

  struct Note {
    float pitch;   // playback rate
    float volume;  // 0..1
  };
  // The note at `rpm` (clamped to idle..limit) and `throttle` (-1..1).
  Note noteAt(float rpm, float throttle, const EngineSettings& engine) const;

  void onEnable() override;  // sets the note at once, before the first frame is heard
  void update() override;

 private:
  void apply();
  VehicleController* controller_ = nullptr;
  engine::AudioSource* source_ = nullptr;
};

}  // namespace vehicle
