// Textures, models and shapes, created from data.dat right after the device
// and released with it.
#pragma once

#include <cstdint>

#include "platform/graphics.h"
#include "platform/mesh_geometry.h"

inline constexpr int TILE_TEXTURE_COUNT = 25;
inline constexpr int MESH_COUNT = 30;
inline constexpr int SHAPE_COUNT = 3;
// Opaque pure green turns transparent black in every image.
inline constexpr uint32_t TEXTURE_COLOR_KEY = 0xFF00FF00;

// One loaded model or shape.
struct MeshRecord {
  platform::MeshHandle mesh;  // 0 when not loaded
  uint32_t materialCount;     // materials and subsets (0 for shapes)
  platform::Material* materials;
  platform::TextureHandle* textures;  // one per material; 0 without a texture
  float boxMin[3];
  float boxMax[3];
  float height;  // max y - min y
  float width;   // max x - min x
  float depth;   // max z - min z
  float radius;  // bounding sphere about the mean of the vertex positions
};

extern platform::TextureHandle g_uiAtlas;      // entry 0, the interface sheet
extern platform::TextureHandle g_fontTexture;  // entry 1, the font sheet
extern platform::TextureHandle g_tileTextures[TILE_TEXTURE_COUNT];  // entries 2..26
// The tile texture of an index, or 0 (no texture) outside the table.
platform::TextureHandle tileTexture(int64_t tile);
extern MeshRecord g_meshes[MESH_COUNT];  // by model id, entries 104..133
extern MeshRecord g_shapes[SHAPE_COUNT];
// Material textures taken from data.dat so far (entries 27 upward).
extern uint32_t g_meshTextureCount;

int loadTexturesFromPack();
int loadTextureFromPack(platform::TextureHandle* out, int entry);
int loadMeshesFromPack();
int loadMeshFromPack(MeshRecord* record, int entry);
// Box, its sizes and the bounding sphere from the vertex list; 0 when the
// geometry has no vertex.
int computeMeshBounds(MeshRecord* record, const platform::MeshGeometry& geometry);
// Poles on the z axis: slices * (stacks - 1) + 2 vertices.
int createSphereShape(MeshRecord* record, uint32_t slices, uint32_t stacks, float radius,
                      uint32_t argb);
// Axis along z; the inner radius is the tube's, the outer one the ring's:
// sides * rings vertices.
int createTorusShape(MeshRecord* record, float innerRadius, float outerRadius, uint32_t sides,
                     uint32_t rings, uint32_t argb);
// The geometry of the shapes above (positions and colours), or false for
// parameters that make none.
bool buildSphereGeometry(platform::MeshGeometry& out, uint32_t slices, uint32_t stacks, float radius,
                         uint32_t argb);
bool buildTorusGeometry(platform::MeshGeometry& out, float innerRadius, float outerRadius,
                        uint32_t sides, uint32_t rings, uint32_t argb);
