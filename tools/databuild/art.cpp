// The field's tiles (floors, walls, water and the arena's overlays).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "generators.h"

namespace databuild {

namespace {

struct Rgb {
  int r, g, b;
};

// A repeatable texel hash in 0..1.
double hash01(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFF) / 65535.0;
}

struct Canvas {
  uint32_t w, h;
  std::vector<uint32_t> px;
  Canvas(uint32_t width, uint32_t height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
  void set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) return;
    // Opaque pure green is the colour key; nudge it off.
    const auto cl = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    uint32_t g = cl(c.g);
    if (cl(c.r) == 0 && g == 255 && cl(c.b) == 0) g = 254;
    px[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = argb(cl(c.r), g, cl(c.b));
  }
  void fill(const std::function<Rgb(int, int)>& f) {
    for (int y = 0; y < static_cast<int>(h); ++y)
      for (int x = 0; x < static_cast<int>(w); ++x) set(x, y, f(x, y));
  }
  void rect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
};

Rgb shade(Rgb c, double k) {
  return {static_cast<int>(c.r * k), static_cast<int>(c.g * k), static_cast<int>(c.b * k)};
}
Rgb mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}
// A colour with a little texel noise.
Rgb grain(Rgb c, int x, int y, uint32_t seed, double amount) {
  return shade(c, 1.0 - amount + 2.0 * amount * hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed));
}

// Bricks of bw x bh texels with a mortar line, every other row offset.
Rgb brick(int x, int y, int bw, int bh, Rgb stone, Rgb mortar, uint32_t seed) {
  const int row = y / bh;
  const int xo = x + (row % 2) * (bw / 2);
  if (y % bh == bh - 1 || xo % bw == bw - 1) return mortar;
  const double tone = 0.88 + 0.18 * hash01(static_cast<uint32_t>(xo / bw), static_cast<uint32_t>(row), seed);
  Rgb c = grain(shade(stone, tone), x, y, seed + 1, 0.05);
  if (y % bh == 0 || xo % bw == 0) c = shade(c, 1.12);  // lit upper and left edges
  return c;
}

// Square floor slabs of `size` texels with dark joints.
Rgb slabs(int x, int y, int size, Rgb stone, uint32_t seed) {
  if (x % size == 0 || y % size == 0) return shade(stone, 0.6);
  const double tone = 0.9 + 0.15 * hash01(static_cast<uint32_t>(x / size), static_cast<uint32_t>(y / size), seed);
  return grain(shade(stone, tone), x, y, seed + 3, 0.06);
}

// A filled arrow in a 32 x 32 tile, pointing by (dx, dy).
void arrow(Canvas& c, int dx, int dy, Rgb col) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Coordinates along (a) and across (b) the arrow, centred.
      const double px = x - 15.5, py = y - 15.5;
      const double a = px * dx + py * dy, b = std::fabs(px * dy - py * dx);
      const bool head = a >= 0 && a <= 11 && b <= 11 - a;
      const bool shaft = a >= -11 && a < 0 && b <= 3.5;
      if (head || shaft) c.set(x, y, col);
    }
}

void stairs(Canvas& c, Rgb wood) {
  c.fill([&](int x, int y) {
    const int step = y % 8;
    Rgb k = grain(shade(wood, 1.0 - 0.04 * (y / 8)), x, y, 41, 0.08);
    if (step == 0) return shade(k, 1.25);  // the nosing of each step
    if (step >= 6) return shade(k, 0.6);   // its shadow
    if ((x + 3 * (y / 8)) % 11 == 0) return shade(k, 0.8);  // plank grain
    return k;
  });
}

