// 3-D math in the game's conventions: left-handed coordinates, row vectors
// (a point p is transformed as p * M), matrices stored row by row.
#pragma once

#include <cstdint>

namespace platform {

struct Vec3 {
  float x, y, z;
};

struct Matrix {
  float m[4][4];  // m[row][column]
};

struct Plane {
  float a, b, c, d;
};

struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};

// Degrees to radians as the game computes it, in single precision.
inline constexpr float DEG_TO_RAD = 0.0174532924f;

Matrix matrixIdentity();
// a then b: p * (a * b) = (p * a) * b.
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixRotationX(float radians);
Matrix matrixRotationY(float radians);
Matrix matrixRotationZ(float radians);
Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Vec3 transformCoord(const Vec3& p, const Matrix& m);  // with the divide by w

// a, b, c, d divided by the length of (a, b, c).
Plane planeNormalize(const Plane& p);
// a x + b y + c z + d.
float planeDotCoord(const Plane& p, const Vec3& v);

// Screen x, y in pixels of the viewport and depth in minZ..maxZ of a point
// under world * view * projection.
Vec3 projectPoint(const Vec3& p, const Viewport& vp, const Matrix& projection, const Matrix& view,
                  const Matrix& world);

}  // namespace platform
