// Reading recorded screen draws back as the rectangles the game asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/testing/recording_device.h"

struct Rect4 {
  float l, t, r, b;
  bool operator==(const Rect4&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect4& r) {
  return os << "(" << r.l << ", " << r.t << ")-(" << r.r << ", " << r.b << ")";
}

// A screen image as drawn: its screen rectangle (undoing the half-pixel
// shift), its texel rectangle on a sheet of the given size, tint, texture.
struct ScreenImage {
  Rect4 screen;
  Rect4 texel;
  uint32_t tint;
  platform::TextureHandle texture;
};

inline ScreenImage screenImage(const platform::RecordedDraw& d, float sheetSize) {
  const platform::ScreenVertex& a = d.screen[0];
  const platform::ScreenVertex& c = d.screen[2];
  return ScreenImage{{a.x + 0.5f, a.y + 0.5f, c.x + 0.5f, c.y + 0.5f},
                     {a.u * sheetSize, a.v * sheetSize, c.u * sheetSize, c.v * sheetSize},
                     a.diffuse,
                     d.texture};
}

inline std::vector<ScreenImage> screenImages(const platform::RecordingGraphics& g,
                                             float sheetSize) {
  std::vector<ScreenImage> out;
  for (const platform::RecordedDraw& d : g.draws)
    if (d.kind == platform::DrawKind::Screen) out.push_back(screenImage(d, sheetSize));
  return out;
}
