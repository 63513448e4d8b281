/*
 * Checks what a loaded map turns into on the graphics backend: flat floor tops, vertical walls and
 * water as world draws, plus the view task with its screen strip. Tests load a map first, then
 * drawnQuads clears the shared draw log, runs drawMapTiles and reduces each world draw to a tile
 * index and its bounds, kept in draw order. Cells are 2 units wide and maps are centred on the
 * origin, so expected positions follow from the row strings. The fixture zeroes the frustum
 * planes, which puts every cell in view until a test sets up a camera or a view of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_view.h"
#include "field_test_util.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/resources.h"

namespace {

using fieldtest::FieldTest;
using platform::DrawKind;
using platform::RecordedDraw;

TEST(WaterLevels, ATriangleWaveOf88Frames) {
  for (int i = 0; i < WATER_LEVEL_COUNT; ++i) {
    // Integer division holds each level for four frames, and min(k, 21 - k) climbs from 0 to 10
    // and falls back. Frames 40 to 47 have k = 10 or 11, both giving 10, so the crest of -1.0
    // lasts eight frames; frame 48 has k = 12, giving 9 and -1.1.
    int k = i / 4;
    float want = -2.0f + 0.1f * static_cast<float>(std::min(k, 21 - k));
    EXPECT_FLOAT_EQ(g_waterLevels[static_cast<size_t>(i)], want) << i;
  }
  EXPECT_EQ(g_waterLevels[0], -2.0f);
  EXPECT_EQ(g_waterLevels[87], -2.0f);
  EXPECT_FLOAT_EQ(g_waterLevels[4], -1.9f);
  for (int i = 40; i < 48; ++i) EXPECT_FLOAT_EQ(g_waterLevels[static_cast<size_t>(i)], -1.0f) << i;
  EXPECT_FLOAT_EQ(g_waterLevels[48], -1.1f);

  FieldViewWork w{1, 0, 0.0f};
  float first = nextWaterLevel(&w);
  EXPECT_EQ(w.waterIndex, 1);
  // One call was made above, so these 87 bring the total to 88 and the index wraps to 0; the next
  // call must then repeat the first level.
  for (int i = 0; i < WATER_LEVEL_COUNT - 1; ++i) nextWaterLevel(&w);
  EXPECT_EQ(w.waterIndex, 0);
  EXPECT_EQ(nextWaterLevel(&w), first);
}

// Axis-aligned bounds of one world draw; tile is an index into g_tileTextures, or -1 for a texture
// not found there.
struct Quad {
  int tile;
  float minX, maxX, minY, maxY, minZ, maxZ;
  // Tops and water have all corners at one height, so any extent in y marks a wall.
  bool vertical() const { return minY != maxY; }
};

class FieldViewDraw : public FieldTest {
 protected:
  int tileOf(platform::TextureHandle t) const {
    for (int i = 0; i < TILE_TEXTURE_COUNT; ++i)
      if (g_tileTextures[i] == t) return i;
    return -1;
  }
  // Returns the world draws of a single drawMapTiles call in the order they were made; screen
  // draws are skipped. The default level lies between a floor at 0.0 and the foot of its bank at
  // -6.0.
  std::vector<Quad> drawnQuads(float waterLevel = -1.5f) {
    h.graphics.clearLog();
    drawMapTiles(waterLevel);
    std::vector<Quad> out;
    for (const RecordedDraw& d : h.graphics.draws) {
      if (d.kind != DrawKind::World) continue;
      // The bounds start inside out, so the first vertex replaces both ends of each range.
      Quad q{tileOf(d.texture), 1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
      for (const platform::WorldVertex& v : d.world) {
        q.minX = std::min(q.minX, v.x), q.maxX = std::max(q.maxX, v.x);
        q.minY = std::min(q.minY, v.y), q.maxY = std::max(q.maxY, v.y);
        q.minZ = std::min(q.minZ, v.z), q.maxZ = std::max(q.maxZ, v.z);
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
      }
      out.push_back(q);
    }
    return out;
  }
  static std::vector<Quad> walls(const std::vector<Quad>& qs) {
    std::vector<Quad> w;
    for (const Quad& q : qs)
      if (q.vertical()) w.push_back(q);
    return w;
  }
};

TEST_F(FieldViewDraw, WallsOnlyTowardDifferingNeighboursAndNeverOnTheOuterFaces) {
  loadRows({
      "...",
      ".B.",
      "...",
  });
  std::vector<Quad> qs = drawnQuads();
  // Nine tops, then two walls on each of the middle cell's four edges: one from the block and one
  // from the soil facing it. The twelve edges on the rim of the map add none.
  ASSERT_EQ(qs.size(), 9u + 4u + 4u);
  std::vector<Quad> ws = walls(qs);
  ASSERT_EQ(ws.size(), 8u);
  int raised = 0, banks = 0;
  for (const Quad& q : ws) {
    // Every wall stands on a face of the middle cell, |x| or |z| = 1.
    bool inX = q.minX == q.maxX, inZ = q.minZ == q.maxZ;
    ASSERT_TRUE(inX != inZ);
    EXPECT_EQ(std::abs(inX ? q.minX : q.minZ), 1.0f);
    EXPECT_EQ((inX ? q.maxZ - q.minZ : q.maxX - q.minX), 2.0f);
    // The tile tells whose wall it is, 15 for code 18 and 5 for soil. Both are 6 units tall and
    // hang from their own cell's top, so they overlap between 0.0 and -2.0.
    if (q.tile == 15) {
      ++raised;  // the black block's own wall: 4.0 down to -2.0
      EXPECT_EQ(q.maxY, 4.0f);
      EXPECT_EQ(q.minY, -2.0f);
    } else {
      ++banks;
      EXPECT_EQ(q.tile, 5);
      EXPECT_EQ(q.maxY, 0.0f);
      EXPECT_EQ(q.minY, -6.0f);
    }
  }
  EXPECT_EQ(raised, 4);
  EXPECT_EQ(banks, 4);

  // A map of one code has no wall at all, not even round its edge.
  loadRows({"BBBB", "BBBB"});
  qs = drawnQuads();
  EXPECT_EQ(qs.size(), 8u);
  EXPECT_TRUE(walls(qs).empty());
}

TEST_F(FieldViewDraw, NeighbouringRaisedBlocksEachDrawTheirOwnWall) {
  loadRows({"#B"});
  std::vector<Quad> ws = walls(drawnQuads());
  ASSERT_EQ(ws.size(), 2u);
  // Both walls lie in the plane x = 0 and have the same extent, so only the tile tells them apart.
  // Equal heights do not suppress a wall; the differing codes are what count.
  std::sort(ws.begin(), ws.end(), [](const Quad& a, const Quad& b) { return a.tile < b.tile; });
  EXPECT_EQ(ws[0].tile, 5);   // code 17
  EXPECT_EQ(ws[1].tile, 15);  // code 18
  for (const Quad& q : ws) {
    EXPECT_EQ(q.minX, 0.0f);
    EXPECT_EQ(q.maxX, 0.0f);
    EXPECT_EQ(q.maxY, 4.0f);
    EXPECT_EQ(q.minY, -2.0f);
  }
}

TEST_F(FieldViewDraw, WaterLiesBetweenBanksAndUnderShallowFloors) {
  loadRows({".~:"});
  std::vector<Quad> qs = drawnQuads(-1.5f);
  // Water pass first: the water and the shallow cell; then the blocks.
  ASSERT_EQ(qs.size(), 2u + 2u + 2u);
  // The map spans x = -3 to 3, so the water cell starts at -1 and the shallow one at 1. The
  // shallow cell is drawn in both passes, while plain water has no block and so no wall of its
  // own.
  EXPECT_EQ(qs[0].tile, TILE_WATER);
  EXPECT_EQ(qs[0].minX, -1.0f);
  EXPECT_EQ(qs[0].minY, -1.5f);
  EXPECT_EQ(qs[0].maxY, -1.5f);
  EXPECT_EQ(qs[1].tile, TILE_WATER);
  EXPECT_EQ(qs[1].minX, 1.0f);
  // The soil top, its bank toward the water, then the shallow floor top at
  // 0.0 over its water with its wall toward the water.
  EXPECT_EQ(qs[2].tile, 1);
  EXPECT_FALSE(qs[2].vertical());
  EXPECT_TRUE(qs[3].vertical());
  EXPECT_EQ(qs[3].minX, -1.0f);
  EXPECT_EQ(qs[4].tile, 7);
  EXPECT_EQ(qs[4].maxY, 0.0f);
  EXPECT_FALSE(qs[4].vertical());
  EXPECT_TRUE(qs[5].vertical());
  EXPECT_EQ(qs[5].minX, 1.0f);
  EXPECT_EQ(walls(qs).size(), 2u);
}

TEST_F(FieldViewDraw, CellStyles) {
  struct Case {
    int8_t code;
    int top;
    float height;
    int wall;
  } cases[] = {{0, 0, 0, 5},   {1, 1, 0, 5},    {2, 2, 0, 5},    {5, 20, 0, 5},   {6, 8, 0, 5},
               {11, 12, 0, 5}, {12, 17, 0, 5},  {13, 18, 0, 5},  {15, 4, 4, 6},   {16, 0, 4, 16},
               {17, 0, 4, 5},  {18, 0, 4, 15},  {46, 7, 0, 5},   {19, 7, 0, 5},   {-56, 7, 0, 5}};
  // Only codes 15 to 18 are raised to 4.0. Codes are signed, so -56 is the byte 200; it and 19
  // expect the same style as the shallow floor 46.
  for (const Case& c : cases) {
    CellStyle s = cellFloorStyle(c.code);
    EXPECT_EQ(s.topTile, c.top) << int(c.code);
    EXPECT_EQ(s.height, c.height) << int(c.code);
    EXPECT_EQ(cellWallTexture(c.code), c.wall) << int(c.code);
  }
}

TEST_F(FieldViewDraw, BlocksOutOfViewDrawNothing) {
  std::vector<std::string> rows(40, std::string(40, '.'));
  rows[20][20] = 'B';
  loadRows(rows);
  size_t all = drawnQuads().size();
  // 1600 tops, plus four walls of the block and four of the soil cells around it.
  ASSERT_EQ(all, 1600u + 8u);
  ASSERT_EQ(createCamera(-30.0f, 0.15f, 30.0f, 270.0f, 60.0f, keepCameraFixed), 1);
  // The step has to come before the second draw, so that cells are culled against the camera's
  // planes and not the zeroed ones.
  ASSERT_EQ(h.step(1), 1);
  std::vector<Quad> seen = drawnQuads();
  EXPECT_GT(seen.size(), 0u);
  EXPECT_LT(seen.size(), all / 2);
  for (const Quad& q : seen) {
    if (!q.vertical()) {
      // Rebuilds the cell's bounding sphere from its top: the centre is 1 unit in from the corner
      // and 2 below the surface. Walls are left out because their bounds do not give the cell's
      // centre.
      EXPECT_TRUE(isSphereInView(q.minX + 1.0f, q.maxY - 2.0f, q.maxZ - 1.0f, CELL_VIEW_RADIUS));
    }
  }
}

// Only the cells within the camera's reach are walked; what they draw is
// what walking every cell of the map draws, in the same order.
TEST_F(FieldViewDraw, TheCellsInReachDrawWhatTheWholeMapDraws) {
  const int n = 200;
  std::vector<std::string> rows(n, std::string(n, '.'));
  const char pattern[] = "..g.#~:^B.g~~.#";
  uint32_t state = 7;
  for (std::string& row : rows)
    for (char& c : row) {
      // A fixed seed gives the same map on every run. The high bits are used because the low bits
      // of such a generator repeat quickly: 7 becomes 4029102, shifted 61, and 61 % 15 = 1 picks
      // '.'. The - 1 keeps the string's terminator out of the map.
      state = state * 214013u + 2531011u;
      c = pattern[(state >> 16) % (sizeof pattern - 1)];
    }
  loadRows(rows);
  // Returns a copy of the log, so clearing it for the second run leaves the first result intact.
  auto logOf = [this](auto draw) {
    h.graphics.clearLog();
    draw();
    return h.graphics.draws;
  };
  struct View {
    platform::Vec3 target;
    float heading, eyeHeight;
  };
  const View views[] = {
      {{0.0f, 0.15f, 0.0f}, 270.0f, 60.0f},      // the middle, as on the field
      {{-199.0f, 0.15f, 199.0f}, 270.0f, 60.0f},  // the first cell
      {{199.0f, 0.15f, -199.0f}, 270.0f, 60.0f},  // the last one
      {{-210.0f, 0.15f, 0.0f}, 270.0f, 60.0f},    // beyond the west edge
      {{40.0f, 0.15f, -30.0f}, 45.0f, 60.0f},     // turned
      {{40.0f, 0.15f, -30.0f}, 180.0f, 8.0f},     // low, looking far along the ground
      {{0.0f, 0.15f, 0.0f}, 90.0f, -30.0f},       // from below
  };
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << v.target.x << ", " << v.target.z << " heading " << v.heading
                                    << " eye height " << v.eyeHeight);
    platform::Vec3 eye{0.0f, v.eyeHeight, 0.0f};
    polarOffset(&eye.x, &eye.z, v.target.x, v.target.z, v.heading, CAMERA_DISTANCE);
    setViewAndProjection(v.target, eye);
    // Must follow setViewAndProjection, so that both runs below cull against this view.
    updateFrustumPlanes();
    for (float level : {-2.0f, -1.0f, 0.0f}) {
      std::vector<RecordedDraw> reach = logOf([&] { drawMapTiles(level); });
      std::vector<RecordedDraw> whole = logOf([&] {
        // The reference walks every cell in row order, water pass first, passing each cell's
        // low-x, high-z corner: row 3, column 5 gives (-190, 194).
        const float w = float(n), hh = float(n);
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c)
            if (rows[r][c] == '~' || rows[r][c] == ':') drawWaterCell(-w + 2.0f * float(c), level, hh - 2.0f * float(r));
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < n; ++c)
            if (rows[r][c] != '~') drawCellBlock(-w + 2.0f * float(c), hh - 2.0f * float(r), r, c);
      });
      ASSERT_EQ(reach.size(), whole.size()) << "level " << level;
      for (size_t i = 0; i < reach.size(); ++i) {
        ASSERT_EQ(reach[i].texture, whole[i].texture) << i;
        // Compares bits, not values: corners must be computed with identical rounding, and even
        // 0.0 against -0.0 would fail.
        ASSERT_EQ(std::memcmp(reach[i].world, whole[i].world, sizeof reach[i].world), 0) << i;
      }
    }
  }
}

TEST_F(FieldViewDraw, TheTaskDrawsTheMapAndTheMoneyStrip) {
  loadRows({"~."});
  ASSERT_EQ(createFieldViewTask(), 1);
  // The slot is still taken by the first task, so a second one is refused.
  EXPECT_EQ(createFieldViewTask(), 0);
  TaskSlot& slot = g_taskPool[SLOT_FIELD_VIEW];
  EXPECT_EQ(slot.group, GROUP_FIELD_VIEW);
  ASSERT_EQ(h.step(1), 1);
  // Drawn before the first update: the water at 0.0.
  const RecordedDraw* water = nullptr;
  int screen = 0;
  for (const RecordedDraw& d : h.graphics.draws) {
    if (d.kind == DrawKind::World && !water) water = &d;
    if (d.kind == DrawKind::Screen) {
      ++screen;
      EXPECT_EQ(d.texture, g_uiAtlas);
    }
    if (d.kind == DrawKind::World) {
      // An identity matrix, since the vertices already hold world positions.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(d.worldMatrix.m[r][c], r == c ? 1.0f : 0.0f);
    }
  }
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->world[0].y, 0.0f);
  EXPECT_GE(screen, 3 + 4);  // strip, two labels, the money "2000"
  const RecordedDraw* strip = nullptr;
  for (const RecordedDraw& d : h.graphics.draws)
    if (d.kind == DrawKind::Screen) {
      strip = &d;
      break;
    }
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->screen[0].diffuse, 0x64FFFFFFu);
  EXPECT_EQ(strip->screen[0].y, 464.0f - 0.5f);  // pixel centres

  // water and strip point into the log and must not be used after this clear.
  h.graphics.clearLog();
  ASSERT_EQ(h.step(1), 1);
  for (const RecordedDraw& d : h.graphics.draws)
    if (d.kind == DrawKind::World) {
      // Each step draws the level stored by the update before it, so the first table entry, -2.0,
      // shows up only in the second step.
      EXPECT_EQ(d.world[0].y, -2.0f);
      break;
    }
  // Clearing alive makes the task give up its slot during the next step.
  taskWork<FieldViewWork>(&slot)->alive = 0;
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(slot.inUse, 0u);
}

}  // namespace
