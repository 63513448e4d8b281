// A plain ARGB picture to paint the sheets on, with the few operations the
// painters share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "font_render.h"

namespace databuild {

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> px;  // ARGB, rows top to bottom

  Canvas(int w, int h, uint32_t fill = 0)
      : width(w), height(h), px(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void set(int x, int y, uint32_t c) {
    if (inside(x, y)) px[static_cast<size_t>(y * width + x)] = c;
  }
  uint32_t get(int x, int y) const { return inside(x, y) ? px[static_cast<size_t>(y * width + x)] : 0; }
  // Source-over blending of a straight-alpha colour.
  void blend(int x, int y, uint32_t c) {
    if (!inside(x, y)) return;
    const uint32_t sa = c >> 24;
    if (sa == 0) return;
    uint32_t& d = px[static_cast<size_t>(y * width + x)];
    const uint32_t da = d >> 24;
    const uint32_t oa = sa + da * (255 - sa) / 255;
    if (oa == 0) return;
    uint32_t out = oa << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t s = (c >> shift) & 255, t = (d >> shift) & 255;
      const uint32_t v = (s * sa + t * da * (255 - sa) / 255) / oa;
      out |= std::min<uint32_t>(v, 255) << shift;
    }
    d = out;
  }
  void fill(int l, int t, int r, int b, uint32_t c) {
    for (int y = std::max(t, 0); y < std::min(b, height); ++y)
      for (int x = std::max(l, 0); x < std::min(r, width); ++x) px[static_cast<size_t>(y * width + x)] = c;
  }
};

inline uint32_t rgba(int r, int g, int b, int a = 255) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline uint32_t withAlpha(uint32_t c, int a) { return (c & 0xFFFFFFu) | (static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24); }
inline uint32_t mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const float x = static_cast<float>((a >> shift) & 255), y = static_cast<float>((b >> shift) & 255);
    out |= static_cast<uint32_t>(std::clamp(x + (y - x) * t, 0.0f, 255.0f) + 0.5f) << shift;
  }
  return out;
}

// Trims a coverage image to its inked texels.
Coverage trimCoverage(const Coverage& c);
// The text at the largest pixel size (at most maxSize) whose ink fits in
// w x h, trimmed to the ink; lines are split at '|'.
Coverage fitText(Font& font, const std::u32string& text, int w, int h, int maxSize);
// Blends coverage in a colour at (x, y), with an outline of `outline`
// texels in the outline colour around the ink (0: none).
void drawCoverage(Canvas& canvas, const Coverage& c, int x, int y, uint32_t colour, int outline = 0,
                  uint32_t outlineColour = 0);

// Painted scenes and faces.
void paintLandscape(Canvas& canvas, int x0, int y0, int w, int h, bool evening);
void paintPortrait(Canvas& canvas, int l, int t, int r, int b, const std::string& who);

}  // namespace databuild
