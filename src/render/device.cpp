/*
 * Brings the graphics device up through the platform backend, gives it its viewport and render
 * states, then loads textures and meshes onto it; teardown runs with the device destroyed last.
 * Both paths share g_device, which the release helpers need while they hand handles back.
 */
#include "render/device.h"

#include "core/settings.h"
#include "core/shell.h"
#include "core/util.h"
#include "platform/platform.h"
#include "render/resources.h"

platform::GraphicsDevice* g_device = nullptr;
platform::Viewport g_viewport{};

int tryCreateDevice(int refreshRate) {
  platform::GraphicsBackend* backend = platform::g_platform.graphics;
  if (!backend) return 0;
  platform::DeviceSettings settings{g_windowed != 0, g_vsync != 0, g_depth24 != 0, refreshRate};
  g_device = backend->createDevice(settings);
  return g_device ? 1 : 0;
}

// Needs a live g_device, since it is used here without a check.
void setDefaultViewport() {
  g_viewport = platform::Viewport{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0.0f, 1.0f};
  g_device->setViewport(g_viewport);
}

void setDefaultRenderStates() { g_device->setRenderState(platform::RenderState::AlphaBlend, true); }

// Handles are zeroed before the attempt, so none from an earlier device survives a failure. The 0
// rate is tried only when 60 fails. A failed load returns 0 but leaves g_device set.
int createGraphicsDevice() {
  g_device = nullptr;
  g_uiAtlas = 0;
  g_fontTexture = 0;
  for (platform::TextureHandle& t : g_tileTextures) t = 0;
  if (!tryCreateDevice(60) && !tryCreateDevice(0)) return 0;
  setDefaultViewport();
  setDefaultRenderStates();
  g_device->setRenderState(platform::RenderState::DepthTest, true);
  g_device->setRenderState(platform::RenderState::Lighting, true);
  if (!loadTexturesFromPack()) return 0;
  return loadMeshesFromPack();
}

namespace {

// Zeroing the handle makes a repeated call harmless, even with no device.
void releaseTexture(platform::TextureHandle& t) {
  if (t && g_device) g_device->releaseTexture(t);
  t = 0;
}

void releaseMeshRecord(MeshRecord& r) {
  if (r.mesh && g_device) g_device->releaseMesh(r.mesh);
  r.mesh = 0;
  if (r.textures) {
    // Must run before the array holding these handles is freed.
    for (uint32_t i = 0; i < r.materialCount; ++i) releaseTexture(r.textures[i]);
    freeMemory(r.textures);
    r.textures = nullptr;
  }
  freeMemory(r.materials);
  r.materials = nullptr;
}

}  // namespace

void releaseGraphics() {
  for (MeshRecord& r : g_shapes) releaseMeshRecord(r);
  for (MeshRecord& r : g_meshes) releaseMeshRecord(r);
  for (platform::TextureHandle& t : g_tileTextures) releaseTexture(t);
  releaseTexture(g_fontTexture);
  releaseTexture(g_uiAtlas);
  if (g_device) {
    if (platform::GraphicsBackend* backend = platform::g_platform.graphics)
      backend->destroyDevice(g_device);
    g_device = nullptr;
  }
}

// Does nothing without a device; otherwise the window is placed between release and creation.
void recreateDevice() {
  if (!g_device) return;
  releaseGraphics();
  placeMainWindow();
  if (!createGraphicsDevice()) endGameAfterFailure("the graphics device could not be made again");
}
