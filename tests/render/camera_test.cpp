/*
 * Runs the camera task inside a booted game: a test creates the camera, steps the game and then
 * reads the camera's work in the task pool, the device transforms or the frustum planes. The eye
 * is already in place when createCamera returns, while the view on the device is checked after a
 * step. Where the planes are tested without the task, setViewAndProjection has to come before
 * updateFrustumPlanes, because the planes are taken from the view already set.
 */
#include <gtest/gtest.h>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/primitives.h"
#include "render_test_util.h"

using namespace platform;

namespace {

CameraWork* camera() { return taskWork<CameraWork>(&g_taskPool[SLOT_CAMERA]); }

// Laid over the start of a walker's work, so the order and types of these fields must match what
// the camera reads there: the live flag, then the position.
struct WalkerStart {
  uint32_t alive;
  float x, y, z;
};

void idleTask(TaskSlot*) {}

void placeLeader(float x, float y, float z) {
  TaskSlot* slot = takeTaskSlot(SLOT_PARTY_WALKER_FIRST);
  ASSERT_NE(slot, nullptr);
  startTask(slot, GROUP_PARTY_WALKER, idleTask, idleTask);
  *taskWork<WalkerStart>(slot) = WalkerStart{1, x, y, z};
}

using Camera = BootedGame;

TEST_F(Camera, PutsItsEyeAlongTheHeadingAndLooksAtTheTarget) {
  ASSERT_EQ(createCamera(4.0f, 0.15f, -6.0f, 270.0f, 60.0f, keepCameraFixed), 1);
  TaskSlot& slot = g_taskPool[SLOT_CAMERA];
  EXPECT_EQ(slot.group, GROUP_CAMERA);
  CameraWork* w = camera();
  EXPECT_EQ(w->alive, 1u);
  // The eye stands 20 units from the target in the ground plane. Heading 270 points towards -z, so
  // z is about -6 - 20 = -26, and x ends 0.048 short of 4.
  EXPECT_NEAR(w->eyeX, 3.952f, 5e-4f);
  EXPECT_EQ(w->eyeHeight, 60.0f);
  EXPECT_NEAR(w->eyeZ, -25.99994f, 1e-4f);

  ASSERT_EQ(h.step(1), 1);
  Matrix view = g_device->getTransform(TransformKind::View);
  Matrix wantView = matrixLookAtLH({w->eyeX, 60, w->eyeZ}, {4, 0.15f, -6}, {0, 1, 0});
  expectMatrixNear(view, wantView.m);
  Matrix wantProj = matrixPerspectiveFovLH(CAMERA_FOV, 1.0f, 0.1f, 100.0f);
  expectMatrixNear(g_device->getTransform(TransformKind::Projection), wantProj.m);
  Vec3 s;
  projectToScreen(&s, {4, 0.15f, -6});
  // The looked-at point must fall on the centre of the 640 by 480 viewport. Depth is compared with
  // itself and so left open.
  expectNear(s, {320, 240, s.z}, 1e-3f);
}

TEST_F(Camera, ASecondCameraIsRefused) {
  ASSERT_EQ(createCamera(1, 0, 1, 270, 60, keepCameraFixed), 1);
  EXPECT_EQ(createCamera(9, 9, 9, 90, 10, cameraFollowLeader), 0);
  EXPECT_EQ(camera()->targetX, 1.0f);
  EXPECT_EQ(camera()->heading, 270.0f);
  EXPECT_EQ(camera()->state, &keepCameraFixed);
}

TEST_F(Camera, FollowsTheLeaderOnlyWhileSlotZeroLives) {
  ASSERT_EQ(createCamera(1, 0.15f, 1, 270, 60, cameraFollowLeader), 1);
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(camera()->targetX, 1.0f);  // no leader: the target stays
  placeLeader(7, 0.5f, -3);
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(camera()->targetX, 7.0f);
  EXPECT_EQ(camera()->targetY, 0.5f);
  EXPECT_EQ(camera()->targetZ, -3.0f);
  EXPECT_NEAR(camera()->eyeZ, -3.0f - 19.99994f, 1e-4f);

  // With the following state gone and inUse cleared by hand, the walker's old position still lies
  // in the slot, so a copy that skipped the slot check would return 7, 0.5, -3.
  camera()->state = keepCameraFixed;
  g_taskPool[SLOT_PARTY_WALKER_FIRST].inUse = 0;
  Vec3 p{1, 2, 3};
  copyLeaderPosition(&p);  // the freed slot's work is not read
  expectNear(p, {1, 2, 3}, 0);
}

TEST_F(Camera, ClearingAliveFreesTheSlotAfterItsNextUpdate) {
  ASSERT_EQ(createCamera(0, 0, 0, 270, 60, nullptr), 1);
  camera()->alive = 0;
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(g_taskPool[SLOT_CAMERA].inUse, 0u);
  EXPECT_EQ(createCamera(0, 0, 0, 270, 60, nullptr), 1);
}

TEST_F(Camera, FrustumPlanesBoundTheView) {
  setViewAndProjection({0, 0, 0}, {0, 0, -20});
  updateFrustumPlanes();
  // Unit normals make planeDotCoord a signed distance in world units, positive inside, which the
  // sphere test relies on.
  for (const Plane& p : g_frustumPlanes)
    EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-5f);
  // Looking along +z from z = -20: the target is inside every plane.
  for (const Plane& p : g_frustumPlanes) EXPECT_GT(planeDotCoord(p, {0, 0, 0}), 0.0f);
  struct Case {
    int plane;
    Vec3 outside;
  } cases[] = {
      {0, {0, 10, 0}},   // top: tan 15 * 20 = 5.36 above the axis
      {1, {0, -10, 0}},  // bottom
      {2, {10, 0, 0}},   // right
      {3, {-10, 0, 0}},  // left
      {4, {0, 0, -19.96f}},  // in front of the eye, nearer than half of 0.1
      {5, {0, 0, 81}},   // past the far plane at 100
  };
  for (const Case& c : cases) EXPECT_LT(planeDotCoord(g_frustumPlanes[c.plane], c.outside), 0.0f)
      << c.plane;
  // The near plane sits at about half the lens's near distance.
  EXPECT_GT(planeDotCoord(g_frustumPlanes[4], {0, 0, -19.94f}), 0.0f);
  EXPECT_NEAR(planeDotCoord(g_frustumPlanes[5], {0, 0, 80}), 0.0f, 1e-3f);
}

