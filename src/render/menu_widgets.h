// The pieces every menu, box and prompt is built from: the vertical cursor
// step, a frame with a tinted inside, horizontally centred images and
// frames, the menu window, the tiled backdrop, and the ground square lying
// flat in the world. None keeps state: callers own cursors and rectangles.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

// The interface sheet's size in texels.
inline constexpr float UI_SHEET_SIZE = 2048.0f;
// Cursor arrow of the menu windows on the interface sheet.
inline constexpr float MENU_CURSOR_RECT[4] = {228, 620, 239, 641};
// Menu window layout, from the window's top left.
inline constexpr float MENU_TITLE_DY = 6;
inline constexpr float MENU_FIRST_ROW_DY = 35;
inline constexpr float MENU_ROW_SPACING = 27;
inline constexpr float MENU_CURSOR_DX = 2;
inline constexpr float FRAME_BORDER = 2;

// An image of the interface sheet at (x, y), opaque white; its rectangle as
// left, top, right, bottom.
void drawUiImage(float x, float y, const float* texelRect);
void drawUiRectAt(float x, float y, float left, float top, float right, float bottom);

// The poison and paralysis icons of a member's panel, the second 8 pixels
// after the first when both show.
void drawAilmentIconRow(float x, float y, bool poisoned, bool paralysed);

// Moves a vertical cursor over `count` rows by this frame's keys (Down, else
// Up, else Return or Z confirms, which gives 1); both directions wrap.
// A count of 0 leaves the cursor where it is.
uint32_t menuCursorStep(uint32_t* cursor, uint32_t count);

// The frame image with its 2-pixel border opaque from the interface sheet
// and its inside drawn with the tint from `texture`.
void drawTintedFrame(float x, float y, const float* frame, float sheetWidth, float sheetHeight,
                     uint32_t tint, platform::TextureHandle texture);
// (640 - width) / 2.
float centreX(float width);
// At the centred x, rounded half away from zero; returns that x.
float drawImageCentredX(const float* image, float y, float sheetWidth, float sheetHeight,
                        uint32_t colour, platform::TextureHandle texture);
float drawTintedFrameCentredX(float y, const float* frame, float sheetWidth, float sheetHeight,
                              uint32_t tint, platform::TextureHandle texture);
// Frame, centred title, cursor arrow on row `cursor`, and the option image
// optionRects[optionIds[i]] centred on row i for i below optionCount. Ids
// beyond optionRectCount are not drawn.
void drawMenuWindow(float x, float y, uint32_t cursor, int32_t optionCount, uint32_t tint,
                    const float* frame, const float* title, const float (*optionRects)[4],
                    uint32_t optionRectCount, const uint32_t* optionIds);
// Covers the 640 x 480 screen with 20 x 15 copies of a 32 x 32 image in the
// colour (opaque white unless given).
void fillScreenWithTile(float left, float top, float right, float bottom,
                        uint32_t colour = 0xFFFFFFFF);

// Corners at `distance` from the centre along the headings 135, 45, 315 and
// 225 degrees, all at `height`.
void squareCornersAround(platform::Vec3 corners[4], const platform::Vec3& centre, float height,
                         float distance);
// Tile texture `tile` lying flat around the centre; an unknown tile draws
// nothing.
void drawGroundSquare(const platform::Vec3& centre, float height, float distance, int32_t tile);
