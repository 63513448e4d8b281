#include "render/camera.h"

#include <algorithm>
#include <cmath>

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

namespace {

// A half-space a x + b y + c z + d >= 0 in double precision.
struct HalfSpace {
  double a, b, c, d;
};

// The point on three planes, or false when they meet in no single point.
bool meet(const HalfSpace& p, const HalfSpace& q, const HalfSpace& r, double out[3]) {
  const double det = p.a * (q.b * r.c - q.c * r.b) - p.b * (q.a * r.c - q.c * r.a) +
                     p.c * (q.a * r.b - q.b * r.a);
  if (!(std::fabs(det) > 1e-9)) return false;
  // Cramer's rule on a x + b y + c z = -d.
  const double u = -p.d, v = -q.d, w = -r.d;
  out[0] = (u * (q.b * r.c - q.c * r.b) - p.b * (v * r.c - q.c * w) + p.c * (v * r.b - q.b * w)) / det;
  out[1] = (p.a * (v * r.c - q.c * w) - u * (q.a * r.c - q.c * r.a) + p.c * (q.a * w - v * r.a)) / det;
  out[2] = (p.a * (q.b * w - v * r.b) - p.b * (q.a * w - v * r.a) + u * (q.a * r.b - q.b * r.a)) / det;
  return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

}  // namespace

int sphereInViewBox(float radius, float yMin, float yMax, float box[4]) {
  // The centres that pass form a convex region: within radius of the inside
  // of every plane. Cut by the slab of heights and the box it is a bounded
  // polytope, and its corners, found where three of the faces meet, span the
  // box asked for. The planes are widened a little so that no centre the
  // single-precision test passes is left out.
  constexpr double WIDEN = 0.05, TOLERANCE = 1e-3;
  HalfSpace faces[FRUSTUM_PLANE_COUNT + 6];
  int n = 0;
  for (const platform::Plane& p : g_frustumPlanes) {
    // A plane that is not a number passes every sphere: it bounds nothing.
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c) || !std::isfinite(p.d))
      continue;
    faces[n++] = HalfSpace{p.a, p.b, p.c, double{p.d} + radius + WIDEN};
  }
  faces[n++] = HalfSpace{1, 0, 0, -double{box[0]}};
  faces[n++] = HalfSpace{-1, 0, 0, double{box[1]}};
  faces[n++] = HalfSpace{0, 1, 0, -double{yMin}};
  faces[n++] = HalfSpace{0, -1, 0, double{yMax}};
  faces[n++] = HalfSpace{0, 0, 1, -double{box[2]}};
  faces[n++] = HalfSpace{0, 0, -1, double{box[3]}};

  double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        double p[3];
        if (!meet(faces[i], faces[j], faces[k], p)) continue;
        bool inside = true;
        for (int f = 0; f < n && inside; ++f)
          inside = faces[f].a * p[0] + faces[f].b * p[1] + faces[f].c * p[2] + faces[f].d >= -TOLERANCE;
        if (!inside) continue;
        lo[0] = std::min(lo[0], p[0]);
        hi[0] = std::max(hi[0], p[0]);
        lo[1] = std::min(lo[1], p[2]);
        hi[1] = std::max(hi[1], p[2]);
      }
  if (lo[0] > hi[0]) return 0;
  box[0] = std::max(box[0], static_cast<float>(lo[0]));
  box[1] = std::min(box[1], static_cast<float>(hi[0]));
  box[2] = std::max(box[2], static_cast<float>(lo[1]));
  box[3] = std::min(box[3], static_cast<float>(hi[1]));
  return 1;
}