TEST_F(Camera, ASphereCountsAsVisibleUntilWhollyOutsideOnePlane) {
  ASSERT_EQ(createCamera(4.0f, 0.15f, -6.0f, 270.0f, 60.0f, keepCameraFixed), 1);
  ASSERT_EQ(h.step(1), 1);
  const Plane& left = g_frustumPlanes[3];
  Vec3 target{4.0f, 0.15f, -6.0f};
  float d = planeDotCoord(left, target);
  ASSERT_GT(d, 0.0f);
  // Moves the target back along the plane's unit normal by d + by, which leaves a signed distance
  // of d - (d + by) = -by.
  auto outside = [&](float by) {
    return Vec3{target.x - (d + by) * left.a, target.y - (d + by) * left.b,
                target.z - (d + by) * left.c};
  };
  // For radius 4, a centre 3.9 outside still reaches 0.1 into the view, while one 4.1 outside
  // misses it by 0.1.
  const float cases[][2] = {{3.9f, 1}, {4.1f, 0}, {0.0f, 1}, {-1.0f, 1}};
  for (const auto& c : cases) {
    Vec3 p = outside(c[0]);
    EXPECT_NEAR(planeDotCoord(left, p), -c[0], 1e-3f);
    EXPECT_EQ(isSphereInView(p.x, p.y, p.z, 4.0f), static_cast<int>(c[1])) << c[0];
  }
}

TEST_F(Camera, WithoutADeviceTheViewAndPlanesStay) {
  setViewAndProjection({0, 0, 0}, {0, 0, -20});
  updateFrustumPlanes();
  Plane before = g_frustumPlanes[2];
  releaseGraphics();
  setViewAndProjection({50, 0, 0}, {0, 30, 0});
  updateFrustumPlanes();
  EXPECT_EQ(g_frustumPlanes[2].a, before.a);
  EXPECT_EQ(g_frustumPlanes[2].d, before.d);
  // The camera task itself still moves its eye.
  ASSERT_EQ(createCamera(4, 0.15f, -6, 270, 60, keepCameraFixed), 1);
  // Changed after creation, so an eye at 4 + 20 = 24 can only come from the step's own
  // calculation.
  camera()->heading = 0;
  ASSERT_EQ(h.step(1), 1);
  EXPECT_NEAR(camera()->eyeX, 24.0f, 1e-4f);
  EXPECT_EQ(isSphereInView(0, 0, 0, 1), 1);
}

}  // namespace
