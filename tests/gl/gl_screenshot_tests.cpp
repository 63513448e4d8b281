// Screenshots through the OpenGL device: pixels inside named rectangles of
// the 640x480 back buffer, read back after drawing as the game draws.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl_device.h"
#include "platform/math3d.h"
#include "platform/sdl_window.h"
#include "render/device.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

using platform::BACK_BUFFER_HEIGHT;
using platform::BACK_BUFFER_WIDTH;
using platform::Matrix;
using platform::ScreenVertex;
using platform::Vec3;
using platform::WorldVertex;

bool glRequired() {
  const char* v = std::getenv("NV_REQUIRE_GL");
  return v && std::strcmp(v, "1") == 0;
}

// --- Matrices in the game's conventions (row vectors, left-handed, depth 0..1),
// built here so the test does not lean on the code it checks against.

Matrix identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

Matrix translation(float x, float y, float z) {
  Matrix m = identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalize(Vec3 a) {
  float l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

Matrix lookAt(Vec3 eye, Vec3 at, Vec3 up) {
  Vec3 z = normalize(sub(at, eye));
  Vec3 x = normalize(cross(up, z));
  Vec3 y = cross(z, x);
  Matrix m = identity();
  m.m[0][0] = x.x; m.m[0][1] = y.x; m.m[0][2] = z.x;
  m.m[1][0] = x.y; m.m[1][1] = y.y; m.m[1][2] = z.y;
  m.m[2][0] = x.z; m.m[2][1] = y.z; m.m[2][2] = z.z;
  m.m[3][0] = -dot(x, eye); m.m[3][1] = -dot(y, eye); m.m[3][2] = -dot(z, eye);
  return m;
}

Matrix perspective(float fovY, float aspect, float zn, float zf) {
  Matrix m{};
  float ys = 1.0f / std::tan(fovY / 2.0f);
  m.m[0][0] = ys / aspect;
  m.m[1][1] = ys;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

// The back-buffer pixel a world point lands in under world * view * projection.
struct Pixel {
  int x, y;
};
Pixel project(Vec3 p, const Matrix& world, const Matrix& view, const Matrix& proj) {
  float v[4] = {p.x, p.y, p.z, 1.0f};
  for (const Matrix* m : {&world, &view, &proj}) {
    float r[4] = {};
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[j] += v[k] * m->m[k][j];
    std::memcpy(v, r, sizeof v);
  }
  float sx = (v[0] / v[3] + 1.0f) * 0.5f * BACK_BUFFER_WIDTH;
  float sy = (1.0f - v[1] / v[3]) * 0.5f * BACK_BUFFER_HEIGHT;
  return {static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))};
}

// --- Colours

int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
  return ::testing::AssertionSuccess();
}

constexpr uint32_t BACKGROUND = 0xFF203040;
constexpr uint32_t KEY = 0xFF00FF00;

// A test sheet of 64x32 texels, each its own colour (never the key).
constexpr uint32_t SHEET_W = 64, SHEET_H = 32;
uint32_t sheetTexel(uint32_t x, uint32_t y) { return 0xFF000080u | ((4 * x + 2) << 16) | ((8 * y + 4) << 8); }

// Texels set to the key colour, which the colour key turns transparent, and
// one set to a slightly different green, which stays.
const Pixel KEYED[] = {{10, 6}, {11, 6}, {20, 10}, {39, 19}, {33, 17}, {63, 31}};
const Pixel NEAR_KEY = {12, 6};
constexpr uint32_t NEAR_KEY_COLOR = 0xFF00FE00;

bool isKeyed(int x, int y) {
  for (const Pixel& k : KEYED)
    if (k.x == x && k.y == y) return true;
  return false;
}

uint32_t expectedTexel(int x, int y) {
  if (x == NEAR_KEY.x && y == NEAR_KEY.y) return NEAR_KEY_COLOR;
  return sheetTexel(uint32_t(x), uint32_t(y));
}

