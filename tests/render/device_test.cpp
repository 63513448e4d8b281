/*
 * Checks the device's life against a recording backend: its states after boot, the calls of one
 * frame, and the recovery after a lost device. A loss is armed on the recorder and strikes at the
 * next present; the game then releases its resources, creates a device and loads them again within
 * the same step. If that fails, the run flag is cleared and the end of the frame shuts the game
 * down, so the failing step still counts and the following one does not.
 */
#include <gtest/gtest.h>

#include "core/shell.h"
#include "render/device.h"
#include "render/resources.h"
#include "render_test_util.h"

using namespace platform;

namespace {

using Device = BootedGame;

TEST_F(Device, IsCreatedWithTheFixedStatesAndViewport) {
  RecordingDevice* d = h.graphics.device();
  EXPECT_TRUE(d->alphaBlend);
  EXPECT_TRUE(d->depthTest);
  EXPECT_TRUE(d->lighting);
  EXPECT_EQ(d->viewport.width, 640u);
  EXPECT_EQ(d->viewport.height, 480u);
  EXPECT_EQ(d->viewport.minZ, 0.0f);
  EXPECT_EQ(d->viewport.maxZ, 1.0f);
  EXPECT_EQ(g_viewport.width, 640u);
}

TEST_F(Device, AFrameClearsBeginsEndsAndPresents) {
  ASSERT_EQ(h.step(1), 1);
  std::vector<CallKind> kinds;
  for (const RecordedCall& c : h.graphics.calls) kinds.push_back(c.kind);
  // The whole list is compared, so an extra call in the frame fails the test as much as a missing
  // or misplaced one.
  EXPECT_EQ(kinds, (std::vector<CallKind>{CallKind::Clear, CallKind::BeginScene,
                                          CallKind::SetTexture, CallKind::EndScene,
                                          CallKind::Present}));
  EXPECT_EQ(h.graphics.calls[2].handle, 0u);  // stage 0 emptied before the end
}

// The release order: shapes, then each model's mesh and textures, the tiles,
// the font sheet, the interface sheet, the device.
std::vector<RecordedCall> expectedReleases() {
  std::vector<RecordedCall> out;
  for (const MeshRecord& s : g_shapes) out.push_back({CallKind::ReleaseMesh, s.mesh});
  for (const MeshRecord& m : g_meshes) {
    out.push_back({CallKind::ReleaseMesh, m.mesh});
    // A material without a texture has handle 0 and causes no release call, so it must not be
    // expected here.
    for (uint32_t i = 0; i < m.materialCount; ++i)
      if (m.textures[i]) out.push_back({CallKind::ReleaseTexture, m.textures[i]});
  }
  for (TextureHandle t : g_tileTextures) out.push_back({CallKind::ReleaseTexture, t});
  out.push_back({CallKind::ReleaseTexture, g_fontTexture});
  out.push_back({CallKind::ReleaseTexture, g_uiAtlas});
  out.push_back({CallKind::DestroyDevice, 0});
  return out;
}

std::vector<uint32_t> modelTextureColours(const harness::GameHarness& h) {
  std::vector<uint32_t> out;
  for (const MeshRecord& m : g_meshes)
    for (uint32_t i = 0; i < m.materialCount; ++i) {
      // The first texel stands for the picture's content, which can be compared across a reload
      // even if the handles differ. A missing texture gives 0 and keeps its place in the list.
      const RecordedTexture* t = h.graphics.texture(m.textures[i]);
      out.push_back(t ? t->firstTexel : 0);
    }
  return out;
}

TEST_F(Device, ALostDeviceIsReleasedInOrderAndMadeAgainFromTheSameEntries) {
  ASSERT_EQ(h.step(1), 1);
  std::vector<RecordedCall> releases = expectedReleases();
  std::vector<uint32_t> colours = modelTextureColours(h);
  h.graphics.clearLog();
  h.graphics.loseDeviceAtNextPresent = true;
  ASSERT_EQ(h.step(1), 1);

  const std::vector<RecordedCall>& calls = h.graphics.calls;
  size_t present = 0;
  while (present < calls.size() && calls[present].kind != CallKind::Present) ++present;
  ASSERT_LT(present, calls.size());
  EXPECT_EQ(calls[present].handle, 1u);
  // Room is needed for the present, the releases and one CreateDevice after them; the loop below
  // indexes calls without further checks.
  ASSERT_GE(calls.size(), present + 1 + releases.size() + 1);
  for (size_t i = 0; i < releases.size(); ++i) {
    EXPECT_EQ(calls[present + 1 + i].kind, releases[i].kind) << i;
    EXPECT_EQ(calls[present + 1 + i].handle, releases[i].handle) << i;
  }
  EXPECT_EQ(calls[present + 1 + releases.size()].kind, CallKind::CreateDevice);
  EXPECT_EQ(h.window.placements, std::vector<bool>{true});  // placed windowed first

  EXPECT_EQ(g_meshTextureCount, 30u);
  EXPECT_EQ(modelTextureColours(h), colours);
  EXPECT_EQ(g_running, 1u);
  EXPECT_TRUE(h.window.exists());
  EXPECT_EQ(h.step(2), 2);
}

TEST(DeviceRecovery, AFailedRecreationEndsTheGameAtTheEndOfTheFrame) {
  struct Case {
    const char* name;
    int failDevices;
    bool failTextures, failMeshes;
  } cases[] = {
      {"no device", 2, false, false},
      {"no texture", 0, true, false},
      {"no mesh", 0, false, true},
  };
  // A failed recovery ends the game, so each case boots a harness of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::GameHarness h;
    ASSERT_EQ(bootWith(h, harness::minimalGameEntries()), 1);
    ASSERT_EQ(h.step(1), 1);
    h.graphics.loseDeviceAtNextPresent = true;
    // Armed after a good boot and frame, so the failures hit the recovery and not the first
    // creation.
    h.graphics.deviceCreationsToFail = c.failDevices;
    h.graphics.failTextures = c.failTextures;
    h.graphics.failMeshes = c.failMeshes;
    // The frame in which recovery fails is still counted as run; the step after it returns 0.
    EXPECT_EQ(h.step(1), 1);
    EXPECT_EQ(g_running, 0u);
    EXPECT_FALSE(h.window.exists());
    EXPECT_TRUE(h.window.messages.empty());
    EXPECT_EQ(h.step(1), 0);
    EXPECT_TRUE(h.quit());
    EXPECT_EQ(h.graphics.device(), nullptr);
    // The recorder keeps released entries in its lists, so this also covers resources made by the
    // recovery before it failed.
    for (const RecordedTexture& t : h.graphics.textures) EXPECT_TRUE(t.released);
    for (const RecordedMesh& m : h.graphics.meshes) EXPECT_TRUE(m.released);
  }
}

TEST(DeviceRecovery, RecreateDeviceClearsTheRunFlagInsteadOfShuttingDownAtOnce) {
  harness::GameHarness h;
  ASSERT_EQ(bootWith(h, harness::minimalGameEntries()), 1);
  recreateDevice();  // succeeds
  EXPECT_NE(g_device, nullptr);
  EXPECT_EQ(g_meshTextureCount, 30u);
  EXPECT_EQ(g_running, 1u);
  EXPECT_EQ(h.window.placements.size(), 1u);

  // Called outside a frame, the failure clears the run flag but leaves the window standing until a
  // step reaches its end.
  h.graphics.deviceCreationsToFail = 2;
  recreateDevice();
  EXPECT_EQ(g_device, nullptr);
  EXPECT_EQ(g_running, 0u);
  EXPECT_TRUE(h.window.exists());  // the frame shuts the game down
  EXPECT_EQ(h.step(1), 1);
  EXPECT_FALSE(h.window.exists());

  // Taken after the earlier recreations, so the comparison isolates the last call.
  size_t placements = h.window.placements.size();
  recreateDevice();  // without a device: nothing
  EXPECT_EQ(h.window.placements.size(), placements);
}

}  // namespace
