/*
 * Models the spike strip and the nitro pad out of MeshBuilder primitives, with the origin at the
 * volume's centre and the floor at -floorY.
 */
#include "world/hazards.h"

#include "world/mesh_builder.h"

namespace world {

engine::Mesh spikeStripMesh(Vec3 size, float floorY) {
  MeshBuilder m;
  const float y = -floorY;
  m.box({0, y + 0.04f, 0}, {size.x, 0.08f, size.z}, {0.12f, 0.12f, 0.13f});
  const Color steel{0.75f, 0.77f, 0.80f};
  // Rows start 0.2 m in from the edge and repeat every 0.4 m: a 1 m side gets spikes at -0.3 and
  // 0.1, and a side under 0.4 m gets none.
  for (float x = -size.x / 2 + 0.2f; x <= size.x / 2 - 0.2f; x += 0.4f)
    for (float z = -size.z / 2 + 0.2f; z <= size.z / 2 - 0.2f; z += 0.4f)
      m.frustum({x, y + 0.08f, z}, Vec3::up(), 0.09f, 0.0f, 0.45f, 4, steel);
  const Color red{0.80f, 0.08f, 0.06f}, white{0.93f, 0.93f, 0.92f};
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-1.0f, 1.0f}) {
      // Bands stack from the floor to 4 * 0.3 = 1.2 m, red at the bottom and white on top.
      for (int band = 0; band < 4; ++band)
        m.box({sx * size.x / 2, y + 0.15f + 0.3f * static_cast<float>(band), sz * size.z / 2},
              {0.12f, 0.3f, 0.12f}, band % 2 ? white : red);
    }
  }
  return m.take();
}

engine::Mesh nitroPadMesh(float floorY) {
  MeshBuilder m;
  const float y = -floorY + 0.03f;
  const Color pad{0.05f, 0.35f, 0.55f}, arrow{0.35f, 0.95f, 1.0f};
  m.quad({-2.5f, y, -3}, {-2.5f, y, 3}, {2.5f, y, 3}, {2.5f, y, -3}, pad);
  // Chevrons pointing along +z: each arm a band from an outer corner up to the middle.
  for (int i = 0; i < 3; ++i) {
    // Chevrons sit at z = -2.2, -0.6 and 1.0, raised 1 cm so they don't flicker against the plate.
    const float z = -2.2f + 1.6f * static_cast<float>(i), lift = y + 0.01f;
    m.quad({-2.0f, lift, z - 0.8f}, {0, lift, z + 0.7f}, {0, lift, z + 0.1f}, {-1.4f, lift, z - 0.8f}, arrow);
    // Mirroring reverses the winding, so the corners are listed in another order to keep this arm
    // facing up.
    m.quad({2.0f, lift, z - 0.8f}, {1.4f, lift, z - 0.8f}, {0, lift, z + 0.1f}, {0, lift, z + 0.7f}, arrow);
  }
  return m.take();
}

}  // namespace world
