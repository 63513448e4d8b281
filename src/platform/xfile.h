// DirectX .x model files (text, binary and MSZIP-compressed) for the static
// meshes the game uses: every mesh of the frame hierarchy with its frame
// transforms applied, merged into one, in the file's left-handed coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct XMaterial {
  float diffuse[4];   // r, g, b, a
  float power;
  float specular[3];
  float emissive[3];
  std::string textureFile;  // empty when the material has no texture
};

struct XModel {
  // One entry per vertex of the mesh as the game draws it.
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // x, y, z per vertex, or empty
  std::vector<float> texCoords;  // u, v per vertex, or empty
  std::vector<uint32_t> colors;  // ARGB per vertex, or empty
  std::vector<uint32_t> indices;       // three per triangle
  std::vector<uint32_t> faceMaterial;  // material index per triangle
  std::vector<XMaterial> materials;    // in file order
  size_t vertexCount() const { return positions.size() / 3; }
  size_t triangleCount() const { return indices.size() / 3; }
};

// Loads a model; false (with the reason in error) for a malformed file.
bool loadXModel(const uint8_t* data, size_t size, XModel& out, std::string* error = nullptr);

}  // namespace platform
