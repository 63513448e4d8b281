// The graphics device: the few operations the game's drawing needs, shaped
// after a fixed-function pipeline. Backends: OpenGL 3.3 (real) and a
// recording device for tests.
#pragma once

#include <cstdint>

#include "platform/image.h"
#include "platform/math3d.h"
#include "platform/mesh_geometry.h"

namespace platform {

// Pre-transformed screen vertex: pixels of the back buffer, never lit.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

// World-space vertex.
struct WorldVertex {
  float x, y, z;
  uint32_t diffuse;  // ARGB
  float u, v;
};
static_assert(sizeof(WorldVertex) == 24);

// Colours are r, g, b, a in 0..1.
struct Material {
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emissive[4];
  float power;
};

enum class TransformKind { World, View, Projection };
enum class RenderState { AlphaBlend, DepthTest, Lighting };

using TextureHandle = uint32_t;  // 0 = none
using MeshHandle = uint32_t;     // 0 = none

struct DeviceSettings {
  bool windowed;
  bool vsync;
  bool depth24;     // else a 16-bit depth buffer
  int refreshRate;  // full screen only; 0 = the display's default
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;

  virtual void clear(uint32_t argb, float depth) = 0;
  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  // Shows the back buffer; false when the device was lost.
  virtual bool present() = 0;

  virtual void setViewport(const Viewport& viewport) = 0;
  virtual void setTransform(TransformKind kind, const Matrix& m) = 0;
  virtual Matrix getTransform(TransformKind kind) const = 0;
  virtual void setRenderState(RenderState state, bool on) = 0;
  virtual void setMaterial(const Material& material) = 0;
  // The texture of stage 0; 0 draws untextured (as white).
  virtual void setTexture(TextureHandle texture) = 0;

  // Textures keep the image's size; 0 when one cannot be made.
  virtual TextureHandle createTexture(const Image& image) = 0;
  virtual void releaseTexture(TextureHandle texture) = 0;
  virtual MeshHandle createMesh(const MeshGeometry& geometry) = 0;
  virtual void releaseMesh(MeshHandle mesh) = 0;

  // Triangle fans of four vertices (two triangles).
  virtual void drawScreenFan(const ScreenVertex v[4]) = 0;
  virtual void drawWorldFan(const WorldVertex v[4]) = 0;
  // The triangles of one subset under the current world, view and projection.
  virtual void drawMeshSubset(MeshHandle mesh, uint32_t subset) = 0;
};

class GraphicsBackend {
 public:
  virtual ~GraphicsBackend() = default;
  // A new device on the main window, or null when none can be made.
  virtual GraphicsDevice* createDevice(const DeviceSettings& settings) = 0;
  virtual void destroyDevice(GraphicsDevice* device) = 0;
};

}  // namespace platform
