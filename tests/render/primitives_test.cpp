/*
 * Calls the drawing helpers and compares what they hand to a recording graphics device. The matrix
 * and rounding tests need no device and check return values and out parameters directly. The
 * fixture tests run on a booted game whose draw log was emptied, so index 0 in the log is the
 * test's own first draw. Meshes, shapes and textures come from the global tables that the boot
 * fills, and the last test releases the device to check the helpers without one.
 */
#include <gtest/gtest.h>

#include "render/camera.h"
#include "render/device.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "render_test_util.h"

using namespace platform;

namespace {

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  // The negative halves matter most: floor(x + 0.5) would turn -10.5 into -10 and -0.5 into 0, and
  // rounding to even would turn 10.5 into 10.
  const float cases[][2] = {{10.5f, 11}, {-10.5f, -11}, {2.49f, 2}, {1.5f, 2},
                            {-0.5f, -1}, {-2.49f, -2},  {0, 0},     {31.6f, 32}};
  for (const auto& c : cases) EXPECT_EQ(roundHalfAway(c[0]), c[1]) << c[0];
}

TEST(BuildWorldMatrix, CorrectsTheHeadingOnceEachWayAndWritesItBack) {
  // One turn is added below 0 or taken off above 360, once: -30 + 360 = 330 and 720 - 360 = 360,
  // while -400 + 360 = -40 stays negative. Both 0 and 360 are left as they are.
  const float cases[][2] = {{-30, 330}, {400, 40}, {720, 360}, {-400, -40}, {360, 360}, {0, 0}};
  for (const auto& c : cases) {
    float heading = c[0];
    Matrix m;
    buildWorldMatrix(&m, {1, 2, 3}, &heading);
    EXPECT_EQ(heading, c[1]) << c[0];
    float tilted = c[0];
    buildWorldMatrixTilted(&m, {1, 2, 3}, &tilted, 10, 20);
    EXPECT_EQ(tilted, c[1]) << c[0];
  }
}

TEST(BuildWorldMatrix, TurnsAModelFacingMinusZToTheHeading) {
  // Models face -z; the world matrix turns that front along the heading
  // (0 = +x, 90 = +z) and moves the origin to the position.
  const float cases[][3] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
  for (const auto& c : cases) {
    float heading = c[0];
    Matrix m;
    buildWorldMatrix(&m, {5, 1, -2}, &heading);
    // The point one unit in front of the model shows turn and move together: at heading 90 it
    // lands on (5 + 0, 1, -2 + 1) = (5, 1, -1). The origin below shows the move alone.
    expectNear(transformCoord({0, 0, -1}, m), {5 + c[1], 1, -2 + c[2]});
    expectNear(transformCoord({0, 0, 0}, m), {5, 1, -2});
  }
}

TEST(BuildWorldMatrix, TiltedAppliesZThenXBeforeTranslation) {
  float heading = 270;  // rotation about y by -360: none
  Matrix m;
  buildWorldMatrixTilted(&m, {1, 2, 3}, &heading, 90, 0);
  expectNear(transformCoord({0, 1, 0}, m), {1, 2, 4});  // up tips toward +z
  heading = 270;
  // Two quarter turns tell the order apart: with x first, (1, 0, 0) would stay put and then turn
  // to (0, 1, 0) about z.
  buildWorldMatrixTilted(&m, {0, 0, 0}, &heading, 90, 90);
  // x turns to y about z, then y turns to z about x.
  expectNear(transformCoord({1, 0, 0}, m), {0, 0, 1});
}

using Primitives = BootedGame;

TEST_F(Primitives, DrawImageRoundsPositionAndSizeAndReturnsTheRightEdge) {
  const float texel[4] = {100, 200, 131.6f, 210};
  // Left rounds from 10.5 to 11 and the width 131.6 - 100 = 31.6 to 32, so the right edge is 11 +
  // 32 = 43. The returned edge is without the half-pixel shift that the vertices carry (42.5), so
  // a caller can place the next image at it.
  EXPECT_EQ(drawImage(10.5f, -0.5f, texel, 2048, 2048, 0x80FFFFFF, g_uiAtlas), 43.0f);
  ASSERT_EQ(h.graphics.draws.size(), 1u);
  const RecordedDraw& d = h.graphics.draws[0];
  EXPECT_EQ(d.kind, DrawKind::Screen);
  EXPECT_EQ(d.texture, g_uiAtlas);
  // Top-left, top-right, bottom-right, bottom-left at (11, -1)-(43, 9),
  // each moved by -0.5; the texel rectangle unchanged.
  const float want[4][4] = {{10.5f, -1.5f, 100, 200},
                            {42.5f, -1.5f, 131.6f, 200},
                            {42.5f, 8.5f, 131.6f, 210},
                            {10.5f, 8.5f, 100, 210}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d.screen[i].x, want[i][0]);
    EXPECT_FLOAT_EQ(d.screen[i].y, want[i][1]);
    EXPECT_FLOAT_EQ(d.screen[i].u, want[i][2] / 2048);
    EXPECT_FLOAT_EQ(d.screen[i].v, want[i][3] / 2048);
    EXPECT_EQ(d.screen[i].z, 0.0f);
    EXPECT_EQ(d.screen[i].rhw, 1.0f);
    EXPECT_EQ(d.screen[i].diffuse, 0x80FFFFFFu);
  }
}

