// Flat projections of meshes onto a grid, for checking shapes without a renderer:
// which cells of a view a mesh covers, the way a silhouette or a top-down plan shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/mesh.h"

namespace world::testing {

// The view looks along one axis; the grid's columns and rows are the other two.
enum class View { Top, Side, Front };  // down -y: (x, z); along -x: (z, y); along -z: (x, y)

struct Mask {
  float u0, v0, cell;  // lower corner of the grid and the cell size (m)
  int columns, rows;
  std::vector<bool> covered;
  bool at(float u, float v) const {
    const int c = static_cast<int>(std::floor((u - u0) / cell)),
              r = static_cast<int>(std::floor((v - v0) / cell));
    return c >= 0 && r >= 0 && c < columns && r < rows && covered[static_cast<size_t>(r * columns + c)];
  }
  int count() const { return static_cast<int>(std::count(covered.begin(), covered.end(), true)); }
};

inline void planeCoordinates(View view, const engine::Vec3& p, float& u, float& v) {
  switch (view) {
    case View::Top:
      u = p.x, v = p.z;
      break;
    case View::Side:
      u = p.z, v = p.y;
      break;
    case View::Front:
      u = p.x, v = p.y;
      break;
  }
}

// Marks every cell whose centre falls inside a projected triangle of any mesh.
inline Mask project(const std::vector<const engine::Mesh*>& meshes, View view, float u0, float v0, float u1,
                    float v1, float cell) {
  Mask m{u0,
         v0,
         cell,
         static_cast<int>(std::ceil((u1 - u0) / cell)),
         static_cast<int>(std::ceil((v1 - v0) / cell)),
         {}};
  m.covered.assign(static_cast<size_t>(m.columns * m.rows), false);
  for (const engine::Mesh* mesh : meshes) {
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
      float u[3], v[3];
      for (int k = 0; k < 3; ++k)
        planeCoordinates(view, mesh->vertices[mesh->indices[t + k]].position, u[k], v[k]);
      const float det = (u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]);
      if (std::abs(det) < 1e-9f) continue;
      const int c0 = std::max(0, static_cast<int>(std::floor((std::min({u[0], u[1], u[2]}) - u0) / cell)));
      const int c1 =
          std::min(m.columns - 1, static_cast<int>(std::floor((std::max({u[0], u[1], u[2]}) - u0) / cell)));
      const int r0 = std::max(0, static_cast<int>(std::floor((std::min({v[0], v[1], v[2]}) - v0) / cell)));
      const int r1 =
          std::min(m.rows - 1, static_cast<int>(std::floor((std::max({v[0], v[1], v[2]}) - v0) / cell)));
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          const float pu = u0 + (static_cast<float>(c) + 0.5f) * cell,
                      pv = v0 + (static_cast<float>(r) + 0.5f) * cell;
          const float a = ((pu - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (pv - v[0])) / det;
          const float b = ((u[1] - u[0]) * (pv - v[0]) - (pu - u[0]) * (v[1] - v[0])) / det;
          if (a >= 0 && b >= 0 && a + b <= 1) m.covered[static_cast<size_t>(r * m.columns + c)] = true;
        }
      }
    }
  }
  return m;
}

// Share of the cells covered in either mask that only one of them covers (0 same .. 1 disjoint).
inline float difference(const Mask& a, const Mask& b) {
  int either = 0, one = 0;
  for (size_t i = 0; i < a.covered.size(); ++i) {
    either += a.covered[i] || b.covered[i];
    one += a.covered[i] != b.covered[i];
  }
  return either ? static_cast<float>(one) / static_cast<float>(either) : 0.0f;
}

}  // namespace world::testing
