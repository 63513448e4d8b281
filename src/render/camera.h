// The field camera (slot 99): looks at a target from an eye 20 units away
// along a heading at a fixed height, and refreshes the six view-frustum
// planes every frame for the visibility tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"

struct CameraWork;
using CameraStateFn = void (*)(CameraWork*);

// Other tasks read and write these fields; the order is fixed.
struct CameraWork {
  uint32_t alive;
  float heading;  // degrees; the eye lies from the target along it
  float eyeX;
  float eyeHeight;  // world y of the eye
  float eyeZ;
  float targetX, targetY, targetZ;
  CameraStateFn state;  // called first in every update; may be null
};
static_assert(offsetof(CameraWork, heading) == 4 && offsetof(CameraWork, eyeX) == 8 &&
              offsetof(CameraWork, eyeHeight) == 12 && offsetof(CameraWork, eyeZ) == 16 &&
              offsetof(CameraWork, targetX) == 20 && offsetof(CameraWork, targetZ) == 28 &&
              offsetof(CameraWork, state) == 32);

inline constexpr float CAMERA_DISTANCE = 20.0f;
inline constexpr float CAMERA_FOV = 0.5235988f;  // 30 degrees, vertical
inline constexpr float CAMERA_ASPECT = 1.0f;
inline constexpr float CAMERA_NEAR = 0.1f;
inline constexpr float CAMERA_FAR = 100.0f;
inline constexpr int FRUSTUM_PLANE_COUNT = 6;

// Top, bottom, right, left, a near plane at depth -w, far; unit normals.
extern platform::Plane g_frustumPlanes[FRUSTUM_PLANE_COUNT];

// View and projection of the device; note the target comes first.
void setViewAndProjection(const platform::Vec3& target, const platform::Vec3& eye);
// 1, or 0 when slot 99 is in use (the camera there stays).
int createCamera(float targetX, float targetY, float targetZ, float heading, float eyeHeight,
                 CameraStateFn state);
void updateCamera(TaskSlot* slot);
void drawCamera(TaskSlot* slot);
// Camera states.
void cameraFollowLeader(CameraWork* work);
void keepCameraFixed(CameraWork* work);
void updateFrustumPlanes();
// 0 when the sphere lies wholly outside one of the six planes, else 1.
int isSphereInView(float x, float y, float z, float radius);
// A box around the centres that isSphereInView can pass for a sphere of
// this radius, with y between yMin and yMax: on entry box holds x from
// box[0] to box[1] and z from box[2] to box[3] to look within; on return the
// part of it where such centres can lie, a little larger than exactly. 0 when
// no centre can (the caller may then skip every test); the whole box is kept
// when the planes bound nothing.
int sphereInViewBox(float radius, float yMin, float yMax, float box[4]);
// The position of the walker in slot 0 when that slot is live; else the
// point is left as it was.
void copyLeaderPosition(platform::Vec3* out);
