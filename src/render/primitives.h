// The drawing primitives every screen uses: images cut from a sheet by a
// texel rectangle, free screen quads, world quads, models and shapes, the
// world matrices that place models by position and heading, and the
// projection of a world point to the screen. Without a device nothing is
// drawn; results are still returned.
#pragma once

#include <cstdint>

#include "platform/graphics.h"
#include "render/resources.h"

// Rectangles are four floats: left, top, right, bottom.
void drawScreenRect(const float* screenRect, const float* texelRect, float textureWidth,
                    float textureHeight, uint32_t tint, platform::TextureHandle texture);
// At its own size at the rounded position; returns the rounded right edge.
float drawImage(float x, float y, const float* texelRect, float textureWidth, float textureHeight,
                uint32_t tint, platform::TextureHandle texture);
// Without rounding; returns the width.
float drawImageExact(float x, float y, const float* texelRect, float textureWidth,
                     float textureHeight, uint32_t tint, platform::TextureHandle texture);
// Without rounding; returns x + width.
float drawImageExactRight(float x, float y, const float* texelRect, float textureWidth,
                          float textureHeight, uint32_t tint, platform::TextureHandle texture);
// Nearest whole number, halves away from zero.
float roundHalfAway(float v);
// Four screen points and four texel points, each as x, y pairs, in order.
void drawScreenQuad(const float* screenPoints, const float* texelPoints, float textureWidth,
                    float textureHeight, uint32_t tint, platform::TextureHandle texture);
// Colour opaque white.
void setWorldVertex(platform::WorldVertex* v, float x, float y, float z, float u, float tv);
// Under the current world transform; every vertex takes the colour.
void drawWorldQuad(const platform::WorldVertex* vertices, uint32_t argb,
                   platform::TextureHandle texture);
// Rotation about y by (-90 - heading) degrees, then translation. The heading
// is brought into range (one correction each way) and written back.
void buildWorldMatrix(platform::Matrix* out, const platform::Vec3& position, float* heading);
// Rotation y (-90 - heading), rotation z, rotation x, then translation.
void buildWorldMatrixTilted(platform::Matrix* out, const platform::Vec3& position, float* heading,
                            float tiltX, float tiltZ);
// The depth test on or off, for flat overlays that must not hide later models.
void setDepthTest(bool on);
// A model with its materials; lighting is on for it and off after it.
void drawMesh(const MeshRecord* record, const platform::Matrix& world);
void drawShapeAt(const MeshRecord* shape, const platform::Vec3& position);
// Turned about y by the heading (no -90) and translated.
void drawShapeTurned(const MeshRecord* shape, const platform::Vec3& position, float heading);
// Screen pixels and depth of a world point under the current view and
// projection; 0, 0, 0 without a device.
void projectToScreen(platform::Vec3* out, const platform::Vec3& point);
