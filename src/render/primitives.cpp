/*
 * Turns images, quads, models and shapes into draw calls on the shared g_device. A screen image
 * goes from its texel rectangle through drawScreenRect, which works out texture coordinates and
 * corners, to one textured fan. World matrices are built separately and handed to drawMesh, while
 * drawWorldQuad uses whichever world transform was set last. Transforms, textures and render
 * states set here stay on the device after the call, so the order of draws matters.
 */
#include "render/primitives.h"

#include "render/device.h"

using platform::Matrix;
using platform::ScreenVertex;
using platform::Vec3;
using platform::WorldVertex;

namespace {

// Pixel centres of the back buffer lie on whole coordinates minus one half.
constexpr float PIXEL_SHIFT = -0.5f;

void drawScreenVertices(const ScreenVertex v[4], platform::TextureHandle texture) {
  if (!g_device) return;
  g_device->setTexture(texture);
  g_device->drawScreenFan(v);
}

// Callers pass plain pixel coordinates and must not shift them themselves: a corner at 100 goes
// out as 99.5. Opposite edges move alike, so sizes are unchanged.
ScreenVertex screenVertex(float x, float y, uint32_t tint, float u, float v) {
  return ScreenVertex{x + PIXEL_SHIFT, y + PIXEL_SHIFT, 0.0f, 1.0f, tint, u, v};
}

// Brings a heading into range the way the game always did: one correction
// each way, so exactly 360 stays 360 and 720 becomes 360.
float correctHeading(float heading) {
  if (heading < 0.0f) heading += 360.0f;
  if (heading > 360.0f) heading -= 360.0f;
  return heading;
}

}  // namespace

void drawScreenRect(const float* s, const float* t, float textureWidth, float textureHeight,
                    uint32_t tint, platform::TextureHandle texture) {
  // Texels become fractions of the sheet: a left edge at texel 64 of a 256 wide texture gives u0 =
  // 0.25. Both texture sizes must therefore be non-zero.
  float u0 = t[0] / textureWidth, v0 = t[1] / textureHeight;
  float u1 = t[2] / textureWidth, v1 = t[3] / textureHeight;
  // The corners run round the outline from top left, because a fan joins them in order; swapping
  // two neighbours would fold the rectangle over itself.
  ScreenVertex v[4] = {
      screenVertex(s[0], s[1], tint, u0, v0),
      screenVertex(s[2], s[1], tint, u1, v0),
      screenVertex(s[2], s[3], tint, u1, v1),
      screenVertex(s[0], s[3], tint, u0, v1),
  };
  drawScreenVertices(v, texture);
}

float roundHalfAway(float v) {
  // The half takes the sign of v because the cast cuts toward zero: 2.5 becomes 3.0 and gives 3,
  // -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
  float shifted = v >= 0.0f ? v + 0.5f : v - 0.5f;
  // Truncation of values beyond the integer range is undefined; they are
  // whole numbers already.
  if (!(shifted > -8388608.0f && shifted < 8388608.0f)) return v;
  // NaN fails both comparisons above and has already been returned, so it never reaches this cast.
  return static_cast<float>(static_cast<int32_t>(shifted));
}

float drawImage(float x, float y, const float* texelRect, float textureWidth, float textureHeight,
                uint32_t tint, platform::TextureHandle texture) {
  // Position and size are rounded apart, so an image keeps its pixel size wherever it stands. With
  // x 10.4 and width 20.3 the edges are 10 and 30; rounding the sum 30.7 would give 31.
  float rx = roundHalfAway(x), ry = roundHalfAway(y);
  float w = roundHalfAway(texelRect[2] - texelRect[0]);
  float h = roundHalfAway(texelRect[3] - texelRect[1]);
  float screen[4] = {rx, ry, rx + w, ry + h};
  drawScreenRect(screen, texelRect, textureWidth, textureHeight, tint, texture);
  return rx + w;
}

float drawImageExact(float x, float y, const float* texelRect, float textureWidth,
                     float textureHeight, uint32_t tint, platform::TextureHandle texture) {
  float w = texelRect[2] - texelRect[0];
  float h = texelRect[3] - texelRect[1];
  float screen[4] = {x, y, x + w, y + h};
  drawScreenRect(screen, texelRect, textureWidth, textureHeight, tint, texture);
  return w;
}

float drawImageExactRight(float x, float y, const float* texelRect, float textureWidth,
                          float textureHeight, uint32_t tint, platform::TextureHandle texture) {
  return x + drawImageExact(x, y, texelRect, textureWidth, textureHeight, tint, texture);
}

