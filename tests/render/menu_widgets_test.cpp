/*
 * Checks the shared pieces that menus are built from: a cursor step driven by the keyboard state,
 * and drawing helpers for centred images, tinted frames, option windows, a tiled background and a
 * square on the ground. The cursor tests write g_keys directly and read back the sound requests,
 * without a booted game. The drawing tests boot one and compare the recorded draws by index, so
 * the order in which a helper draws its pieces is part of what is checked.
 */
#include "render/menu_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/keyboard.h"
#include "platform/math3d.h"
#include "render/resources.h"
#include "render_test_util.h"
#include "sound/sound.h"
#include "ui_test_util.h"

namespace {

// Keys pressed this frame (down now, up before); every other key is up.
void pressKeys(const std::vector<int>& keys) {
  // Clears the whole keyboard first, so no key from an earlier case is left down.
  for (KeyState& k : g_keys) k.now = k.before = 0;
  for (int k : keys) g_keys[k].now = 0x80;
}

// Down is tested before Up, and both before the confirming keys, and one call acts on one of them:
// Down with Return moves and gives 0. The sound is requested even when a list of one or no rows
// leaves the cursor in place. With no rows, count - 1 would wrap to 4294967295, so the cursor has
// to stay at 0.
TEST(MenuCursorStep, MovesWrapsAndConfirmsOnOneKeyAFrame) {
  struct Case {
    const char* name;
    uint32_t count, cursor;
    std::vector<int> keys;
    uint32_t wantCursor, wantResult;
    bool sound;
  };
  const Case cases[] = {
      {"down", 4, 1, {KEY_DOWN}, 2, 0, true},
      {"down from the last wraps", 2, 1, {KEY_DOWN}, 0, 0, true},
      {"up from 0 wraps", 2, 0, {KEY_UP}, 1, 0, true},
      {"up from 0 wraps over five", 5, 0, {KEY_UP}, 4, 0, true},
      {"up", 5, 3, {KEY_UP}, 2, 0, true},
      {"return confirms", 3, 2, {KEY_RETURN}, 2, 1, true},
      {"z confirms", 3, 0, {KEY_Z}, 0, 1, true},
      {"down and return move without confirming", 3, 0, {KEY_DOWN, KEY_RETURN}, 1, 0, true},
      {"down before up", 3, 1, {KEY_UP, KEY_DOWN}, 2, 0, true},
      {"escape is not tested", 3, 1, {KEY_ESCAPE}, 1, 0, false},
      {"no key", 3, 1, {}, 1, 0, false},
      {"one row: down stays", 1, 0, {KEY_DOWN}, 0, 0, true},
      {"one row: up stays", 1, 0, {KEY_UP}, 0, 0, true},
      {"no rows: up leaves the cursor", 0, 0, {KEY_UP}, 0, 0, true},
      {"no rows: down leaves the cursor", 0, 0, {KEY_DOWN}, 0, 0, true},
  };
  for (const Case& c : cases) {
    pressKeys(c.keys);
    // A request left over from the case before would hide one that is not made.
    clearSoundRequests();
    uint32_t cursor = c.cursor;
    EXPECT_EQ(menuCursorStep(&cursor, c.count), c.wantResult) << c.name;
    EXPECT_EQ(cursor, c.wantCursor) << c.name;
    EXPECT_EQ(g_soundRequests[SOUND_PUYO].requested, c.sound ? 1u : 0u) << c.name;
    EXPECT_EQ(g_soundRequests[SOUND_PUYO].keep, 0u) << c.name;
  }
  // A key held since the last frame is no press.
  pressKeys({});
  g_keys[KEY_DOWN].now = g_keys[KEY_DOWN].before = 0x80;
  uint32_t cursor = 0;
  EXPECT_EQ(menuCursorStep(&cursor, 3), 0u);
  EXPECT_EQ(cursor, 0u);
  // The key state is global, so it is left with no key down for the tests that follow.
  pressKeys({});
}

TEST(CentreX, CentresOnTheScreenWidth) {
  EXPECT_EQ(centreX(640), 0.0f);
  // The half pixel is kept here, (640 - 101) / 2 = 269.5; rounding is left to the drawing forms.
  EXPECT_EQ(centreX(101), 269.5f);
  EXPECT_EQ(centreX(512), 64.0f);
}

using MenuWidgets = BootedGame;

// The strips are 2 thick and come in the order top, bottom, left, right. The side strips run the
// full height, so they overlap the others in the corners, and the inside is inset by 2 on each
// side. The strips come from g_uiAtlas whatever texture is passed; that texture and the tint go to
// the inside alone.
TEST_F(MenuWidgets, TintedFrameIsFourOpaqueStripsAndATintedInside) {
  const float frame[4] = {100, 200, 300, 260};  // 200 x 60
  drawTintedFrame(10, 20, frame, 2048, 1024, 0x64FFFFFF, g_fontTexture);
  std::vector<ScreenImage> d;
  for (const platform::RecordedDraw& r : h.graphics.draws) {
    ScreenImage i = screenImage(r, 2048);
    // screenImage scaled both directions by 2048, so a v of 200 / 1024 came out as 400 and is
    // halved back to 200.
    i.texel.t = i.texel.t / 2;  // the sheet is 1024 high
    i.texel.b = i.texel.b / 2;
    d.push_back(i);
  }
  ASSERT_EQ(d.size(), 5u);
  const Rect4 source[5] = {{100, 200, 300, 202}, {100, 258, 300, 260}, {100, 200, 102, 260},
                           {298, 200, 300, 260}, {102, 202, 298, 258}};
  const Rect4 dest[5] = {{10, 20, 210, 22}, {10, 78, 210, 80}, {10, 20, 12, 80},
                         {208, 20, 210, 80}, {12, 22, 208, 78}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d[i].texel, source[i]) << i;
    EXPECT_EQ(d[i].screen, dest[i]) << i;
    EXPECT_EQ(d[i].tint, i < 4 ? 0xFFFFFFFFu : 0x64FFFFFFu) << i;
    EXPECT_EQ(d[i].texture, i < 4 ? g_uiAtlas : g_fontTexture) << i;
  }
}

