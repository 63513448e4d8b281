/*
 * Builds and applies the 4x4 transforms that take a point from model space to the screen. Points
 * are row vectors, so translations sit in row 3 and a product applies its left factor first. The
 * projection step multiplies world, view and projection, sends the point through the transform
 * with its divide by w, and maps the result to the viewport. The functions share no state and
 * return their results by value.
 */
#include "platform/math3d.h"

#include <cmath>

namespace platform {

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero rather than turning into NaNs.
Vec3 normalize(const Vec3& v) {
  float len = std::sqrt(dot(v, v));
  if (len == 0.0f) return v;
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

Matrix matrixIdentity() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Matrix matrixTranslation(float x, float y, float z) {
  Matrix r = matrixIdentity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1). The Y rotation
// turns +z towards +x, and the Z rotation +x towards +y.
Matrix matrixRotationX(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  Matrix r = matrixIdentity();
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Matrix matrixRotationY(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  Matrix r = matrixIdentity();
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix matrixRotationZ(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  Matrix r = matrixIdentity();
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  Vec3 zaxis = normalize(sub(at, eye));
  Vec3 xaxis = normalize(cross(up, zaxis));
  // Already unit length, as zaxis and xaxis are unit vectors at right angles. This needs up not to
  // be parallel to the view direction; otherwise the cross product is zero and both axes collapse.
  Vec3 yaxis = cross(zaxis, xaxis);
  Matrix r = matrixIdentity();
  const Vec3* axes[3] = {&xaxis, &yaxis, &zaxis};
  for (int c = 0; c < 3; ++c) {
    r.m[0][c] = axes[c]->x;
    r.m[1][c] = axes[c]->y;
    r.m[2][c] = axes[c]->z;
    // Makes the eye itself land on the origin of view space.
    r.m[3][c] = -dot(*axes[c], eye);
  }
  return r;
}

Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  float yScale = 1.0f / std::tan(fovY / 2.0f);
  float xScale = yScale / aspect;
  Matrix r{};
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  // Depth after the divide is 0 at zNear and 1 at zFar, which must differ. For 1 and 101 the terms
  // are 1.01 and -1.01, so z = 101 gives (102.01 - 1.01) / 101 = 1.
  r.m[2][2] = zFar / (zFar - zNear);
  // Copies view-space z into w, so the later divide shrinks distant points.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zNear * zFar / (zFar - zNear);
  return r;
}

Vec3 transformCoord(const Vec3& p, const Matrix& m) {
  float out[4];
  for (int c = 0; c < 4; ++c)
    out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  if (out[3] == 0.0f) return {out[0], out[1], out[2]};
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

Plane planeNormalize(const Plane& p) {
  float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
  // A plane without a direction becomes all zeros, d included, instead of dividing by zero.
  if (len == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {p.a / len, p.b / len, p.c / len, p.d / len};
}

float planeDotCoord(const Plane& p, const Vec3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

Vec3 projectPoint(const Vec3& p, const Viewport& vp, const Matrix& projection, const Matrix& view,
                  const Matrix& world) {
  Matrix m = matrixMultiply(matrixMultiply(world, view), projection);
  Vec3 q = transformCoord(p, m);
  float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
  // Clip y points up and screen y down, hence the minus sign: q.y = 1 lands on the viewport's top
  // edge, q.y = -1 on its bottom edge.
  return {static_cast<float>(vp.x) + (1.0f + q.x) * w / 2.0f,
          static_cast<float>(vp.y) + (1.0f - q.y) * h / 2.0f, vp.minZ + q.z * (vp.maxZ - vp.minZ)};
}

}  // namespace platform
