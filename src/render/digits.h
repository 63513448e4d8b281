// Digit numbers: values drawn as rows of digit images cut from the interface
// sheet, one texel rectangle per digit, left to right with one pixel between
// digits. Callers place numbers by the returned width.
#pragma once

#include <cstdint>

inline constexpr uint32_t MAX_SPLIT_DIGITS = 7;

// Rectangles of the digits 0..9 on the 2048 x 2048 interface sheet.
struct DigitRectTable {
  float rects[10][4];  // left, top, right, bottom
};

// The decimal digits of the value, most significant first, into the first
// `count` words; returns count (1..7), or 0 for 10,000,000 and above, which
// writes nothing. A negative value counts 1 and leaves digits[0] alone.
uint32_t splitDigits(int32_t value, uint32_t digits[MAX_SPLIT_DIGITS]);

// Opaque white, every digit `scale` times its size, the first digit's top
// left at (x, y); returns the total advance.
float drawDigitsScaled(float x, float y, int32_t value, int32_t scale, const DigitRectTable& table);
// At scale 1 tinted by the colour; a negative value draws nothing and gives 0.
float drawDigitsColoured(float x, float y, int32_t value, uint32_t colour,
                         const DigitRectTable& table);

// The three digit sets: 12, 17 and 20 pixels high (the large 0 is 21).
DigitRectTable smallDigitTable();
DigitRectTable standardDigitTable();
DigitRectTable largeDigitTable();

float drawSmallNumber(float x, float y, int32_t value);
float drawNumber(float x, float y, int32_t value);
float drawLargeNumber(float x, float y, int32_t value);
float drawNumberColoured(float x, float y, int32_t value, uint32_t colour);
