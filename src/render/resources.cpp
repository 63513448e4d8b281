/*
 * Fills the texture, model and shape tables, partly from data.dat entries and partly from geometry
 * computed here. Entry bytes are decoded into an image or model, handed to g_device, and the
 * resulting handle is kept in a global table; bounds are then taken from the geometry still in
 * memory. The device must exist first, and the bulk loaders stop at the first failure that a
 * single loader reports. Models must load in id order, because the running g_meshTextureCount
 * decides which texture entry each material receives.
 */
#include "render/resources.h"

#include <cmath>
#include <string>

#include "core/archive.h"
#include "core/util.h"
#include "platform/decode_ahead.h"
#include "platform/image.h"
#include "platform/xfile.h"
#include "render/device.h"

platform::TextureHandle g_uiAtlas = 0;
platform::TextureHandle g_fontTexture = 0;
platform::TextureHandle g_tileTextures[TILE_TEXTURE_COUNT] = {};

// Both limits are tested on the full 64-bit value, so a huge index cannot wrap round into the
// table.
platform::TextureHandle tileTexture(int64_t tile) {
  return tile >= 0 && tile < TILE_TEXTURE_COUNT ? g_tileTextures[tile] : 0;
}

MeshRecord g_meshes[MESH_COUNT] = {};
MeshRecord g_shapes[SHAPE_COUNT] = {};
uint32_t g_meshTextureCount = 0;

namespace {

constexpr float PI_F = 3.14159265f;

struct ShapeParams {
  bool torus;
  float radius, outerRadius;  // sphere: radius; torus: tube and ring radius
  uint32_t slices, stacks;    // torus: sides and rings
  uint32_t argb;
};
// The torus has a tube of 0.2 on a ring of 1.4, so it reaches from 1.2 to 1.6 from its axis.
constexpr ShapeParams SHAPES[SHAPE_COUNT] = {
    {false, 0.4f, 0.0f, 8, 8, 0xFFFFFF00},
    {false, 3.4f, 0.0f, 16, 16, 0xFFFF0000},
    {true, 0.2f, 1.4f, 32, 32, 0xFFFFFF00},
};

void pushVertex(platform::MeshGeometry& g, float x, float y, float z, uint32_t argb) {
  g.positions.insert(g.positions.end(), {x, y, z});
  g.colors.push_back(argb);
}

// Each triangle adds three indices and one face material, and the two lists must stay in step.
// Material 0 puts the face into the subset that drawShape draws.
void pushTriangle(platform::MeshGeometry& g, uint32_t a, uint32_t b, uint32_t c) {
  g.indices.insert(g.indices.end(), {a, b, c});
  g.faceMaterial.push_back(0);
}

// Clearing the record first means that a failed shape has mesh 0, which the drawing functions
// skip.
int makeShape(MeshRecord* record, const platform::MeshGeometry& g) {
  *record = MeshRecord{};
  if (!g_device) return 0;
  record->mesh = g_device->createMesh(g);
  if (!record->mesh) return 0;
  return computeMeshBounds(record, g);
}

void copyColor(float out[4], const float* rgb, float alpha) {
  out[0] = rgb[0];
  out[1] = rgb[1];
  out[2] = rgb[2];
  out[3] = alpha;
}

}  // namespace

// The handle is 0 after any failure, which also serves as "no texture", so a caller may ignore the
// result and draw untextured.
int loadTextureFromPack(platform::TextureHandle* out, int entry) {
  *out = 0;
  if (!g_device) return 0;
  uint32_t size = 0;
  const uint8_t* bytes = getDataArchiveEntry(entry, &size);
  if (!bytes) return 0;
  platform::Image image;
  if (!platform::decodeTextureAhead(bytes, size, TEXTURE_COLOR_KEY, image)) return 0;
  *out = g_device->createTexture(image);
  return *out ? 1 : 0;
}

int loadTexturesFromPack() {
  if (!loadTextureFromPack(&g_uiAtlas, ENTRY_UI_SHEET)) return 0;
  if (!loadTextureFromPack(&g_fontTexture, ENTRY_FONT_SHEET)) return 0;
  for (int i = 0; i < TILE_TEXTURE_COUNT; ++i)
    if (!loadTextureFromPack(&g_tileTextures[i], ENTRY_FIRST_TILE + i)) return 0;
  return 1;
}

