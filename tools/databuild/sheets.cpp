#include "generators.h"

#include <vector>

namespace databuild {

// The interface sheet: a muted panel colour with a faint 32-texel grid, until
// the artwork of the screens is drawn into it.
Bytes makeInterfaceSheet() {
  const uint32_t n = 2048;
  std::vector<uint32_t> px(static_cast<size_t>(n) * n);
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x)
      px[y * n + x] = (x % 32 == 0 || y % 32 == 0) ? argb(70, 80, 120) : argb(30, 36, 64);
  return databuild::encodePng(n, n, px);
}

// The font sheet: transparent glyph area above a 640 x 480 picture at
// (0, 543).
Bytes makeFontSheet() {
  const uint32_t n = 1024;
  std::vector<uint32_t> px(static_cast<size_t>(n) * n, 0);
  for (uint32_t y = 543; y < 1023; ++y)
    for (uint32_t x = 0; x < 640; ++x)
      px[y * n + x] = argb(40 + x * 150 / 640, 40 + (y - 543) * 120 / 480, 140);
  return databuild::encodePng(n, n, px);
}

}  // namespace databuild
