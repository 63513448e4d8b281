/*
 * Draws integers as rows of digit rectangles cut from the UI sheet. The public functions pick a
 * table, scale and colour; the shared drawing routine splits the value into digits, draws them
 * left to right and returns the width advanced.
 */
#include "render/digits.h"

#include <cstdio>

#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"

// Returns the digit count, with the most significant digit first: 507 divides down through 50 and
// 5, giving count 3 and digits 5, 0, 7. Values below 10, negatives included, count as one digit.
// Returns 0 and writes nothing when the count exceeds the array.
uint32_t splitDigits(int32_t value, uint32_t digits[MAX_SPLIT_DIGITS]) {
  uint32_t count = 1;
  if (value >= 10) {
    count = 0;
    for (int32_t q = value; q != 0; q /= 10) ++count;
  }
  if (count < 1 || count > MAX_SPLIT_DIGITS) return 0;
  // Room for any 32-bit value with its sign; only the first `count`
  // characters are read, so a negative value leaves digits[0] as it was.
  char text[16] = {};
  std::snprintf(text, sizeof text, "%d", value);
  for (uint32_t i = 0; i < count && text[i] != 0; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits[i] = static_cast<uint32_t>(text[i] - '0');
  return count;
}

namespace {

float drawDigits(float x, float y, int32_t value, float scale, uint32_t colour,
                 const DigitRectTable& table) {
  // Zeroed because a negative value leaves its single entry unwritten; it is then drawn as 0.
  uint32_t digits[MAX_SPLIT_DIGITS] = {};
  float total = 0.0f;
  const uint32_t count = splitDigits(value, digits);
  bool leading = true;
  for (uint32_t i = 0; i < count; ++i) {
    const float* r = table.rects[digits[i]];
    const float w = (r[2] - r[0]) * scale, h = (r[3] - r[1]) * scale;
    // The last digit is exempt, so a value of 0 still shows one 0.
    const bool skip = leading && digits[i] == 0 && i + 1 < count;
    if (digits[i] != 0) leading = false;
    if (!skip) {
      const float screen[4] = {x, y, x + w, y + h};
      drawScreenRect(screen, r, UI_SHEET_SIZE, UI_SHEET_SIZE, colour, g_uiAtlas);
    }
    // The gap of 1 is not scaled and also follows the last digit. With the standard table at scale
    // 1, 12 advances 5 + 1 and then 10 + 1, returning 17.
    x += w + 1.0f;
    total += w + 1.0f;
  }
  return total;
}

// A table from one row: the digits' left and right edges, a shared top and
// bottom, and the bottom of the digit 0 (one texel lower in the large set).
DigitRectTable rowTable(const float (&edges)[10][2], float top, float bottom, float bottomOfZero) {
  DigitRectTable t{};
  for (int d = 0; d < 10; ++d) {
    t.rects[d][0] = edges[d][0];
    t.rects[d][1] = top;
    t.rects[d][2] = edges[d][1];
    t.rects[d][3] = d == 0 ? bottomOfZero : bottom;
  }
  return t;
}

}  // namespace

// White leaves the sheet's own colours as they are when modulated.
float drawDigitsScaled(float x, float y, int32_t value, int32_t scale, const DigitRectTable& table) {
  return drawDigits(x, y, value, static_cast<float>(scale), 0xFFFFFFFF, table);
}

// Negative values draw nothing and return 0, unlike in drawDigitsScaled, which shows a 0.
float drawDigitsColoured(float x, float y, int32_t value, uint32_t colour,
                         const DigitRectTable& table) {
  if (value < 0) return 0.0f;
  return drawDigits(x, y, value, 1.0f, colour, table);
}

// Rows are indexed by digit value, not sheet position: here 0 lies to the right of 9, so its edges
// come first though they are the largest.
DigitRectTable smallDigitTable() {
  static constexpr float edges[10][2] = {{748, 758}, {642, 650}, {652, 662}, {664, 674},
                                         {676, 686}, {688, 698}, {700, 710}, {712, 722},
                                         {724, 734}, {736, 746}};
  return rowTable(edges, 29, 41, 41);
}

DigitRectTable standardDigitTable() {
  static constexpr float edges[10][2] = {{1195, 1205}, {1207, 1212}, {1214, 1224}, {1226, 1236},
                                         {1238, 1248}, {1250, 1260}, {1262, 1272}, {1274, 1284},
                                         {1286, 1296}, {1298, 1308}};
  return rowTable(edges, 140, 157, 157);
}

// Widths vary by digit, from 11 for 1 to 19 for 4, so numbers of equal length can differ in width.
DigitRectTable largeDigitTable() {
  static constexpr float edges[10][2] = {{768, 785}, {787, 798}, {800, 816}, {818, 834},
                                         {836, 855}, {857, 873}, {876, 892}, {894, 911},
                                         {913, 930}, {932, 948}};
  return rowTable(edges, 1, 21, 22);
}

float drawSmallNumber(float x, float y, int32_t value) {
  return drawDigitsScaled(x, y, value, 1, smallDigitTable());
}

float drawNumber(float x, float y, int32_t value) {
  return drawDigitsScaled(x, y, value, 1, standardDigitTable());
}

float drawLargeNumber(float x, float y, int32_t value) {
  return drawDigitsScaled(x, y, value, 1, largeDigitTable());
}

float drawNumberColoured(float x, float y, int32_t value, uint32_t colour) {
  return drawDigitsColoured(x, y, value, colour, standardDigitTable());
}