platform::Image testSheet() {
  platform::Image image;
  image.width = SHEET_W;
  image.height = SHEET_H;
  for (uint32_t y = 0; y < SHEET_H; ++y)
    for (uint32_t x = 0; x < SHEET_W; ++x) image.pixels.push_back(sheetTexel(x, y));
  for (const Pixel& k : KEYED) image.pixels[size_t(k.y) * SHEET_W + size_t(k.x)] = KEY;
  image.pixels[size_t(NEAR_KEY.y) * SHEET_W + size_t(NEAR_KEY.x)] = NEAR_KEY_COLOR;
  platform::applyColorKey(image, KEY);
  return image;
}

struct Rect {
  float left, top, right, bottom;
};

// Four screen vertices as the game's image drawing makes them: the screen
// rectangle's corners moved by -0.5, texel corners over the sheet size.
void drawScreenRect(platform::GraphicsDevice& d, Rect screen, Rect texel, uint32_t tint,
                    platform::TextureHandle texture) {
  const float xs[4] = {screen.left, screen.right, screen.right, screen.left};
  const float ys[4] = {screen.top, screen.top, screen.bottom, screen.bottom};
  const float us[4] = {texel.left, texel.right, texel.right, texel.left};
  const float vs[4] = {texel.top, texel.top, texel.bottom, texel.bottom};
  ScreenVertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = ScreenVertex{xs[i] - 0.5f, ys[i] - 0.5f, 0.0f, 1.0f, tint, us[i] / float(SHEET_W),
                        vs[i] / float(SHEET_H)};
  d.setTexture(texture);
  d.drawScreenFan(v);
}

// A square of side 2 * half facing -z, centred on c.
void worldSquare(WorldVertex v[4], Vec3 c, float half, uint32_t color) {
  v[0] = {c.x - half, c.y + half, c.z, color, 0.0f, 0.0f};
  v[1] = {c.x + half, c.y + half, c.z, color, 1.0f, 0.0f};
  v[2] = {c.x + half, c.y - half, c.z, color, 1.0f, 1.0f};
  v[3] = {c.x - half, c.y - half, c.z, color, 0.0f, 1.0f};
}

// Holds SDL's video and its GL library for the whole program, so the GL
// driver stays loaded between tests: unloading it drops per-context memory
// that the leak checker can then no longer tell from ours.
class KeepGlLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
  }
  // Left loaded until the program ends.
};
const ::testing::Environment* const keepGlLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);

class GlScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless unless the caller picked a driver (e.g. x11 under Xvfb).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (window_.create("gl test", BACK_BUFFER_WIDTH, BACK_BUFFER_HEIGHT)) {
      backend_ = platform::createGlBackend(window_);
      device_ = backend_->createDevice(platform::DeviceSettings{true, false, true, 0});
    }
    if (!device_) {
      if (glRequired()) FAIL() << "no OpenGL 3.3 context could be made";
      GTEST_SKIP() << "no OpenGL 3.3 context could be made; skipped (NV_REQUIRE_GL=1 makes this fail)";
    }
  }
  void TearDown() override {
    if (device_) backend_->destroyDevice(device_);
    window_.destroy();
  }

  platform::GraphicsDevice& dev() { return *device_; }

  // A new device in place of the current one, as after a lost device.
  void recreate(const platform::DeviceSettings& settings) {
    backend_->destroyDevice(device_);
    device_ = backend_->createDevice(settings);
    ASSERT_NE(device_, nullptr);
  }

  // Reads the back buffer; pixel(x, y) then looks into it.
  void grab() { ASSERT_TRUE(platform::readGlBackBuffer(*device_, frame_)); }
  uint32_t pixel(int x, int y) const { return frame_[size_t(y) * BACK_BUFFER_WIDTH + size_t(x)]; }

  void setCamera(const Matrix& view, const Matrix& proj) {
    dev().setTransform(platform::TransformKind::View, view);
    dev().setTransform(platform::TransformKind::Projection, proj);
  }

  // Draws one subset lit, under an opaque material whose emissive colour is
  // the opaque ARGB colour given.
  void drawSubsetLitAs(platform::MeshHandle mesh, uint32_t subset, uint32_t argb) {
    platform::Material m{};
    m.emissive[0] = static_cast<float>(channel(argb, 16)) / 255.0f;
    m.emissive[1] = static_cast<float>(channel(argb, 8)) / 255.0f;
    m.emissive[2] = static_cast<float>(channel(argb, 0)) / 255.0f;
    m.diffuse[3] = 1.0f;
    dev().setMaterial(m);
    dev().drawMeshSubset(mesh, subset);
  }

  // The screen rectangle shows the texel rectangle of the test sheet, each
  // texel scale x scale pixels (keyed texels show the background), and the
  // one-pixel ring around it shows the background.
  void expectSheetAt(Rect screen, Rect texel, int scale, bool mirrored) {
    const int l = int(screen.left), t = int(screen.top), r = int(screen.right), b = int(screen.bottom);
    int wrong = 0;
    for (int y = t - 1; y <= b; ++y)
      for (int x = l - 1; x <= r; ++x) {
        if (x < 0 || y < 0 || x >= BACK_BUFFER_WIDTH || y >= BACK_BUFFER_HEIGHT) continue;
        uint32_t expected = BACKGROUND;
        if (x >= l && x < r && y >= t && y < b) {
          int i = (x - l) / scale, j = (y - t) / scale;
          int tx = mirrored ? int(texel.left) - 1 - i : int(texel.left) + i;
          int ty = int(texel.top) + j;
          expected = isKeyed(tx, ty) ? BACKGROUND : expectedTexel(tx, ty);
        }
        if (pixel(x, y) != expected && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << pixel(x, y)
                        << ", expected 0x" << expected;
      }
    EXPECT_EQ(wrong, 0);
  }

  platform::SdlWindow window_;
  std::unique_ptr<platform::GraphicsBackend> backend_;
  platform::GraphicsDevice* device_ = nullptr;
  std::vector<uint32_t> frame_;
};

