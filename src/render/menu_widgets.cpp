/*
 * Draws the shared interface pieces and steps menu cursors from the keyboard. The screen functions
 * work out texel rectangles and positions from their arguments and hand them to the image
 * primitives, mostly with the interface sheet as texture. Centred variants return the x they
 * chose, so a caller can place content relative to it. The ground square instead goes through
 * world vertices and leaves the device's world transform changed.
 */
#include "render/menu_widgets.h"

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/util.h"
#include "render/device.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

void drawUiImage(float x, float y, const float* texelRect) {
  drawImage(x, y, texelRect, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
}

void drawUiRectAt(float x, float y, float left, float top, float right, float bottom) {
  const float rect[4] = {left, top, right, bottom};
  drawUiImage(x, y, rect);
}

void drawAilmentIconRow(float x, float y, bool poisoned, bool paralysed) {
  constexpr float POISON[4] = {1081, 398, 1100, 418};
  constexpr float PARALYSIS[4] = {1102, 398, 1143, 418};
  constexpr float GAP = 8;
  // x moves on only when the poison icon is drawn, so paralysis alone takes the first place.
  if (poisoned)
    x = drawImageExactRight(x, y, POISON, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas) + GAP;
  if (paralysed) drawImageExactRight(x, y, PARALYSIS, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
}

// One action per call: Down wins over Up, and a move hides a confirm pressed in the same frame.
// With a count of 0 the keys still sound and a confirm still gives 1.
uint32_t menuCursorStep(uint32_t* cursor, uint32_t count) {
  // Signed, so that Up from row 0 wraps to the last row.
  const int64_t last = static_cast<int64_t>(count) - 1;
  if (keyPressed(KEY_DOWN)) {
    if (count > 0) {
      // With 4 rows, Down on row 3 makes 4, which is past last (3) and becomes 0.
      const int64_t next = static_cast<int64_t>(*cursor) + 1;
      *cursor = next > last ? 0 : static_cast<uint32_t>(next);
    }
    requestSound(SOUND_PUYO, 0);
    return 0;
  }
  if (keyPressed(KEY_UP)) {
    if (count > 0) {
      const int64_t next = static_cast<int64_t>(*cursor) - 1;
      *cursor = next < 0 ? static_cast<uint32_t>(last) : static_cast<uint32_t>(next);
    }
    requestSound(SOUND_PUYO, 0);
    return 0;
  }
  if (confirmKeyPressed()) {
    requestSound(SOUND_PUYO, 0);
    return 1;
  }
  return 0;
}

// Cuts the frame into four border strips and an inside, so that a translucent tint leaves the
// border alone. The strips come from g_uiAtlas whatever `texture` is, so the sheet size given has
// to suit both textures. A 512 x 96 frame has an inside of 508 x 92.
void drawTintedFrame(float x, float y, const float* f, float sheetWidth, float sheetHeight,
                     uint32_t tint, platform::TextureHandle texture) {
  const float l = f[0], t = f[1], r = f[2], b = f[3];
  const float w = r - l, h = b - t;
  const float top[4] = {l, t, r, t + FRAME_BORDER};
  const float bottom[4] = {l, b - FRAME_BORDER, r, b};
  const float left[4] = {l, t, l + FRAME_BORDER, b};
  const float right[4] = {r - FRAME_BORDER, t, r, b};
  // Inset on all four sides; an overlap would lay the tinted image over the border.
  const float inside[4] = {l + FRAME_BORDER, t + FRAME_BORDER, r - FRAME_BORDER, b - FRAME_BORDER};
  drawImage(x, y, top, sheetWidth, sheetHeight, 0xFFFFFFFF, g_uiAtlas);
  drawImage(x, y + h - FRAME_BORDER, bottom, sheetWidth, sheetHeight, 0xFFFFFFFF, g_uiAtlas);
  drawImage(x, y, left, sheetWidth, sheetHeight, 0xFFFFFFFF, g_uiAtlas);
  drawImage(x + w - FRAME_BORDER, y, right, sheetWidth, sheetHeight, 0xFFFFFFFF, g_uiAtlas);
  drawImage(x + FRAME_BORDER, y + FRAME_BORDER, inside, sheetWidth, sheetHeight, tint, texture);
}

float centreX(float width) { return (static_cast<float>(SCREEN_WIDTH) - width) / 2.0f; }

float drawImageCentredX(const float* image, float y, float sheetWidth, float sheetHeight,
                        uint32_t colour, platform::TextureHandle texture) {
  // An odd width would land on a half pixel: 511 gives 64.5, rounded to 65.
  const float x = roundHalfAway(centreX(image[2] - image[0]));
  drawImage(x, y, image, sheetWidth, sheetHeight, colour, texture);
  return x;
}

float drawTintedFrameCentredX(float y, const float* frame, float sheetWidth, float sheetHeight,
                              uint32_t tint, platform::TextureHandle texture) {
  const float x = roundHalfAway(centreX(frame[2] - frame[0]));
  drawTintedFrame(x, y, frame, sheetWidth, sheetHeight, tint, texture);
  return x;
}

// The cursor is not checked against optionCount, so the caller keeps it in range. Row 2, for
// instance, lies at y + 35 + 2 * 27 = y + 89. optionIds needs at least optionCount entries.
void drawMenuWindow(float x, float y, uint32_t cursor, int32_t optionCount, uint32_t tint,
                    const float* frame, const float* title, const float (*optionRects)[4],
                    uint32_t optionRectCount, const uint32_t* optionIds) {
  const float frameWidth = frame[2] - frame[0];
  drawTintedFrame(x, y, frame, UI_SHEET_SIZE, UI_SHEET_SIZE, tint, g_uiAtlas);
  drawImage(x + roundHalfAway((frameWidth - (title[2] - title[0])) / 2.0f), y + MENU_TITLE_DY, title,
            UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  drawImage(x + MENU_CURSOR_DX, y + MENU_FIRST_ROW_DY + MENU_ROW_SPACING * static_cast<float>(cursor),
            MENU_CURSOR_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  for (int32_t i = 0; i < optionCount; ++i) {
    const uint32_t id = optionIds[i];
    // Skipping an unknown id leaves its row empty; later options keep their rows, in step with the
    // cursor.
    if (id >= optionRectCount) continue;
    const float* r = optionRects[id];
    drawImage(x + roundHalfAway((frameWidth - (r[2] - r[0])) / 2.0f),
              y + MENU_FIRST_ROW_DY + MENU_ROW_SPACING * static_cast<float>(i), r, UI_SHEET_SIZE,
              UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
  }
}

void fillScreenWithTile(float left, float top, float right, float bottom, uint32_t colour) {
  const float rect[4] = {left, top, right, bottom};
  // The tile is a part of a larger sheet, so texture wrapping cannot repeat it and each copy is an
  // image of its own.
  for (int row = 0; row < 15; ++row)
    for (int column = 0; column < 20; ++column)
      drawImage(32.0f * static_cast<float>(column), 32.0f * static_cast<float>(row), rect,
                UI_SHEET_SIZE, UI_SHEET_SIZE, colour, g_uiAtlas);
}

// The distance runs from centre to corner, not to a side: 10 gives sides of about 14.1. The
// headings go round the square in 90-degree steps, so neighbours in the array share an edge.
// centre.y is not used.
void squareCornersAround(platform::Vec3 corners[4], const platform::Vec3& centre, float height,
                         float distance) {
  const float headings[4] = {135.0f, 45.0f, 315.0f, 225.0f};
  for (int i = 0; i < 4; ++i) {
    polarOffset(&corners[i].x, &corners[i].z, centre.x, centre.z, headings[i], distance);
    corners[i].y = height;
  }
}

void drawGroundSquare(const platform::Vec3& centre, float height, float distance, int32_t tile) {
  // Guards the index into g_tileTextures.
  if (tile < 0 || tile >= TILE_TEXTURE_COUNT) return;
  platform::Vec3 c[4];
  squareCornersAround(c, centre, height, distance);
  // Goes round the texture in the same order as the corners; another order would twist or mirror
  // the image.
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  platform::WorldVertex v[4];
  for (int i = 0; i < 4; ++i) setWorldVertex(&v[i], c[i].x, c[i].y, c[i].z, uv[i][0], uv[i][1]);
  // The corners are already world coordinates, so a transform left by an earlier draw would move
  // the square.
  if (g_device) g_device->setTransform(platform::TransformKind::World, platform::matrixIdentity());
  drawWorldQuad(v, 0xFFFFFFFF, g_tileTextures[tile]);
}