TEST_F(Primitives, ExactImagesAreNotRoundedAndMirroredRectanglesKeepTheirCorners) {
  const float texel[4] = {64, 0, 32, 16};  // right left of left: mirrored
  // The width keeps its sign: 32 - 64 = -32. This call returns that width, while the Right variant
  // returns x plus the width, 1.25 - 32 = -30.75.
  EXPECT_FLOAT_EQ(drawImageExact(1.25f, 2.5f, texel, 1024, 1024, 0xFFFFFFFF, g_fontTexture), -32);
  EXPECT_FLOAT_EQ(drawImageExactRight(1.25f, 2.5f, texel, 1024, 1024, 0xFFFFFFFF, g_fontTexture),
                  1.25f - 32);
  ASSERT_EQ(h.graphics.draws.size(), 2u);
  const RecordedDraw& d = h.graphics.draws[0];
  EXPECT_FLOAT_EQ(d.screen[0].x, 0.75f);
  EXPECT_FLOAT_EQ(d.screen[0].y, 2.0f);
  // The second corner lies left of the first, at -31.25, because the negative width is neither
  // swapped nor made positive.
  EXPECT_FLOAT_EQ(d.screen[1].x, 1.25f - 32 - 0.5f);
  EXPECT_FLOAT_EQ(d.screen[2].y, 18.0f);
  EXPECT_FLOAT_EQ(d.screen[0].u, 64.0f / 1024);
  EXPECT_FLOAT_EQ(d.screen[1].u, 32.0f / 1024);
}

TEST_F(Primitives, ScreenQuadKeepsItsCornerOrder) {
  // No two sides are parallel to the axes in pairs, so building the quad from a bounding rectangle
  // or reordering its corners would show. The sheet is 2048 by 1024, so dividing u or v by the
  // wrong side would show too.
  const float pts[8] = {10, 10, 50, 20, 40, 60, 5, 30};
  const float tex[8] = {0, 0, 64, 0, 64, 32, 0, 32};
  drawScreenQuad(pts, tex, 2048, 1024, 0xFF102030, g_uiAtlas);
  ASSERT_EQ(h.graphics.draws.size(), 1u);
  const RecordedDraw& d = h.graphics.draws[0];
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d.screen[i].x, pts[2 * i] - 0.5f);
    EXPECT_FLOAT_EQ(d.screen[i].y, pts[2 * i + 1] - 0.5f);
    EXPECT_FLOAT_EQ(d.screen[i].u, tex[2 * i] / 2048);
    EXPECT_FLOAT_EQ(d.screen[i].v, tex[2 * i + 1] / 1024);
    EXPECT_EQ(d.screen[i].diffuse, 0xFF102030u);
  }
}

TEST_F(Primitives, WorldQuadTakesTheColourAndTheCallersWorld) {
  WorldVertex v[4];
  setWorldVertex(&v[0], 0, 0, 0, 0, 0);
  setWorldVertex(&v[1], 2, 0, 0, 1, 0);
  setWorldVertex(&v[2], 2, 0, -2, 1, 1);
  setWorldVertex(&v[3], 0, 0, -2, 0, 1);
  EXPECT_EQ(v[2].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v[2].z, -2.0f);
  EXPECT_EQ(v[2].v, 1.0f);
  Matrix t = matrixTranslation(1, 2, 3);
  // drawWorldQuad takes no matrix and draws with the world transform already set on the device, so
  // it has to be set before the call.
  g_device->setTransform(TransformKind::World, t);
  drawWorldQuad(v, 0x7F00FF00, g_tileTextures[3]);
  ASSERT_EQ(h.graphics.draws.size(), 1u);
  const RecordedDraw& d = h.graphics.draws[0];
  EXPECT_EQ(d.kind, DrawKind::World);
  EXPECT_EQ(d.texture, g_tileTextures[3]);
  // Translation sits in the fourth row of the matrix, so [3][1] is the y offset of 2.
  EXPECT_EQ(d.worldMatrix.m[3][1], 2.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.world[i].diffuse, 0x7F00FF00u);
    EXPECT_EQ(d.world[i].x, v[i].x);
    EXPECT_EQ(d.world[i].u, v[i].u);
  }
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);  // the caller's vertices are left alone
}