Canvas makeTileCanvas(int index) {
  const bool wall = index == 5 || index == 6 || index == 14 || index == 15 || index == 16;
  Canvas c(32, wall ? 64 : 32);
  const Rgb grass{72, 150, 60}, soil{128, 92, 58}, stone{150, 148, 140};
  switch (index) {
    case 0:  // black
      c.fill([](int x, int y) { return grain(Rgb{14, 14, 18}, x, y, 1, 0.3); });
      break;
    case 1:  // soil with pebbles
      c.fill([&](int x, int y) {
        const double n = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 2);
        if (n > 0.93) return Rgb{170, 150, 120};
        return grain(soil, x, y, 3, 0.12);
      });
      break;
    case 2:  // grass: blades of lighter and darker green
    case 3:  // grass with flowers
      c.fill([&](int x, int y) {
        const double n = hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y / 2), 4);
        Rgb k = n > 0.8 ? shade(grass, 1.25) : n < 0.2 ? shade(grass, 0.75) : grass;
        if (index == 3 && hash01(static_cast<uint32_t>(x / 3), static_cast<uint32_t>(y / 3), 5) > 0.9 &&
            x % 3 == 1 && y % 3 == 1)
          return Rgb{240, 230, 90};
        return k;
      });
      break;
    case 4:  // mountain top: rock with ridges and a dusting of snow
      c.fill([&](int x, int y) {
        const double ridge = std::sin((x + y * 0.6) * 0.5) + 0.6 * std::sin(x * 0.23 - y * 0.4);
        Rgb k = grain(Rgb{118, 104, 88}, x, y, 6, 0.1);
        if (ridge > 1.1) return Rgb{225, 225, 232};
        return shade(k, 0.85 + 0.15 * ridge);
      });
      break;
    case 5:
    case 14:  // white brick wall
      c.fill([](int x, int y) { return brick(x, y, 16, 8, Rgb{222, 220, 212}, Rgb{150, 146, 140}, 7); });
      break;
    case 6:  // cliff: strata of brown rock
      c.fill([](int x, int y) {
        const double layer = std::sin(y * 0.45 + std::sin(x * 0.3) * 1.5);
        return grain(shade(Rgb{140, 105, 70}, 0.8 + 0.2 * layer), x, y, 8, 0.1);
      });
      break;
    case 7:  // stone floor slabs
      c.fill([&](int x, int y) { return slabs(x, y, 16, stone, 9); });
      break;
    case 8:  // paved floor: a checker of two stones
      c.fill([](int x, int y) {
        const bool dark = ((x / 8) + (y / 8)) % 2 == 1;
        return slabs(x, y, 8, dark ? Rgb{120, 110, 130} : Rgb{190, 180, 160}, 10);
      });
      break;
    case 9:  // blue floor
      c.fill([](int x, int y) { return slabs(x, y, 16, Rgb{80, 110, 200}, 11); });
      break;
    case 10:  // red floor
      c.fill([](int x, int y) { return slabs(x, y, 16, Rgb{200, 80, 70}, 12); });
      break;
    case 11:  // white floor
      c.fill([](int x, int y) { return slabs(x, y, 16, Rgb{230, 230, 225}, 13); });
      break;
    case 12:  // wooden steps (also the boat's deck)
      stairs(c, Rgb{170, 130, 80});
      break;
    case 13:  // sea: deep blue with wave crests
      c.fill([](int x, int y) {
        const double wave = std::sin(x * 0.39 + std::sin(y * 0.4) * 2.0) + std::sin(y * 0.8 + x * 0.1);
        Rgb k = mix(Rgb{30, 70, 160}, Rgb{60, 120, 210}, 0.5 + 0.25 * wave);
        if (wave > 1.6) k = Rgb{200, 225, 250};
        return k;
      });
      break;
    case 15:  // dark brick wall
      c.fill([](int x, int y) { return brick(x, y, 16, 8, Rgb{70, 68, 80}, Rgb{30, 30, 36}, 14); });
      break;
    case 16:  // tower wall: large grey-violet ashlar blocks
      c.fill([](int x, int y) { return brick(x, y, 32, 16, Rgb{150, 140, 170}, Rgb{80, 74, 96}, 15); });
      break;
    case 17:
    case 18:  // stairs with a light arrow up or down
      stairs(c, Rgb{150, 150, 160});
      arrow(c, 0, index == 17 ? -1 : 1, Rgb{250, 240, 150});
      break;
    case 19:  // yellow
      c.fill([](int x, int y) {
        if (x == 0 || y == 0 || x == 31 || y == 31) return Rgb{200, 160, 20};
        return grain(Rgb{240, 215, 50}, x, y, 16, 0.05);
      });
      break;
    case 20:  // shallows: pale water over sand
      c.fill([](int x, int y) {
        const double ripple = std::sin(x * 0.5 + y * 0.25) * std::sin(y * 0.35);
        Rgb k = mix(Rgb{200, 190, 140}, Rgb{90, 170, 200}, 0.65 + 0.2 * ripple);
        return grain(k, x, y, 17, 0.05);
      });
      break;
    default: {  // 21..24: floor with an arrow right, up, left, down
      c.fill([&](int x, int y) { return slabs(x, y, 16, stone, 18); });
      static const int dirs[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
      arrow(c, dirs[index - 21][0], dirs[index - 21][1], Rgb{230, 60, 40});
      break;
    }
  }
  return c;
}

}  // namespace

Bytes makeTile(int index) {
  const Canvas c = makeTileCanvas(index);
  return encodePng(c.w, c.h, c.px);
}

}  // namespace databuild