TEST_F(GlScreenshot, SheetImageLandsOnExactlyItsPixels) {
  platform::TextureHandle sheet = dev().createTexture(testSheet());
  ASSERT_NE(sheet, 0u);

  struct Case {
    const char* name;
    Rect screen;
    Rect texel;
    int scale;     // screen pixels per texel
    bool mirrored; // texel right left of its left
  };
  const Case cases[] = {
      {"one to one", {100, 50, 132, 66}, {8, 4, 40, 20}, 1, false},
      {"doubled", {200, 100, 264, 132}, {8, 4, 40, 20}, 2, false},
      {"mirrored", {300, 200, 332, 216}, {40, 4, 8, 20}, 1, true},
      {"bottom right corner", {608, 464, 640, 480}, {32, 16, 64, 32}, 1, false},
      {"top left corner", {0, 0, 16, 8}, {0, 0, 16, 8}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev().clear(BACKGROUND, 1.0f);
    dev().beginScene();
    drawScreenRect(dev(), c.screen, c.texel, 0xFFFFFFFF, sheet);
    dev().endScene();
    grab();
    expectSheetAt(c.screen, c.texel, c.scale, c.mirrored);
  }
  dev().releaseTexture(sheet);
}

// A texture of a tile's size shares an array texture, in a layer it fills
// with copies of itself; drawn one to one it shows exactly its own texels,
// red and blue each in its place (they run along different axes here).
TEST_F(GlScreenshot, ATileSizedTextureShowsExactlyItsTexels) {
  constexpr int SIDE = 32;
  auto texelAt = [](int x, int y) {
    return 0xFF004000u | (uint32_t(7 * x + 3) << 16) | uint32_t(8 * y + 1);
  };
  platform::Image tile;
  tile.width = tile.height = SIDE;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) tile.pixels.push_back(texelAt(x, y));
  platform::TextureHandle texture = dev().createTexture(tile);
  ASSERT_NE(texture, 0u);
  const Rect screen{200, 100, 200 + SIDE, 100 + SIDE};
  dev().clear(BACKGROUND, 1.0f);
  dev().beginScene();
  drawScreenRect(dev(), screen, {0, 0, float(SHEET_W), float(SHEET_H)}, 0xFFFFFFFF, texture);
  dev().endScene();
  grab();
  int wrong = 0;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      const uint32_t got = pixel(int(screen.left) + x, int(screen.top) + y);
      if (got != texelAt(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "texel (" << x << ", " << y << ") shows as 0x" << std::hex << got
                      << ", expected 0x" << texelAt(x, y);
    }
  EXPECT_EQ(wrong, 0);
  dev().releaseTexture(texture);
}

TEST_F(GlScreenshot, ColourIsTextureTimesVertexColourBlendedByAlpha) {
  platform::TextureHandle sheet = dev().createTexture(testSheet());
  ASSERT_NE(sheet, 0u);
  dev().clear(0xFF0000FF, 1.0f);
  // No texture counts as white: the tint alone.
  drawScreenRect(dev(), {10, 10, 20, 20}, {0, 0, 1, 1}, 0xFF336699, 0);
  // Half-transparent red over the blue background.
  drawScreenRect(dev(), {30, 10, 40, 20}, {0, 0, 1, 1}, 0x80FF0000, 0);
  // A texel times a grey tint.
  drawScreenRect(dev(), {50, 10, 51, 11}, {20, 12, 21, 13}, 0xFF808080, sheet);
  // With blending off the vertex alpha no longer mixes.
  dev().setRenderState(platform::RenderState::AlphaBlend, false);
  drawScreenRect(dev(), {70, 10, 80, 20}, {0, 0, 1, 1}, 0x40FF0000, 0);
  dev().setRenderState(platform::RenderState::AlphaBlend, true);
  grab();
  EXPECT_EQ(pixel(15, 15), 0xFF336699u);
  EXPECT_TRUE(near(pixel(35, 15), 0xFF80007F, 1));
  const uint32_t t = sheetTexel(20, 12);
  const uint32_t half = 0xFF000000u | uint32_t(channel(t, 16) * 128 / 255) << 16 |
                        uint32_t(channel(t, 8) * 128 / 255) << 8 | uint32_t(channel(t, 0) * 128 / 255);
  EXPECT_TRUE(near(pixel(50, 10), half, 1));
  EXPECT_EQ(pixel(75, 15), 0xFFFF0000u);
  dev().releaseTexture(sheet);
}

// Two squares of side 1 around (-2, 0, 0) (subset 0) and (2, 0, 0) (subset 1).
platform::MeshGeometry twoSquares(bool withColors, uint32_t color) {
  platform::MeshGeometry g;
  for (float cx : {-2.0f, 2.0f}) {
    const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    for (const auto& c : corners) {
      g.positions.insert(g.positions.end(), {cx + c[0], c[1], 0.0f});
      if (withColors) g.colors.push_back(color);
    }
  }
  // Subset 1 is listed first, so the device must group faces by subset.
  g.indices = {4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3};
  g.faceMaterial = {1, 1, 0, 0};
  return g;
}

TEST_F(GlScreenshot, LitMeshShowsItsEmissiveColourWhereItsCentreProjects) {
  const Matrix view = lookAt({0.0f, 1.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  const Matrix proj = perspective(3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  const Matrix world = translation(0.5f, -0.5f, 0.0f);
  const Pixel drawn = project({2.0f, 0.0f, 0.0f}, world, view, proj);
  const Pixel other = project({-2.0f, 0.0f, 0.0f}, world, view, proj);
  ASSERT_GT(drawn.x, 320);  // to the right of the centre and below it
  ASSERT_GT(drawn.y, 240);

  platform::Material material{};
  material.emissive[0] = 0.25f;
  material.emissive[1] = 0.5f;
  material.emissive[2] = 0.75f;
  material.emissive[3] = 1.0f;

  struct Case {
    const char* name;
    bool withColors;
    uint32_t vertexColor;
    bool lighting;
    float diffuseAlpha;
    uint32_t expected;
  };
  const Case cases[] = {
      {"lit: emissive, not the vertex colour", true, 0xFFFF0000, true, 1.0f, 0xFF4080BF},
      {"lit: the vertex alpha counts", true, 0x00FF0000, true, 1.0f, BACKGROUND},
      {"lit without vertex colours: the diffuse alpha counts", false, 0, true, 0.0f, BACKGROUND},
      {"lit without vertex colours, opaque", false, 0, true, 1.0f, 0xFF4080BF},
      {"unlit: the vertex colour", true, 0xFFFF0000, false, 1.0f, 0xFFFF0000},
      {"unlit without vertex colours: white", false, 0, false, 0.0f, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MeshHandle mesh = dev().createMesh(twoSquares(c.withColors, c.vertexColor));
    ASSERT_NE(mesh, 0u);
    material.diffuse[3] = c.diffuseAlpha;
    dev().clear(BACKGROUND, 1.0f);
    setCamera(view, proj);
    dev().setTransform(platform::TransformKind::World, world);
    dev().setMaterial(material);
    dev().setTexture(0);
    dev().setRenderState(platform::RenderState::Lighting, c.lighting);
    dev().drawMeshSubset(mesh, 1);
    dev().drawMeshSubset(mesh, 7);  // no such subset: nothing
    grab();
    EXPECT_TRUE(near(pixel(drawn.x, drawn.y), c.expected, 1));
    EXPECT_EQ(pixel(other.x, other.y), BACKGROUND) << "subset 0 was drawn too";
    dev().releaseMesh(mesh);
  }
}

// Subsets drawn one after another under their own materials keep their own
// colours, also where they share vertices and when drawn out of order.
TEST_F(GlScreenshot, MeshSubsetsInARunEachShowTheirOwnMaterial) {
  const Matrix view = lookAt({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  const Matrix proj = perspective(3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  const Matrix world = identity();
  // Three squares of side 2 side by side; neighbours share their edge's two vertices.
  platform::MeshGeometry g;
  for (float x : {-3.0f, -1.0f, 1.0f, 3.0f})
    for (float y : {1.0f, -1.0f}) g.positions.insert(g.positions.end(), {x, y, 0.0f});
  for (uint32_t q = 0; q < 3; ++q) {
    const uint32_t a = 2 * q;  // top left; a + 1 below it, a + 2 and a + 3 to the right
    g.indices.insert(g.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
  }
  g.faceMaterial = {0, 0, 1, 1, 2, 2};
  const Pixel centres[3] = {project({-2.0f, 0.0f, 0.0f}, world, view, proj),
                            project({0.0f, 0.0f, 0.0f}, world, view, proj),
                            project({2.0f, 0.0f, 0.0f}, world, view, proj)};
  const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  platform::MeshHandle mesh = dev().createMesh(g);
  ASSERT_NE(mesh, 0u);
  const uint32_t orders[][3] = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
    dev().clear(BACKGROUND, 1.0f);
    setCamera(view, proj);
    dev().setTransform(platform::TransformKind::World, world);
    dev().setTexture(0);
    dev().setRenderState(platform::RenderState::Lighting, true);
    for (uint32_t s : order) drawSubsetLitAs(mesh, s, colours[s]);
    grab();
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(near(pixel(centres[s].x, centres[s].y), colours[s], 1)) << s;
  }
  dev().releaseMesh(mesh);
}

// A model with more subsets than one draw holds colours every one of them.
TEST_F(GlScreenshot, AModelWithMoreSubsetsThanADrawHoldsColoursEachItsOwn) {
  const Matrix view = lookAt({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  const Matrix proj = perspective(3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  const Matrix world = identity();
  constexpr uint32_t SUBSETS = 70;  // more than the 64 of one draw
  platform::MeshGeometry g;
  for (uint32_t q = 0; q < SUBSETS; ++q) {
    const float x0 = -3.5f + 0.1f * static_cast<float>(q), x1 = x0 + 0.1f;
    const auto a = static_cast<uint32_t>(g.positions.size() / 3);
    g.positions.insert(g.positions.end(), {x0, 1.0f, 0.0f, x1, 1.0f, 0.0f, x1, -1.0f, 0.0f, x0, -1.0f, 0.0f});
    g.indices.insert(g.indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    g.faceMaterial.insert(g.faceMaterial.end(), {q, q});
  }
  platform::MeshHandle mesh = dev().createMesh(g);
  ASSERT_NE(mesh, 0u);
  auto colour = [](uint32_t q) { return 0xFF000080u | (q * 3u) << 16 | (255u - q * 3u) << 8; };
  dev().clear(BACKGROUND, 1.0f);
  setCamera(view, proj);
  dev().setTransform(platform::TransformKind::World, world);
  dev().setTexture(0);
  dev().setRenderState(platform::RenderState::Lighting, true);
  for (uint32_t q = 0; q < SUBSETS; ++q) drawSubsetLitAs(mesh, q, colour(q));
  grab();
  for (uint32_t q : {0u, 1u, 63u, 64u, 65u, 69u}) {
    const Pixel c = project({-3.45f + 0.1f * static_cast<float>(q), 0.0f, 0.0f}, world, view, proj);
    EXPECT_TRUE(near(pixel(c.x, c.y), colour(q), 1)) << "subset " << q;
  }
  dev().releaseMesh(mesh);
}

TEST_F(GlScreenshot, DepthTestHidesFartherQuadUnlessSwitchedOff) {
  for (bool depth24 : {true, false}) {
    SCOPED_TRACE(depth24 ? "24-bit depth" : "16-bit depth");
    recreate(platform::DeviceSettings{true, true, depth24, 0});
    setCamera(lookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}),
              perspective(3.14159265f / 2.0f, 4.0f / 3.0f, 1.0f, 50.0f));
    dev().setTransform(platform::TransformKind::World, identity());
    WorldVertex nearQuad[4], farQuad[4];
    worldSquare(nearQuad, {0.0f, 0.0f, 5.0f}, 1.0f, 0xFF00C000);
    worldSquare(farQuad, {0.0f, 0.0f, 5.05f}, 8.0f, 0xFF0000C0);

    // Lighting is on from creation; the default material has no emissive
    // colour, so a world quad comes out black.
    dev().clear(BACKGROUND, 1.0f);
    dev().drawWorldFan(nearQuad);
    grab();
    EXPECT_EQ(pixel(320, 240), 0xFF000000u);
    EXPECT_TRUE(dev().present());

    dev().setRenderState(platform::RenderState::Lighting, false);
    dev().clear(BACKGROUND, 1.0f);
    dev().drawWorldFan(nearQuad);
    dev().drawWorldFan(farQuad);
    grab();
    EXPECT_EQ(pixel(320, 240), 0xFF00C000u) << "the nearer quad must stay in front";
    EXPECT_EQ(pixel(320, 60), 0xFF0000C0u) << "the farther quad shows around it";
    // Nearer than the near plane (depth below 0) is clipped away.
    WorldVertex tooNear[4];
    worldSquare(tooNear, {0.0f, 0.0f, 0.8f}, 0.1f, 0xFFFF0000);
    dev().drawWorldFan(tooNear);
    grab();
    EXPECT_EQ(pixel(320, 240), 0xFF00C000u) << "a quad before the near plane was drawn";

    dev().setRenderState(platform::RenderState::DepthTest, false);
    dev().clear(BACKGROUND, 1.0f);
    dev().drawWorldFan(nearQuad);
    dev().drawWorldFan(farQuad);
    dev().setRenderState(platform::RenderState::DepthTest, true);
    grab();
    EXPECT_EQ(pixel(320, 240), 0xFF0000C0u) << "without the test the later quad covers";

    // Screen images write depth 0, transparent texels included: a later
    // world quad is hidden under them.
    platform::Image clearTexel;
    clearTexel.width = clearTexel.height = 1;
    clearTexel.pixels = {0};
    platform::TextureHandle transparent = dev().createTexture(clearTexel);
    ASSERT_NE(transparent, 0u);
    dev().clear(BACKGROUND, 1.0f);
    drawScreenRect(dev(), {300, 220, 340, 260}, {0, 0, 1, 1}, 0xFFFFFFFF, transparent);
    dev().setTexture(0);
    dev().drawWorldFan(nearQuad);
    // A later screen image at the same depth 0 still lies on top.
    drawScreenRect(dev(), {330, 250, 340, 260}, {0, 0, 1, 1}, 0xFFFF0000, 0);
    grab();
    EXPECT_EQ(pixel(320, 240), BACKGROUND);
    EXPECT_EQ(pixel(290, 240), 0xFF00C000u);
    EXPECT_EQ(pixel(335, 255), 0xFFFF0000u);
    dev().releaseTexture(transparent);
  }
}

// The game's own primitives on this device: an image at its rounded
// position, shapes lit before the first model and unlit after it, and a
// model's materials at the points the game projects.
TEST_F(GlScreenshot, GameDrawingLandsWhereItProjects) {
  g_device = device_;
  setDefaultViewport();
  dev().setTransform(platform::TransformKind::View,
                     platform::matrixLookAtLH({0.0f, 2.0f, -12.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
  dev().setTransform(platform::TransformKind::Projection,
                     platform::matrixPerspectiveFovLH(45.0f * platform::DEG_TO_RAD, 4.0f / 3.0f, 1.0f, 100.0f));
  platform::TextureHandle sheet = dev().createTexture(testSheet());
  ASSERT_NE(sheet, 0u);
  MeshRecord sphere{};
  ASSERT_EQ(createSphereShape(&sphere, 16, 16, 1.0f, 0xFFFFFF00), 1);
  platform::Material materials[2] = {};
  materials[0].emissive[0] = 1.0f;  // subset 0: red
  materials[1].emissive[2] = 1.0f;  // subset 1: blue
  materials[0].diffuse[3] = materials[1].diffuse[3] = 1.0f;
  platform::TextureHandle noTextures[2] = {0, 0};
  MeshRecord model{};
  model.mesh = dev().createMesh(twoSquares(false, 0));
  ASSERT_NE(model.mesh, 0u);
  model.materialCount = 2;
  model.materials = materials;
  model.textures = noTextures;

  dev().clear(BACKGROUND, 1.0f);
  drawShapeAt(&sphere, {-3.0f, 0.0f, 0.0f});  // lit by nothing yet: black
  platform::Matrix world;
  float heading = -90.0f;
  buildWorldMatrix(&world, {0.0f, -2.0f, 0.0f}, &heading);
  drawMesh(&model, world);
  drawShapeAt(&sphere, {3.0f, 0.0f, 0.0f});  // unlit since the model: its own yellow
  const float texel[4] = {8, 4, 40, 20};
  EXPECT_EQ(drawImage(100.4f, 49.5f, texel, SHEET_W, SHEET_H, 0xFFFFFFFF, sheet), 132.0f);
  grab();

  auto at = [this](platform::Vec3 p) {
    platform::Vec3 s{};
    projectToScreen(&s, p);
    return pixel(int(std::floor(s.x)), int(std::floor(s.y)));
  };
  EXPECT_EQ(at({-3.0f, 0.0f, 0.0f}), 0xFF000000u);
  EXPECT_EQ(at({-2.0f, -2.0f, 0.0f}), 0xFFFF0000u);
  EXPECT_EQ(at({2.0f, -2.0f, 0.0f}), 0xFF0000FFu);
  EXPECT_EQ(at({3.0f, 0.0f, 0.0f}), 0xFFFFFF00u);
  expectSheetAt({100, 50, 132, 66}, {8, 4, 40, 20}, 1, false);

  dev().releaseMesh(model.mesh);
  dev().releaseMesh(sphere.mesh);
  dev().releaseTexture(sheet);
  g_device = nullptr;
}

TEST_F(GlScreenshot, MalformedResourcesAreRefused) {
  platform::Image shortImage;
  shortImage.width = 4;
  shortImage.height = 4;
  shortImage.pixels.assign(15, 0xFFFFFFFF);
  EXPECT_EQ(dev().createTexture(shortImage), 0u);
  EXPECT_EQ(dev().createTexture(platform::Image{}), 0u);

  platform::MeshGeometry outOfRange = twoSquares(true, 0xFFFFFFFF);
  outOfRange.indices[5] = 8;
  EXPECT_EQ(dev().createMesh(outOfRange), 0u);
  platform::MeshGeometry fewColors = twoSquares(true, 0xFFFFFFFF);
  fewColors.colors.pop_back();
  EXPECT_EQ(dev().createMesh(fewColors), 0u);
  platform::MeshGeometry fewSubsets = twoSquares(true, 0xFFFFFFFF);
  fewSubsets.faceMaterial.pop_back();
  EXPECT_EQ(dev().createMesh(fewSubsets), 0u);

  // Released and unknown handles draw nothing.
  platform::MeshHandle mesh = dev().createMesh(twoSquares(true, 0xFFFFFFFF));
  ASSERT_NE(mesh, 0u);
  dev().releaseMesh(mesh);
  dev().clear(BACKGROUND, 1.0f);
  dev().drawMeshSubset(mesh, 0);
  dev().drawMeshSubset(12345, 0);
  grab();
  EXPECT_EQ(pixel(320, 240), BACKGROUND);
}

// The window's own framebuffer is drawn into whenever it is the back
// buffer's size and depth; the offscreen one gives the same pixels. (The
// world quads are untextured and lie in no common plane: GL leaves a
// texel or an edge that falls exactly on a pixel centre to the driver,
// which may settle it one way in a window and the other in a framebuffer
// of its own.)
TEST_F(GlScreenshot, TheWindowIsDrawnStraightAndLooksAsOffscreen) {
  EXPECT_FALSE(platform::glDrawsOffscreen(dev()));
  auto drawScene = [this](std::vector<uint32_t>& out) {
    platform::TextureHandle sheet = dev().createTexture(testSheet());
    ASSERT_NE(sheet, 0u);
    platform::MeshHandle mesh = dev().createMesh(twoSquares(true, 0xC0FF8000));
    ASSERT_NE(mesh, 0u);
    dev().clear(BACKGROUND, 1.0f);
    setCamera(lookAt({0.0f, 1.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}),
              perspective(3.14159265f / 4.0f, 4.0f / 3.0f, 1.0f, 100.0f));
    dev().setRenderState(platform::RenderState::Lighting, false);
    for (int i = 0; i < 40; ++i) {
      // Runs of fans that share everything, broken by texture, transform,
      // blending and depth changes, and meshes between them.
      dev().setTransform(platform::TransformKind::World, translation(0.1f * float(i % 7), 0.0f, 0.0f));
      WorldVertex q[4];
      // Each at its own depth: no two surfaces in one plane.
      worldSquare(q, {float(i % 9) - 4.0f, float(i / 9) - 2.0f, 0.37f + 0.13f * float(i)}, 0.6f,
                  i % 3 ? 0x80FFC040u - uint32_t(i) : 0xC040C0FFu);
      dev().setTexture(0);
      dev().drawWorldFan(q);
      dev().setRenderState(platform::RenderState::AlphaBlend, i % 4 != 0);
      dev().setRenderState(platform::RenderState::DepthTest, i % 6 != 0);
      drawScreenRect(dev(), {float(10 * i), float(5 * i), float(10 * i + 32), float(5 * i + 16)},
                     {8, 4, 40, 20}, 0xC0FFFFFFu, i % 2 ? sheet : 0);
      if (i % 10 == 0) dev().drawMeshSubset(mesh, uint32_t(i / 10 % 2));
    }
    dev().setRenderState(platform::RenderState::AlphaBlend, true);
    dev().setRenderState(platform::RenderState::DepthTest, true);
    ASSERT_TRUE(platform::readGlBackBuffer(dev(), out));
    dev().releaseMesh(mesh);
    dev().releaseTexture(sheet);
  };
  std::vector<uint32_t> direct, offscreen;
  drawScene(direct);

  backend_->destroyDevice(device_);
  backend_ = platform::createGlBackend(window_, platform::GlOptions{true, true});
  device_ = backend_->createDevice(platform::DeviceSettings{true, false, true, 0});
  ASSERT_NE(device_, nullptr);
  EXPECT_TRUE(platform::glDrawsOffscreen(dev()));
  drawScene(offscreen);
  ASSERT_EQ(direct.size(), offscreen.size());
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < direct.size(); ++i)
    if (direct[i] != offscreen[i] && differ++ == 0) first = i;
  const size_t width = size_t(BACK_BUFFER_WIDTH);
  EXPECT_EQ(differ, 0u) << "pixels differ, the first at (" << first % width << ", " << first / width
                        << "): 0x" << std::hex << direct[first] << " in the window, 0x"
                        << offscreen[first] << " offscreen";

  // A 16-bit depth buffer is not the window's: that takes the offscreen one.
  backend_->destroyDevice(device_);
  backend_ = platform::createGlBackend(window_);
  device_ = backend_->createDevice(platform::DeviceSettings{true, false, false, 0});
  ASSERT_NE(device_, nullptr);
  EXPECT_TRUE(platform::glDrawsOffscreen(dev()));
}

TEST(GlLetterbox, KeepsTheAspectAndCentres) {
  struct Case {
    int w, h;
    platform::PixelRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},      {1920, 1080, {240, 0, 1440, 1080}},
      {1280, 1024, {0, 32, 1280, 960}},  {800, 600, {0, 0, 800, 600}},
      {641, 480, {0, 0, 640, 480}},      {2560, 1080, {560, 0, 1440, 1080}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    platform::PixelRect r = platform::letterboxRect(c.w, c.h);
    EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
  }
}

}  // namespace