int loadMeshFromPack(MeshRecord* record, int entry) {
  *record = MeshRecord{};
  if (!g_device) return 0;
  uint32_t size = 0;
  const uint8_t* bytes = getDataArchiveEntry(entry, &size);
  if (!bytes) return 0;
  platform::XModel model;
  if (!platform::loadXModelAhead(bytes, size, model)) return 0;
  record->mesh = g_device->createMesh(model.mesh);
  if (!record->mesh) return 0;

  uint32_t count = static_cast<uint32_t>(model.materials.size());
  // A model without materials keeps both array pointers null and a count of 0.
  if (count) {
    record->materials =
        static_cast<platform::Material*>(allocMemory(sizeof(platform::Material) * count));
    record->textures = static_cast<platform::TextureHandle*>(
        allocMemory(sizeof(platform::TextureHandle) * count));
    if (!record->materials || !record->textures) {
      freeMemory(record->materials);
      freeMemory(record->textures);
      record->materials = nullptr;
      record->textures = nullptr;
      return 0;
    }
  }
  // The count is set only once both arrays exist, so a record never announces materials it has no
  // room for.
  record->materialCount = count;

  for (uint32_t i = 0; i < count; ++i) {
    const platform::XMaterial& x = model.materials[i];
    platform::Material& m = record->materials[i];
    // Gives the fields that are not copied below a defined value, whatever the allocated memory
    // held.
    m = platform::Material{};
    for (int c = 0; c < 4; ++c) m.diffuse[c] = x.diffuse[c];
    copyColor(m.specular, x.specular, 1.0f);
    copyColor(m.emissive, x.emissive, 1.0f);
    m.power = x.power;
    record->textures[i] = 0;
    // The file name only tells whether the material has a texture; which one follows from load
    // order. If the first model has two textured materials they take entries 27 and 28, and the
    // next model starts at 29. An untextured material uses up no entry.
    if (x.textureFile.empty()) continue;
    // Entries 27..103 hold the model textures; a material past the last
    // one stays untextured rather than reading a model or sound as an image.
    int textureEntry = ENTRY_FIRST_MODEL_TEXTURE + static_cast<int>(g_meshTextureCount);
    if (textureEntry > ENTRY_LAST_MODEL_TEXTURE) continue;
    // A failed texture leaves 0 and the model still loads. The count moves on regardless, so later
    // materials keep their own entries.
    loadTextureFromPack(&record->textures[i], textureEntry);
    ++g_meshTextureCount;
  }
  return computeMeshBounds(record, model.mesh);
}

int loadMeshesFromPack() {
  // The count must restart here, or a second load would begin past entry 27 and give materials the
  // wrong images. The records below are overwritten, not released, so anything they own must be
  // released beforehand.
  g_meshTextureCount = 0;
  for (MeshRecord& r : g_meshes) r = MeshRecord{};
  for (MeshRecord& r : g_shapes) r = MeshRecord{};
  for (int id = 0; id < MESH_COUNT; ++id)
    if (!loadMeshFromPack(&g_meshes[id], ENTRY_FIRST_MODEL + id)) return 0;
  for (int i = 0; i < SHAPE_COUNT; ++i) {
    const ShapeParams& s = SHAPES[i];
    // The argument orders differ: the torus takes its two radii first, the sphere its slices and
    // stacks before the radius.
    int ok = s.torus ? createTorusShape(&g_shapes[i], s.radius, s.outerRadius, s.slices, s.stacks,
                                        s.argb)
                     : createSphereShape(&g_shapes[i], s.slices, s.stacks, s.radius, s.argb);
    if (!ok) return 0;
  }
  return 1;
}

int computeMeshBounds(MeshRecord* record, const platform::MeshGeometry& geometry) {
  // Without vertices only the box is zeroed; the sizes and radius keep what the record held, so
  // the loaders clear it beforehand.
  for (int c = 0; c < 3; ++c) record->boxMin[c] = record->boxMax[c] = 0.0f;
  size_t n = geometry.vertexCount();
  if (n == 0) return 0;
  const float* p = geometry.positions.data();
  // Starting from the first vertex instead of 0 keeps the box right for a model lying to one side
  // of the origin: x from 2 to 5 must give a minimum of 2.
  float mn[3] = {p[0], p[1], p[2]}, mx[3] = {p[0], p[1], p[2]};
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      float v = p[3 * i + c];
      if (v < mn[c]) mn[c] = v;
      if (v > mx[c]) mx[c] = v;
      sum[c] += v;
    }
  // The sphere's centre is the mean of the vertices, not the middle of the box. For x values 0, 0
  // and 3 the centre is 1 and the radius 2, though the box is centred on 1.5.
  float inv = 1.0f / static_cast<float>(n);
  float centre[3] = {sum[0] * inv, sum[1] * inv, sum[2] * inv};
  float best = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
      float d = p[3 * i + c] - centre[c];
      d2 += d * d;
    }
    // Squared distances order the same way as distances, so one root at the end is enough.
    if (d2 > best) best = d2;
  }
  for (int c = 0; c < 3; ++c) {
    record->boxMin[c] = mn[c];
    record->boxMax[c] = mx[c];
  }
  record->width = mx[0] - mn[0];
  record->height = mx[1] - mn[1];
  record->depth = mx[2] - mn[2];
  record->radius = std::sqrt(best);
  return 1;
}

