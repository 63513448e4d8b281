/*
 * Checks the matrix, projection and plane functions against values worked out by hand. Points are
 * row vectors, so in a product the left matrix acts first, and the view and projection matrices
 * are left-handed with depth from 0 to 1. Results are mostly compared with a tolerance, since
 * HALF_PI is a rounded float and its cosine is not exactly 0.
 */
#include <gtest/gtest.h>

#include "platform/math3d.h"
#include "render_test_util.h"

using namespace platform;

namespace {

constexpr float HALF_PI = 1.57079637f;

TEST(Math3d, RotationsAndTranslationMovePointsAsRowVectors) {
  struct Case {
    const char* name;
    Matrix m;
    Vec3 p, want;
  } cases[] = {
      {"x by 90: y goes to z", matrixRotationX(HALF_PI), {0, 1, 0}, {0, 0, 1}},
      {"x by 90: z goes to -y", matrixRotationX(HALF_PI), {0, 0, 1}, {0, -1, 0}},
      {"y by 90: x goes to -z", matrixRotationY(HALF_PI), {1, 0, 0}, {0, 0, -1}},
      {"y by 90: z goes to x", matrixRotationY(HALF_PI), {0, 0, 1}, {1, 0, 0}},
      {"z by 90: x goes to y", matrixRotationZ(HALF_PI), {1, 0, 0}, {0, 1, 0}},
      {"z by 90: y goes to -x", matrixRotationZ(HALF_PI), {0, 1, 0}, {-1, 0, 0}},
      {"translation", matrixTranslation(10, 20, 30), {1, 2, 3}, {11, 22, 33}},
      {"rotation then translation",
       matrixMultiply(matrixRotationY(HALF_PI), matrixTranslation(5, 0, 0)), {1, 0, 0}, {5, 0, -1}},
      {"translation then rotation",
       matrixMultiply(matrixTranslation(5, 0, 0), matrixRotationY(HALF_PI)), {1, 0, 0}, {0, 0, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last two cases fix the order: rotating (1, 0, 0) and then moving it gives (0, 0, -1) +
    // (5, 0, 0) = (5, 0, -1), while moving first gives (6, 0, 0), which turns to (0, 0, -6).
    expectNear(transformCoord(c.p, c.m), c.want);
  }
}

TEST(Math3d, RotationYHasTheLeftHandedLayout) {
  float c = std::cos(0.3f), s = std::sin(0.3f);
  // Row i is where axis i goes: the first row sends x toward -z. The transposed matrix would turn
  // the other way.
  const float want[4][4] = {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}};
  expectMatrixNear(matrixRotationY(0.3f), want);
}

TEST(Math3d, LookAtPutsTheEyeAtTheOriginLookingAlongZ) {
  // From +x toward the origin: view z is world -x, view x is world +z.
  const float fromX[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 10, 1}};
  expectMatrixNear(matrixLookAtLH({10, 0, 0}, {0, 0, 0}, {0, 1, 0}), fromX);
  const float fromMinusZ[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}};
  expectMatrixNear(matrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}), fromMinusZ);
  // The point is 5 along world z from the eye, which is view x; its depth is 0 as it lies level
  // with the eye.
  expectNear(transformCoord({10, 0, 5}, matrixLookAtLH({10, 0, 0}, {0, 0, 0}, {0, 1, 0})),
             {5, 0, 0});
}

TEST(Math3d, PerspectiveFovLH) {
  // 90 degrees: cot 45 = 1; aspect 2 halves x; near 1, far 3.
  const float want[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}};
  expectMatrixNear(matrixPerspectiveFovLH(HALF_PI, 2.0f, 1.0f, 3.0f), want);
  Matrix p = matrixPerspectiveFovLH(HALF_PI, 2.0f, 1.0f, 3.0f);
  EXPECT_NEAR(transformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);  // near plane at depth 0
  EXPECT_NEAR(transformCoord({0, 0, 3}, p).z, 1.0f, 1e-6f);  // far plane at depth 1
}

TEST(Math3d, ProjectPointMapsClipSpaceToTheViewport) {
  Viewport vp{0, 0, 640, 480, 0.0f, 1.0f};
  Matrix id = matrixIdentity();
  struct Case {
    Viewport vp;
    Vec3 p, want;
  } cases[] = {
      {vp, {0, 0, 0.5f}, {320, 240, 0.5f}},
      {vp, {1, 1, 0}, {640, 0, 0}},
      {vp, {-1, -1, 1}, {0, 480, 1}},
      {{10, 20, 100, 50, 0.2f, 0.6f}, {0, 0, 0.5f}, {60, 45, 0.4f}},
  };
  // Clip y points up and screen y down, so y = 1 lands on row 0. In the offset viewport the centre
  // is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45, with depth 0.2 + 0.5 * 0.4 = 0.4.
  for (const Case& c : cases) expectNear(projectPoint(c.p, c.vp, id, id, id), c.want);
  // World, then view, then projection, with the divide by w.
  Matrix proj = matrixPerspectiveFovLH(HALF_PI, 1.0f, 1.0f, 3.0f);
  // The matrices are passed as projection, view, world. The point goes to (1, 1, 1), then (1, 1,
  // 2); dividing by w = 2 gives 0.5, 0.5 and depth (3 - 1.5) / 2 = 0.75.
  expectNear(projectPoint({1, 0, 0}, vp, proj, matrixTranslation(0, 0, 1), matrixTranslation(0, 1, 1)),
             {320 + 320 * 0.5f, 240 - 240 * 0.5f, 0.75f});
}

TEST(Math3d, PlaneNormaliseAndDot) {
  // The normal (0, 3, 4) has length 5, and d is divided by it as well: 10 / 5 = 2.
  Plane p = planeNormalize({0, 3, 4, 10});
  EXPECT_FLOAT_EQ(p.a, 0.0f);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_FLOAT_EQ(p.c, 0.8f);
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  EXPECT_FLOAT_EQ(planeDotCoord(p, {1, 1, 1}), 3.4f);
  // The plane is used as given, without normalising: 1 + 2 + 3 + 4 = 10.
  EXPECT_FLOAT_EQ(planeDotCoord({1, 2, 3, 4}, {1, 1, 1}), 10.0f);
}

}  // namespace
