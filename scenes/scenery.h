// The sky over the courses: a slowly turning sky object that stays over the
// driven vehicle, and a cloud field fixed above the start whose shadow is
// thrown down onto the road.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace scenes {

inline constexpr float kCloudFieldHeight = 70;  // the field's base above the start (m)
inline constexpr float kSkyTurnRate = 0.5f;     // the sky object's turn (deg per second)

// Adds "Sky" at `centre` (where the driving starts): an effects::SCS that
// follows whichever vehicle is driven, and the cloud field "Clouds" above
// `centre` (a particle system and effects::Clouds, without its tuning panel)
// with its child "Shadow" (effects::Shadows and a projector looking straight
// down). Without `withCloudField` only the sky object is added. Returns the sky object.
engine::SceneObject& addCloudySky(engine::Scene& scene, engine::Vec3 centre, bool withCloudField = true);

// A wind turbine standing beside the road ahead of a start at `position`
// facing `yawDegrees`: a tower, a hub and four blades that an
// effects::PlaneFinzRot spins about the hub. In a window it is drawn as a
// tower rising from `groundY`, a nacelle and a three-bladed rotor turning on
// the first blade. Returns the turbine's root.
engine::SceneObject& addWindTurbine(engine::Scene& scene, engine::Vec3 position, float yawDegrees,
                                    float groundY = -260);

}  // namespace scenes
