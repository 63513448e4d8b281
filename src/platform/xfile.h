// DirectX .x model files (text, binary and MSZIP-compressed) for the static
// meshes the game uses: every mesh of the frame hierarchy with its frame
// transforms applied, merged into one, in the file's left-handed coordinates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mesh_geometry.h"

namespace platform {

struct XMaterial {
  float diffuse[4];  // r, g, b, a
  float power;
  float specular[3];
  float emissive[3];
  std::string textureFile;  // empty when the material has no texture
};

struct XModel {
  MeshGeometry mesh;  // faceMaterial indexes materials
  std::vector<XMaterial> materials;  // in file order
};

// Loads a model; false (with the reason in error) for a malformed file.
bool loadXModel(const uint8_t* data, size_t size, XModel& out, std::string* error = nullptr);

}  // namespace platform
