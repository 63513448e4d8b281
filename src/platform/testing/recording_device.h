// Test backend of the graphics device: no GPU. Every call is recorded in
// order, every draw with the state in force, and every matrix stays on the
// CPU so that the camera, the frustum and the projection work headless.
// Failures (device, texture or mesh creation, a lost device) are set by the
// test.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace platform {

enum class CallKind {
  CreateDevice,  // handle = 1 when made, 0 when refused
  DestroyDevice,
  Clear,
  BeginScene,
  EndScene,
  Present,  // handle = 1 when the device was reported lost
  SetViewport,
  SetTransform,
  SetRenderState,
  SetMaterial,
  SetTexture,
  CreateTexture,  // handle = the new texture, or 0 when refused
  ReleaseTexture,
  CreateMesh,  // handle = the new mesh, or 0 when refused
  ReleaseMesh,
  DrawScreen,
  DrawWorld,
  DrawMesh,
};

struct RecordedCall {
  CallKind kind;
  uint32_t handle;  // texture or mesh, where the call names one
};

struct RecordedTexture {
  TextureHandle handle;
  uint32_t width, height;
  uint32_t firstTexel;  // ARGB of the top-left texel, or 0 for an empty image
  std::vector<uint32_t> pixels;  // kept for images of up to 64 x 64 texels
  bool released;
};

struct RecordedMesh {
  MeshHandle handle;
  MeshGeometry geometry;
  bool released;
};

enum class DrawKind { Screen, World, Mesh };

struct RecordedDraw {
  DrawKind kind;
  TextureHandle texture;
  ScreenVertex screen[4];  // for DrawKind::Screen
  WorldVertex world[4];    // for DrawKind::World
  MeshHandle mesh;         // for DrawKind::Mesh
  uint32_t subset;
  // The world transform it was drawn with; the view, the projection and the
  // material are the device's current ones (RecordingDevice), the same for
  // every draw between their changes, so a draw does not copy them.
  Matrix worldMatrix;
  bool alphaBlend, depthTest, lighting;
};

class RecordingGraphics;

class RecordingDevice final : public GraphicsDevice {
 public:
  RecordingDevice(RecordingGraphics& owner, const DeviceSettings& settings);

  void clear(uint32_t argb, float depth) override;
  void beginScene() override;
  void endScene() override;
  bool present() override;
  void setViewport(const Viewport& viewport) override;
  void setTransform(TransformKind kind, const Matrix& m) override;
  Matrix getTransform(TransformKind kind) const override;
  void setRenderState(RenderState state, bool on) override;
  void setMaterial(const Material& material) override;
  void setTexture(TextureHandle texture) override;
  TextureHandle createTexture(const Image& image) override;
  void releaseTexture(TextureHandle texture) override;
  MeshHandle createMesh(const MeshGeometry& geometry) override;
  void releaseMesh(MeshHandle mesh) override;
  void drawScreenFan(const ScreenVertex v[4]) override;
  void drawWorldFan(const WorldVertex v[4]) override;
  void drawMeshSubset(MeshHandle mesh, uint32_t subset) override;

  DeviceSettings settings;
  Viewport viewport{};
  Matrix transforms[3];  // world, view, projection
  Material material{};
  TextureHandle texture = 0;
  // The fixed-function defaults: no blending, depth test and lighting on.
  bool alphaBlend = false, depthTest = true, lighting = true;

 private:
  RecordedDraw& drawRecord(DrawKind kind);
  RecordingGraphics& owner_;
};

class RecordingGraphics final : public GraphicsBackend {
 public:
  ~RecordingGraphics() override;
  GraphicsDevice* createDevice(const DeviceSettings& settings) override;
  void destroyDevice(GraphicsDevice* device) override;

  // The live device, or null.
  RecordingDevice* device() const { return device_; }
  // Forgets the calls, draws and device requests recorded so far; the
  // textures and meshes made and the failure switches stay.
  void clearLog();
  // The recorded calls of one kind, in order.
  std::vector<RecordedCall> callsOf(CallKind kind) const;
  // The texture recorded under a handle, or null.
  const RecordedTexture* texture(TextureHandle handle) const;
  const RecordedMesh* mesh(MeshHandle handle) const;

  // Failure switches.
  int deviceCreationsToFail = 0;  // the next n device creations fail
  bool failTextures = false;      // every texture creation fails
  int failTextureCreation = -1;   // the n-th texture creation (from 0) fails
  bool failMeshes = false;        // every mesh creation fails
  bool loseDeviceAtNextPresent = false;

  // The record.
  std::vector<RecordedCall> calls;
  std::vector<DeviceSettings> deviceRequests;
  std::vector<RecordedTexture> textures;
  std::vector<RecordedMesh> meshes;
  std::vector<RecordedDraw> draws;
  // False: the draws are neither logged nor counted as calls (long runs
  // that look only at the game's state).
  bool logDraws = true;
  int textureCreations = 0;

 private:
  friend class RecordingDevice;
  RecordingDevice* device_ = nullptr;
  uint32_t nextHandle_ = 1;
};

}  // namespace platform