TEST_F(Primitives, MeshDrawsEachMaterialLitAndLeavesLightingOff) {
  float heading = 90;
  Matrix world;
  buildWorldMatrix(&world, {1, 0, 1}, &heading);
  const MeshRecord& model = g_meshes[7];
  ASSERT_EQ(model.materialCount, 2u);
  drawMesh(&model, world);
  // One draw per material, in material order, with the subset number equal to the material index.
  ASSERT_EQ(h.graphics.draws.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const RecordedDraw& d = h.graphics.draws[i];
    EXPECT_EQ(d.kind, DrawKind::Mesh);
    EXPECT_EQ(d.mesh, model.mesh);
    EXPECT_EQ(d.subset, i);
    EXPECT_TRUE(d.lighting);
    EXPECT_EQ(d.texture, model.textures[i]);
    EXPECT_EQ(d.worldMatrix.m[3][0], 1.0f);
  }
  EXPECT_NE(h.graphics.draws[0].texture, 0u);
  // The empty texture must be set explicitly: otherwise the texture of the first material would
  // stay bound for the second.
  EXPECT_EQ(h.graphics.draws[1].texture, 0u);  // the plain material: stage 0 empty
  // The device starts with lighting on, as the shapes test below shows, so false here means that
  // drawMesh switched it off.
  EXPECT_FALSE(h.graphics.device()->lighting);
}

TEST_F(Primitives, ShapesDrawUntexturedWithoutTouchingLighting) {
  // Binds a texture first, so that the 0 recorded below proves the shape calls clear it.
  g_device->setTexture(g_uiAtlas);
  drawShapeAt(&g_shapes[0], {1, 2, 3});
  drawShapeTurned(&g_shapes[2], {1, 2, 3}, 90);
  ASSERT_EQ(h.graphics.draws.size(), 2u);
  const RecordedDraw& at = h.graphics.draws[0];
  EXPECT_EQ(at.mesh, g_shapes[0].mesh);
  EXPECT_EQ(at.texture, 0u);
  EXPECT_EQ(at.subset, 0u);
  EXPECT_TRUE(at.lighting);  // as the device was created
  expectNear(transformCoord({1, 0, 0}, at.worldMatrix), {2, 2, 3});
  // Turned by the heading itself (90 takes +x to -z), then moved.
  const RecordedDraw& turned = h.graphics.draws[1];
  EXPECT_EQ(turned.mesh, g_shapes[2].mesh);
  // This heading convention differs from buildWorldMatrix, which turns by -(heading + 90) about y:
  // at 90 that would send +x to -x and give (0, 2, 3) here.
  expectNear(transformCoord({1, 0, 0}, turned.worldMatrix), {1, 2, 2});
}

TEST_F(Primitives, ProjectToScreenUsesTheCurrentViewAndProjection) {
  // The first point is the one looked at, the second the eye. The target must therefore project to
  // the middle of the screen, (320, 240).
  setViewAndProjection({4, 0, -6}, {4, 10, -26});
  Vec3 centre;
  projectToScreen(&centre, {4, 0, -6});
  EXPECT_NEAR(centre.x, 320, 1e-3);
  EXPECT_NEAR(centre.y, 240, 1e-3);
  EXPECT_GT(centre.z, 0.0f);
  EXPECT_LT(centre.z, 1.0f);
  Vec3 above;
  projectToScreen(&above, {4, 1, -6});
  EXPECT_LT(above.y, centre.y);  // higher in the world is higher on the screen
}

TEST_F(Primitives, WithoutADeviceNothingIsDrawnButResultsComeBack) {
  // Set while the device still exists, so the zero result of projectToScreen below comes from the
  // missing device and not from a view that was never set.
  setViewAndProjection({0, 0, 0}, {0, 10, -20});
  releaseGraphics();
  ASSERT_EQ(g_device, nullptr);
  // Emptied after the release, so that calls logged by the view setup and the release do not count
  // below.
  h.graphics.clearLog();
  const float texel[4] = {0, 0, 31.6f, 8};
  const float pts[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(drawImage(10.5f, -0.5f, texel, 2048, 2048, 0xFFFFFFFF, 1), 43.0f);
  EXPECT_FLOAT_EQ(drawImageExact(0, 0, texel, 2048, 2048, 0xFFFFFFFF, 1), 31.6f);
  drawScreenRect(texel, texel, 2048, 2048, 0xFFFFFFFF, 1);
  drawScreenQuad(pts, pts, 2048, 2048, 0xFFFFFFFF, 1);
  WorldVertex v[4] = {};
  drawWorldQuad(v, 0xFFFFFFFF, 1);
  drawMesh(&g_meshes[0], matrixIdentity());
  drawShapeAt(&g_shapes[0], {0, 0, 0});
  drawShapeTurned(&g_shapes[1], {0, 0, 0}, 45);
  // Starts at 9 so that the zeros show the output was written and not just left alone.
  Vec3 p{9, 9, 9};
  projectToScreen(&p, {0, 0, 0});
  expectNear(p, {0, 0, 0}, 0);
  EXPECT_TRUE(h.graphics.calls.empty());
  // The frame draws nothing either, and the game keeps running.
  EXPECT_EQ(h.step(2), 2);
  EXPECT_TRUE(h.graphics.calls.empty());
}

}  // namespace