void drawScreenQuad(const float* p, const float* t, float textureWidth, float textureHeight,
                    uint32_t tint, platform::TextureHandle texture) {
  ScreenVertex v[4];
  // Vertex 2 reads elements 4 and 5 of both arrays. The caller's order becomes the fan's order, so
  // the points must follow the outline.
  for (int i = 0; i < 4; ++i)
    v[i] = screenVertex(p[2 * i], p[2 * i + 1], tint, t[2 * i] / textureWidth,
                        t[2 * i + 1] / textureHeight);
  drawScreenVertices(v, texture);
}

void setWorldVertex(WorldVertex* v, float x, float y, float z, float u, float tv) {
  *v = WorldVertex{x, y, z, 0xFFFFFFFF, u, tv};
}

void drawWorldQuad(const WorldVertex* vertices, uint32_t argb, platform::TextureHandle texture) {
  // The colour goes into a copy, so the caller's vertices keep theirs and can be drawn again with
  // another.
  WorldVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = vertices[i];
    v[i].diffuse = argb;
  }
  if (!g_device) return;
  g_device->setTexture(texture);
  g_device->drawWorldFan(v);
}

void buildWorldMatrix(Matrix* out, const Vec3& position, float* heading) {
  // The corrected heading serves both the matrix and the write-back: 400 becomes 40 and turns the
  // model by -130 degrees. Rotation precedes translation so that the model turns about its own
  // origin, not the world's.
  float h = correctHeading(*heading);
  Matrix rotation = platform::matrixRotationY((-90.0f - h) * platform::DEG_TO_RAD);
  Matrix translation = platform::matrixTranslation(position.x, position.y, position.z);
  *out = platform::matrixMultiply(rotation, translation);
  *heading = h;
}

void buildWorldMatrixTilted(Matrix* out, const Vec3& position, float* heading, float tiltX,
                            float tiltZ) {
  float h = correctHeading(*heading);
  // Matrix products depend on their order, so moving a step changes the pose once the model is
  // tilted. With both tilts 0 the result is that of buildWorldMatrix.
  Matrix m = platform::matrixRotationY((-90.0f - h) * platform::DEG_TO_RAD);
  m = platform::matrixMultiply(m, platform::matrixRotationZ(tiltZ * platform::DEG_TO_RAD));
  m = platform::matrixMultiply(m, platform::matrixRotationX(tiltX * platform::DEG_TO_RAD));
  *out = platform::matrixMultiply(
      m, platform::matrixTranslation(position.x, position.y, position.z));
  *heading = h;
}

void setDepthTest(bool on) {
  if (g_device) g_device->setRenderState(platform::RenderState::DepthTest, on);
}

void drawMesh(const MeshRecord* record, const Matrix& world) {
  if (!g_device || !record->mesh) return;
  g_device->setTransform(platform::TransformKind::World, world);
  g_device->setRenderState(platform::RenderState::Lighting, true);
  // Subset i goes with material i and texture i, so both arrays must hold materialCount entries. A
  // texture of 0 is set too, which keeps the previous material's image off an untextured one.
  for (uint32_t i = 0; i < record->materialCount; ++i) {
    g_device->setMaterial(record->materials[i]);
    g_device->setTexture(record->textures[i]);
    g_device->drawMeshSubset(record->mesh, i);
  }
  g_device->setRenderState(platform::RenderState::Lighting, false);
}

namespace {

// Shapes have a materialCount of 0, so the loop in drawMesh would draw nothing for them. Their
// triangles all lie in subset 0, which is drawn here directly, without touching the lighting
// state.
void drawShape(const MeshRecord* shape, const Matrix& world) {
  if (!g_device || !shape->mesh) return;
  g_device->setTransform(platform::TransformKind::World, world);
  g_device->setTexture(0);
  g_device->drawMeshSubset(shape->mesh, 0);
}

}  // namespace

void drawShapeAt(const MeshRecord* shape, const Vec3& position) {
  drawShape(shape, platform::matrixTranslation(position.x, position.y, position.z));
}

void drawShapeTurned(const MeshRecord* shape, const Vec3& position, float heading) {
  drawShape(shape, platform::matrixMultiply(
                       platform::matrixRotationY(heading * platform::DEG_TO_RAD),
                       platform::matrixTranslation(position.x, position.y, position.z)));
}

// The result is cleared before the point is read, so out must not refer to the same object as
// point. The identity stands for the world transform, as the point is already in world
// coordinates.
void projectToScreen(Vec3* out, const Vec3& point) {
  *out = Vec3{0.0f, 0.0f, 0.0f};
  if (!g_device) return;
  *out = platform::projectPoint(point, g_viewport,
                                g_device->getTransform(platform::TransformKind::Projection),
                                g_device->getTransform(platform::TransformKind::View),
                                platform::matrixIdentity());
}
