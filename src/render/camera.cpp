#include "render/camera.h"

#include "core/task_slots.h"
#include "core/util.h"
#include "render/device.h"

platform::Plane g_frustumPlanes[FRUSTUM_PLANE_COUNT] = {};

namespace {

// The start of every walker's work area: its alive word and its position.
struct LeaderPrefix {
  uint32_t alive;
  float x, y, z;
};

CameraWork* cameraWork(TaskSlot* slot) { return taskWork<CameraWork>(slot); }

void placeEye(CameraWork* w) {
  polarOffset(&w->eyeX, &w->eyeZ, w->targetX, w->targetZ, w->heading, CAMERA_DISTANCE);
}

}  // namespace

void setViewAndProjection(const platform::Vec3& target, const platform::Vec3& eye) {
  if (!g_device) return;
  g_device->setTransform(platform::TransformKind::View,
                         platform::matrixLookAtLH(eye, target, platform::Vec3{0.0f, 1.0f, 0.0f}));
  g_device->setTransform(
      platform::TransformKind::Projection,
      platform::matrixPerspectiveFovLH(CAMERA_FOV, CAMERA_ASPECT, CAMERA_NEAR, CAMERA_FAR));
}

int createCamera(float targetX, float targetY, float targetZ, float heading, float eyeHeight,
                 CameraStateFn state) {
  TaskSlot* slot = takeTaskSlot(SLOT_CAMERA);
  if (!slot) return 0;
  startTask(slot, GROUP_CAMERA, updateCamera, drawCamera);
  CameraWork* w = cameraWork(slot);
  w->alive = 1;
  w->targetX = targetX;
  w->targetY = targetY;
  w->targetZ = targetZ;
  w->eyeHeight = eyeHeight;
  w->heading = heading;
  placeEye(w);
  w->state = state;
  return 1;
}

void updateCamera(TaskSlot* slot) {
  CameraWork* w = cameraWork(slot);
  if (w->state) w->state(w);
  placeEye(w);
  setViewAndProjection(platform::Vec3{w->targetX, w->targetY, w->targetZ},
                       platform::Vec3{w->eyeX, w->eyeHeight, w->eyeZ});
  updateFrustumPlanes();
  if (w->alive == 0) slot->inUse = 0;
}

void drawCamera(TaskSlot*) {}

void copyLeaderPosition(platform::Vec3* out) {
  if (!g_taskPool || !g_taskPool[SLOT_PARTY_WALKER_FIRST].inUse) return;
  const LeaderPrefix* leader = taskWork<LeaderPrefix>(&g_taskPool[SLOT_PARTY_WALKER_FIRST]);
  *out = platform::Vec3{leader->x, leader->y, leader->z};
}

void cameraFollowLeader(CameraWork* w) {
  platform::Vec3 target{w->targetX, w->targetY, w->targetZ};
  copyLeaderPosition(&target);
  w->targetX = target.x;
  w->targetY = target.y;
  w->targetZ = target.z;
}

void keepCameraFixed(CameraWork*) {}

void updateFrustumPlanes() {
  if (!g_device) return;
  platform::Matrix m =
      platform::matrixMultiply(g_device->getTransform(platform::TransformKind::View),
                               g_device->getTransform(platform::TransformKind::Projection));
  // Column k of m, and the planes as sums and differences of columns.
  auto plane = [&m](int k, float sign) {
    return platform::planeNormalize(platform::Plane{m.m[0][3] + sign * m.m[0][k],
                                                    m.m[1][3] + sign * m.m[1][k],
                                                    m.m[2][3] + sign * m.m[2][k],
                                                    m.m[3][3] + sign * m.m[3][k]});
  };
  g_frustumPlanes[0] = plane(1, -1.0f);  // top
  g_frustumPlanes[1] = plane(1, 1.0f);   // bottom
  g_frustumPlanes[2] = plane(0, -1.0f);  // right
  g_frustumPlanes[3] = plane(0, 1.0f);   // left
  g_frustumPlanes[4] = plane(2, 1.0f);   // near, at depth -w
  g_frustumPlanes[5] = plane(2, -1.0f);  // far
}

int isSphereInView(float x, float y, float z, float radius) {
  platform::Vec3 centre{x, y, z};
  for (const platform::Plane& p : g_frustumPlanes)
    if (platform::planeDotCoord(p, centre) < -radius) return 0;
  return 1;
}
