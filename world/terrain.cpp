/*
 * Computes the ground's height and colour from the layout alone and samples them on a square grid.
 * heightAt is the one source of heights: terrainHeight asks it for a single point and buildTerrain
 * for each grid vertex, so both agree at the vertices, while between them the mesh is flat
 * triangles. The distance to the road is worked out once per vertex and feeds both height and
 * colour. Lakes come last, since they need the finished heights.
 */
#include "world/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/base/noise.h"
#include "world/mesh_builder.h"

namespace world {
namespace {

// Eases from 0 at edge0 to 1 at edge1 and stays there outside them. The edges must differ, as
// their distance is the divisor.
float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The seed moves the noise's origin, so each level samples its own patch.
engine::Vec3 noiseOrigin(uint32_t seed) {
  // Unsigned arithmetic wraps, so any seed is valid. Seed 0 gives h = 12345 and the origin (46.37,
  // 49.61).
  const uint32_t h = seed * 2654435761u + 12345u;
  return {static_cast<float>(h % 251u) + 0.37f, 0, static_cast<float>((h / 251u) % 241u) + 0.61f};
}

// Layered noise of about -1..1.
float fbm(float x, float z) {
  // The four octaves weigh 1, 0.5, 0.25 and 0.125; dividing by their sum, 1.875, brings the result
  // back to the range of a single octave.
  float sum = 0, amplitude = 1, norm = 0;
  for (int octave = 0; octave < 4; ++octave) {
    sum += amplitude * (engine::perlinNoise(x, z) - 0.5f) * 2;
    norm += amplitude;
    amplitude *= 0.5f;
    x *= 2.03f;
    z *= 2.03f;
  }
  return sum / norm;
}

// Without a road the distance is infinite, which gives full hills and no crop fields.
float distanceToRoad(const TerrainLayout& layout, float x, float z) {
  return layout.road ? distanceToCentreLine(*layout.road, x, z) : INFINITY;
}

float heightAt(const TerrainLayout& layout, float x, float z, float roadDistance) {
  const engine::Vec3 o = noiseOrigin(layout.seed);
  const float level = layout.groundY + kGroundAboveBoundary;
  // Despite its name this is 0 where the ground stays flat and 1 where it rises freely: 0 up to 90
  // m from the road, 0.5 at 265 m, 1 from 440 m.
  float keepFlat = smoothstep(kFlatBesideRoad, kFlatBesideRoad + 350, roadDistance);
  if (layout.yardRadius > 0) {
    const float yard = std::hypot(x - layout.yard.x, z - layout.yard.z);
    // The smaller factor wins, so ground near either the road or the yard stays flat.
    keepFlat = std::min(keepFlat, smoothstep(layout.yardRadius, layout.yardRadius + 120, yard));
  }
  const float hills = fbm(x / 900 + o.x, z / 900 + o.z) * 120;
  // The larger of the two axis distances makes this 1 along the whole edge of the square, not just
  // at a circle. With a radius of 4000 the mountains begin 1800 m from the centre.
  const float rim = std::max(std::abs(x - layout.centre.x), std::abs(z - layout.centre.z)) / layout.radius;
  const float mountains =
      smoothstep(0.45f, 1.0f, rim) * (260 + 200 * engine::perlinNoise(x / 500 + o.z, z / 500 + o.x));
  // The factor scales the mountains too, so a road reaching the rim still has level ground beside
  // it.
  return level + keepFlat * (hills + mountains);
}

// The colours below are the ground's own (linear); the vertices carry them as
// tints over the grass texture, whose mean they are divided by.
Color overGrass(Color c) { return {c.r / kGrassTexture.r, c.g / kGrassTexture.g, c.b / kGrassTexture.b}; }

// Later rules override earlier ones: the yard returns at once, crops replace grass, sand replaces
// both, and rock is blended over what is left.
Color groundColour(const TerrainLayout& layout, float x, float z, float height, float roadDistance) {
  const engine::Vec3 o = noiseOrigin(layout.seed);
  const float level = layout.groundY + kGroundAboveBoundary;
  if (layout.yardRadius > 0 && std::hypot(x - layout.yard.x, z - layout.yard.z) < layout.yardRadius)
    return overGrass({0.30f, 0.29f, 0.27f});
  // Fields: patches of crops in a patchwork near the road, grass further out.
  const float patch = engine::perlinNoise(x / 160 + o.z * 3, z / 160 + o.x * 3);
  const float tone = engine::perlinNoise(x / 37 + o.x, z / 37 + o.z);
  // Divided by the texture's mean, a tone of 0.5 comes out as a tint of exactly 1, the plain
  // texture.
  Color c{kGrassTexture.r * (0.85f + 0.3f * tone), kGrassTexture.g * (0.85f + 0.3f * tone), kGrassTexture.b};
  if (roadDistance < 900 && patch > 0.62f)
    c = {0.40f + 0.06f * tone, 0.33f + 0.04f * tone, 0.10f};                          // stubble
  if (roadDistance < 900 && patch < 0.33f) c = {0.16f, 0.10f + 0.02f * tone, 0.05f};  // tilled
  // Shores are sandy, slopes rockier as they rise.
  const float rise = height - level;
  // The water lies 0.15 below level ground, so sand starts 0.10 above the waterline and shows as a
  // shore.
  if (rise < -0.05f) c = {0.50f, 0.42f, 0.25f};
  if (rise > 150) {
    // Half rock at a rise of 235, all rock from 320.
    const float rock = smoothstep(150, 320, rise);
    c = {c.r + (0.26f - c.r) * rock, c.g + (0.25f - c.g) * rock, c.b + (0.22f - c.b) * rock};
  }
  return overGrass(c);
}

}  // namespace

float terrainHeight(const TerrainLayout& layout, float x, float z) {
  return heightAt(layout, x, z, distanceToRoad(layout, x, z));
}

TerrainMeshes buildTerrain(const TerrainLayout& layout) {
  // At least two cells a side. The defaults give cells of 50 m and 161 by 161 vertices.
  const int n = std::max(layout.cells, 2);
  const float step = 2 * layout.radius / static_cast<float>(n);
  const float x0 = layout.centre.x - layout.radius, z0 = layout.centre.z - layout.radius;
  const int side = n + 1;
  std::vector<float> heights(static_cast<size_t>(side * side));
  std::vector<float> roadDistance(heights.size());
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = x0 + step * static_cast<float>(i), z = z0 + step * static_cast<float>(j);
      const size_t k = static_cast<size_t>(j * side + i);
      roadDistance[k] = distanceToRoad(layout, x, z);
      heights[k] = heightAt(layout, x, z, roadDistance[k]);
    }
  }
  // Clamping lets the normals of border vertices ask for neighbours outside the grid; they get the
  // border's own height.
  const auto h = [&](int i, int j) {
    return heights[static_cast<size_t>(std::clamp(j, 0, n) * side + std::clamp(i, 0, n))];
  };

  TerrainMeshes out;
  engine::Mesh& g = out.ground;
  g.vertices.reserve(heights.size());
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = x0 + step * static_cast<float>(i), z = z0 + step * static_cast<float>(j);
      // Smooth normals from the neighbours' heights.
      const Vec3 normal = Vec3{h(i - 1, j) - h(i + 1, j), 2 * step, h(i, j - 1) - h(i, j + 1)}.normalized();
      // Row by row, the same numbering the triangles below use to find their corners.
      const size_t k = static_cast<size_t>(j * side + i);
      g.vertices.push_back(
          {{x, heights[k], z}, normal, {x, z}, groundColour(layout, x, z, heights[k], roadDistance[k])});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const auto a = static_cast<uint32_t>(j * side + i), b = a + 1, c = a + static_cast<uint32_t>(side),
                 d = c + 1;
      // Counter-clockwise seen from above (+y): a, c, d and a, d, b.
      for (const uint32_t v : {a, c, d, a, d, b}) g.indices.push_back(v);
    }
  }

  // Water: one quad over each cell that dips below the lake level.
  const float water = layout.groundY + kGroundAboveBoundary - kWaterBelowGround;
  MeshBuilder lakes;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // One corner below the water is enough for a quad over the whole cell; where the ground
      // rises above it, the ground hides it. Level ground lies above the water, so none appears on
      // flat cells.
      const float lowest = std::min({h(i, j), h(i + 1, j), h(i, j + 1), h(i + 1, j + 1)});
      if (lowest >= water) continue;
      const float xa = x0 + step * static_cast<float>(i), za = z0 + step * static_cast<float>(j);
      lakes.quad({xa, water, za}, {xa, water, za + step}, {xa + step, water, za + step},
                 {xa + step, water, za}, {0.16f, 0.30f, 0.38f});
    }
  }
  out.water = lakes.take();
  return out;
}

}  // namespace world