TEST_F(MenuWidgets, CentredFormsRoundTheirXHalfAwayFromZero) {
  const float wide[4] = {0, 0, 640, 10};
  const float odd[4] = {50, 60, 151, 70};
  EXPECT_EQ(drawImageCentredX(wide, 5, 2048, 2048, 0xFF808080, g_uiAtlas), 0.0f);
  // The result is the x really drawn at, 269.5 rounded to 270; the y of 7.5 is rounded to 8
  // likewise.
  EXPECT_EQ(drawImageCentredX(odd, 7.5f, 2048, 2048, 0xFFFFFFFF, g_uiAtlas), 270.0f);
  const float frame[4] = {1, 498, 513, 594};
  EXPECT_EQ(drawTintedFrameCentredX(30, frame, 2048, 2048, 0xFFFFFFFF, g_uiAtlas), 64.0f);
  const std::vector<ScreenImage> d = screenImages(h.graphics, 2048);
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0].screen, (Rect4{0, 5, 640, 15}));
  EXPECT_EQ(d[0].tint, 0xFF808080u);
  EXPECT_EQ(d[1].screen, (Rect4{270, 8, 371, 18}));
  EXPECT_EQ(d[2].screen, (Rect4{64, 30, 576, 32}));
}

TEST_F(MenuWidgets, MenuWindowDrawsFrameTitleCursorAndCentredOptions) {
  const float frame[4] = {0, 100, 200, 250};  // 200 wide
  const float title[4] = {300, 0, 381, 20};   // 81 wide: (200 - 81) / 2 = 59.5 -> 60
  const float options[3][4] = {{400, 0, 500, 20}, {400, 30, 461, 50}, {400, 60, 420, 80}};
  const uint32_t ids[3] = {2, 0, 7};  // 7 is not in the table
  // The 3 before the tint is the number of rows shown, the 3 before ids the size of the option
  // table. A row shows the option its id names, so row 0 shows option 2, centred at 50 + (200 -
  // 20) / 2 = 140. Rows are 27 apart: 95, then 122.
  drawMenuWindow(50, 60, 1, 3, 0x64FFFFFF, frame, title, options, 3, ids);
  const std::vector<ScreenImage> d = screenImages(h.graphics, 2048);
  // Five frame pieces, the title, the arrow and two options; the row with id 7 draws nothing.
  ASSERT_EQ(d.size(), 9u);
  EXPECT_EQ(d[4].tint, 0x64FFFFFFu);
  EXPECT_EQ(d[5].screen, (Rect4{110, 66, 191, 86}));
  EXPECT_EQ(d[6].screen, (Rect4{52, 122, 63, 143}));  // the arrow on row 1
  EXPECT_EQ(d[6].texel, (Rect4{228, 620, 239, 641}));
  EXPECT_EQ(d[7].texel, (Rect4{400, 60, 420, 80}));
  EXPECT_EQ(d[7].screen, (Rect4{140, 95, 160, 115}));
  EXPECT_EQ(d[8].texel, (Rect4{400, 0, 500, 20}));
  EXPECT_EQ(d[8].screen, (Rect4{100, 122, 200, 142}));
  for (int i : {0, 5, 6, 7, 8}) EXPECT_EQ(d[i].tint, 0xFFFFFFFFu);

  h.graphics.clearLog();
  drawMenuWindow(50, 60, 0, 0, 0xFFFFFFFF, frame, title, options, 3, ids);
  // Frame, title and arrow are still drawn when there are no rows, and a negative count below acts
  // like 0.
  EXPECT_EQ(h.graphics.draws.size(), 7u);
  h.graphics.clearLog();
  drawMenuWindow(50, 60, 0, -2, 0xFFFFFFFF, frame, title, options, 3, ids);
  EXPECT_EQ(h.graphics.draws.size(), 7u);
}

