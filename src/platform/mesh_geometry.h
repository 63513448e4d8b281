// Triangle geometry of a model or a shape, as handed to the graphics device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct MeshGeometry {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per vertex, or empty
  std::vector<float> texCoords;  // u, v per vertex, or empty
  std::vector<uint32_t> colors;  // ARGB per vertex, or empty
  std::vector<uint32_t> indices;       // three per triangle
  std::vector<uint32_t> faceMaterial;  // subset (material index) per triangle
  size_t vertexCount() const { return positions.size() / 3; }
  size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace platform
