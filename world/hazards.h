// How the course's hazards and boosts look: the spike strip and the nitro pad,
// each in its pickup's or trap's own frame.
#pragma once

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace world {

// Steel spikes in rows on a dark plate, with red and white posts at its
// corners; `size` is the trap's volume, whose floor is `floorY` below its centre.
engine::Mesh spikeStripMesh(engine::Vec3 size, float floorY);

// A glowing pad on the road under a nitro pickup whose centre is `floorY`
// above the road: a plate with three chevrons pointing along +z.
engine::Mesh nitroPadMesh(float floorY);

}  // namespace world