TEST_F(MenuWidgets, TileCoversTheScreenInRowsOf20) {
  fillScreenWithTile(404, 596, 436, 628);
  const std::vector<ScreenImage> d = screenImages(h.graphics, 2048);
  // 640 / 32 = 20 tiles across and 480 / 32 = 15 down; the second row starts at index 20.
  ASSERT_EQ(d.size(), 300u);
  EXPECT_EQ(d[0].screen, (Rect4{0, 0, 32, 32}));
  EXPECT_EQ(d[1].screen, (Rect4{32, 0, 64, 32}));
  EXPECT_EQ(d[20].screen, (Rect4{0, 32, 32, 64}));
  EXPECT_EQ(d[299].screen, (Rect4{608, 448, 640, 480}));
  EXPECT_EQ(d[299].texel, (Rect4{404, 596, 436, 628}));
}

TEST_F(MenuWidgets, GroundSquareLiesFlatAroundTheCentreWithTheTileTexture) {
  platform::Vec3 corners[4];
  // The centre's own y, 99, is ignored in favour of the height 0.5. The 2 is the distance from
  // centre to corner, so a side is about 2.83 long.
  squareCornersAround(corners, {10, 99, -4}, 0.5f, 2);
  const float headings[4] = {135, 45, 315, 225};
  for (int i = 0; i < 4; ++i) {
    // Built with 3.14 and not a finer pi, which shifts these corners by up to about 0.006.
    const float a = headings[i] * 3.14f / 180.0f;
    expectNear(corners[i], {10 + 2 * std::cos(a), 0.5f, -4 + 2 * std::sin(a)});
  }
  // Something else in the world transform first: the square resets it.
  h.graphics.device()->setTransform(platform::TransformKind::World,
                                    platform::matrixTranslation(5, 5, 5));
  drawGroundSquare({10, 99, -4}, 0.5f, 2, 3);
  ASSERT_EQ(h.graphics.draws.size(), 1u);
  const platform::RecordedDraw& d = h.graphics.draws[0];
  EXPECT_EQ(d.kind, platform::DrawKind::World);
  EXPECT_EQ(d.texture, g_tileTextures[3]);
  // The corners start at -x, +z and go round the square in step with the texture's corners, so the
  // tile is neither mirrored nor twisted.
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    expectNear({d.world[i].x, d.world[i].y, d.world[i].z}, corners[i]);
    EXPECT_EQ(d.world[i].u, uv[i][0]);
    EXPECT_EQ(d.world[i].v, uv[i][1]);
    EXPECT_EQ(d.world[i].diffuse, 0xFFFFFFFFu);
  }
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  expectMatrixNear(d.worldMatrix, identity);

  h.graphics.clearLog();
  // Valid indexes run from 0 to TILE_TEXTURE_COUNT - 1; one past either end draws nothing.
  drawGroundSquare({0, 0, 0}, 0, 1, TILE_TEXTURE_COUNT);
  drawGroundSquare({0, 0, 0}, 0, 1, -1);
  EXPECT_TRUE(h.graphics.draws.empty());
}

}  // namespace