bool buildSphereGeometry(platform::MeshGeometry& g, uint32_t slices, uint32_t stacks, float radius,
                         uint32_t argb) {
  g = platform::MeshGeometry{};
  // At least two stacks are needed for one ring between the poles; both pole fans index that ring.
  if (slices < 2 || stacks < 2) return false;
  // North pole, the rings of stacks 1 .. stacks - 1 from +z to -z, south pole.
  pushVertex(g, 0.0f, 0.0f, radius, argb);
  for (uint32_t i = 1; i < stacks; ++i) {
    float theta = PI_F * static_cast<float>(i) / static_cast<float>(stacks);
    float st = std::sin(theta), ct = std::cos(theta);
    for (uint32_t j = 0; j < slices; ++j) {
      // The angle stops one step short of the full circle, so no vertex is repeated at the seam;
      // the index helper closes it.
      float phi = 2.0f * PI_F * static_cast<float>(j) / static_cast<float>(slices);
      pushVertex(g, radius * st * std::cos(phi), radius * st * std::sin(phi), radius * ct, argb);
    }
  }
  // This must equal the number of vertices pushed so far: with 8 slices and 8 stacks, the north
  // pole and 7 rings of 8 give 57.
  uint32_t south = slices * (stacks - 1) + 1;
  pushVertex(g, 0.0f, 0.0f, -radius, argb);
  // Rings count from 1 because index 0 is the north pole. The remainder joins the last slice to
  // the first: with 8 slices, j = 8 is j = 0 again.
  auto ring = [slices](uint32_t stack, uint32_t j) { return 1 + (stack - 1) * slices + j % slices; };
  // The ring vertices are taken in reverse here and forwards at the south pole, so that all the
  // sphere's triangles run clockwise seen from outside.
  for (uint32_t j = 0; j < slices; ++j) pushTriangle(g, 0, ring(1, j + 1), ring(1, j));
  // Each band between neighbouring rings gives two triangles per slice; 8 stacks make 6 such
  // bands, and the pole fans close the ends.
  for (uint32_t i = 1; i + 1 < stacks; ++i)
    for (uint32_t j = 0; j < slices; ++j) {
      pushTriangle(g, ring(i, j), ring(i, j + 1), ring(i + 1, j));
      pushTriangle(g, ring(i + 1, j), ring(i, j + 1), ring(i + 1, j + 1));
    }
  for (uint32_t j = 0; j < slices; ++j)
    pushTriangle(g, south, ring(stacks - 1, j), ring(stacks - 1, j + 1));
  return true;
}

bool buildTorusGeometry(platform::MeshGeometry& g, float innerRadius, float outerRadius,
                        uint32_t sides, uint32_t rings, uint32_t argb) {
  g = platform::MeshGeometry{};
  if (sides < 3 || rings < 3) return false;
  // Ring i around the z axis, side j around the tube.
  for (uint32_t i = 0; i < rings; ++i) {
    float theta = 2.0f * PI_F * static_cast<float>(i) / static_cast<float>(rings);
    for (uint32_t j = 0; j < sides; ++j) {
      float phi = 2.0f * PI_F * static_cast<float>(j) / static_cast<float>(sides);
      // Distance of the vertex from the z axis: largest on the outside of the tube at phi 0,
      // smallest facing the hole at phi pi.
      float r = outerRadius + innerRadius * std::cos(phi);
      pushVertex(g, r * std::cos(theta), r * std::sin(theta), innerRadius * std::sin(phi), argb);
    }
  }
  // Matches the push order above, ring by ring. Both directions wrap, so 32 sides and 32 rings
  // need just 1024 vertices for 2048 triangles.
  auto at = [sides, rings](uint32_t i, uint32_t j) { return (i % rings) * sides + j % sides; };
  for (uint32_t i = 0; i < rings; ++i)
    for (uint32_t j = 0; j < sides; ++j) {
      pushTriangle(g, at(i, j), at(i + 1, j), at(i, j + 1));
      pushTriangle(g, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    }
  return true;
}

int createSphereShape(MeshRecord* record, uint32_t slices, uint32_t stacks, float radius,
                      uint32_t argb) {
  platform::MeshGeometry g;
  if (!buildSphereGeometry(g, slices, stacks, radius, argb)) {
    *record = MeshRecord{};
    return 0;
  }
  return makeShape(record, g);
}

int createTorusShape(MeshRecord* record, float innerRadius, float outerRadius, uint32_t sides,
                     uint32_t rings, uint32_t argb) {
  platform::MeshGeometry g;
  if (!buildTorusGeometry(g, innerRadius, outerRadius, sides, rings, argb)) {
    *record = MeshRecord{};
    return 0;
  }
  return makeShape(record, g);
}
