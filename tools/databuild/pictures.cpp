// Text placement and the painted pictures of the sheets: landscapes and
// faces, all made from simple shapes so the data set needs no artwork files.
#include <cmath>
#include <cstdint>

#include "canvas.h"

namespace databuild {

// Turns text into alpha masks that are trimmed, stacked, shrunk to fit a box and blended onto a
// canvas, and computes two pictures, a landscape and a face, from formulas. Text goes through
// fitText, which renders and trims lines at falling sizes; its result is what drawCoverage takes.
// Both painters work back to front, so a later shape covers an earlier one and the order of steps
// decides the picture. Nothing is kept between calls: variety comes from hashing positions,
// indices or a name, so equal arguments give equal pictures.
Coverage trimCoverage(const Coverage& c) {
  // The box starts inside out, so the first inked pixel sets all four sides; x1 still at -1
  // afterwards means no ink, and the result stays default-constructed.
  int x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  Coverage out;
  if (x1 < 0) return out;
  out.width = x1 - x0 + 1;
  out.height = y1 - y0 + 1;
  out.alpha.resize(static_cast<size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.alpha[static_cast<size_t>(y * out.width + x)] = c.at(x0 + x, y0 + y);
  return out;
}

namespace {

// Lines split at '|', each trimmed, stacked with a gap of a quarter size
// and centred on each other.
Coverage renderLines(Font& font, const std::u32string& text, int size) {
  std::vector<Coverage> lines;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find(U'|', start);
    // On the last piece bar is npos, so the count is huge and substr cuts it at the end of the
    // text.
    lines.push_back(trimCoverage(font.renderLine(text.substr(start, bar - start), size)));
    if (bar == std::u32string::npos) break;
    start = bar + 1;
  }
  const int gap = std::max(1, size / 4);
  Coverage out;
  for (const Coverage& l : lines) {
    out.width = std::max(out.width, l.width);
    out.height += l.height;
  }
  // The loop above pushes at least one line, even for empty text, so size() - 1 cannot wrap round.
  out.height += gap * static_cast<int>(lines.size() - 1);
  out.alpha.assign(static_cast<size_t>(out.width * out.height), 0);
  int y = 0;
  for (const Coverage& l : lines) {
    const int x = (out.width - l.width) / 2;
    for (int iy = 0; iy < l.height; ++iy)
      for (int ix = 0; ix < l.width; ++ix) out.alpha[static_cast<size_t>((y + iy) * out.width + x + ix)] = l.at(ix, iy);
    y += l.height + gap;
  }
  return out;
}

}  // namespace

// Tries each size from maxSize down to 6 and returns the first whose whole block fits. Size 6 is
// the floor: that block is returned even when it is larger than w by h, or when maxSize is below
// 6.
Coverage fitText(Font& font, const std::u32string& text, int w, int h, int maxSize) {
  for (int size = maxSize; size > 5; --size) {
    Coverage c = renderLines(font, text, size);
    if (c.width <= w && c.height <= h) return c;
  }
  return renderLines(font, text, 6);
}

void drawCoverage(Canvas& canvas, const Coverage& c, int x, int y, uint32_t colour, int outline,
                  uint32_t outlineColour) {
  if (outline > 0) {
    // The outline is painted first, also beneath the glyphs, so the text must follow it. Each
    // pixel takes the strongest coverage in the square of side 2 * outline + 1 around it, which
    // thickens the shape while keeping its soft edge. The lookups reach up to 2 * outline outside
    // the mask.
    for (int iy = -outline; iy < c.height + outline; ++iy)
      for (int ix = -outline; ix < c.width + outline; ++ix) {
        int a = 0;
        for (int dy = -outline; dy <= outline; ++dy)
          for (int dx = -outline; dx <= outline; ++dx) a = std::max(a, static_cast<int>(c.at(ix + dx, iy + dy)));
        if (a) canvas.blend(x + ix, y + iy, withAlpha(outlineColour, a * static_cast<int>(outlineColour >> 24) / 255));
      }
  }
  for (int iy = 0; iy < c.height; ++iy)
    for (int ix = 0; ix < c.width; ++ix) {
      const int a = c.at(ix, iy);
      // Coverage scales the colour's own alpha, held in the top byte: 128 * 128 / 255 gives 64.
      if (a) canvas.blend(x + ix, y + iy, withAlpha(colour, a * static_cast<int>(colour >> 24) / 255));
    }
}

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The edges may be given in falling order, which turns the ramp round: smooth(0.062, 0.055, d) is
// 1 up to 0.055 and 0 from 0.062. Equal edges would divide by zero.
float smooth(float edge0, float edge1, float x) {
  const float t = clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}
// Coverage of an ellipse with a one-pixel soft edge.
float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  const float d = std::sqrt(dx * dx + dy * dy);
  // d is 1 on the rim, where coverage is one half. With both radii 10, a distance of 9.5 gives 1
  // and 10.5 gives 0. The shorter radius sets the scale, so the ramp is wider along the longer
  // axis.
  return clamp01((1.0f - d) * std::min(rx, ry) + 0.5f);
}
// Rounds to nearest without clamping, so callers keep the channels within 0 to 1.
uint32_t rgbf(float r, float g, float b) {
  return rgba(static_cast<int>(r * 255 + 0.5f), static_cast<int>(g * 255 + 0.5f), static_cast<int>(b * 255 + 0.5f));
}
// A small deterministic hash for scattering details.
uint32_t hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

}  // namespace

void paintLandscape(Canvas& canvas, int x0, int y0, int w, int h, bool evening) {
  const uint32_t skyTop = evening ? rgba(40, 36, 100) : rgba(52, 104, 196);
  const uint32_t skyLow = evening ? rgba(244, 164, 96) : rgba(196, 226, 246);
  const float sunX = evening ? 0.5f : 0.78f, sunY = evening ? 0.50f : 0.16f;
  const uint32_t sunColour = evening ? rgba(255, 200, 110) : rgba(255, 250, 220);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Kept as a function of position because the lake calls it again for its reflection.
  auto sky = [&](float u, float v) {
    uint32_t c = mix(skyTop, skyLow, clamp01(v / 0.56f));
    // Horizontal distance is rescaled to units of the height, so the sun stays round in a picture
    // of any proportions.
    const float du = (u - sunX) * fw / fh, dv = v - sunY;
    const float d = std::sqrt(du * du + dv * dv);
    c = mix(c, sunColour, clamp01(0.35f * std::exp(-d * 9.0f)));
    c = mix(c, sunColour, smooth(0.062f, 0.055f, d));
    // Soft bands of cloud.
    const float cloud = std::sin(u * 9.0f + 1.3f) * 0.5f + std::sin(u * 23.0f + v * 40.0f) * 0.25f;
    const float band = std::exp(-std::pow((v - 0.22f - 0.03f * std::sin(u * 5.0f)) / 0.035f, 2.0f));
    c = mix(c, evening ? rgba(250, 190, 170) : rgba(255, 255, 255), clamp01(band * (cloud + 0.2f)) * 0.8f);
    return c;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / fw, v = static_cast<float>(y) / fh;
      uint32_t c = sky(u, v);
      // Far mountains with snow on the peaks, hazy toward the horizon.
      const float ridge = 0.40f + 0.07f * std::sin(u * 7.0f + 1.0f) + 0.03f * std::sin(u * 17.0f + 2.0f) +
                          0.012f * std::sin(u * 43.0f);
      if (v > ridge) {
        uint32_t m = evening ? rgba(96, 78, 120) : rgba(98, 122, 168);
        // Only ridges rising above 0.37 carry snow, over 70% of the way down to that level: a peak
        // at 0.30 is white to 0.349.
        if (ridge < 0.37f && v < ridge + (0.37f - ridge) * 0.7f) m = evening ? rgba(250, 210, 200) : rgba(240, 244, 250);
        c = mix(m, skyLow, clamp01((v - ridge) * 2.5f) * 0.6f);
      }
      // Green hills.
      const float hill = 0.55f + 0.035f * std::sin(u * 5.0f + 3.0f) + 0.015f * std::sin(u * 13.0f + 0.5f);
      if (v > hill) {
        const float shade = 0.85f + 0.15f * std::sin(u * 31.0f + v * 12.0f);
        c = evening ? rgbf(0.30f * shade, 0.36f * shade, 0.20f * shade) : rgbf(0.30f * shade, 0.56f * shade, 0.24f * shade);
      }
      // The lake, mirroring the sky with ripples.
      const float shore = 0.68f + 0.02f * std::sin(u * 11.0f);
      const bool lakeEdge = std::abs(u - 0.55f) < 0.33f + 0.03f * std::sin(v * 30.0f);
      if (v > shore && v < 0.9f && lakeEdge) {
        // Reflects v about the shore, then looks 0.18 higher, above the horizon glow. With the
        // shore at 0.68, v = 0.70 shows the sky at 0.48 and v = 0.80 shows it at 0.38.
        const float mirrored = std::max(0.0f, 2.0f * shore - v - 0.18f);
        c = mix(sky(u, mirrored), evening ? rgba(60, 40, 90) : rgba(30, 70, 140), 0.35f);
        // One row in six is lightened, and the sine shifts it by at most two rows so the ripples
        // break up.
        if (((static_cast<int>(v * fh) + static_cast<int>(std::sin(u * 60.0f) * 2.0f)) % 6) == 0)
          c = mix(c, rgba(255, 255, 255), 0.25f);
      }
      // Meadow in front with flowers.
      const float meadow = 0.88f + 0.02f * std::sin(u * 17.0f);
      if (v > meadow) {
        c = evening ? rgba(60, 70, 36) : rgba(70, 120, 48);
        // The hash takes positions within the picture, so the flowers keep their pattern wherever
        // it is placed. About one pixel in 53 becomes a flower, and higher bits choose its colour.
        const uint32_t r = hash(static_cast<uint32_t>(x * 7919 + y * 104729));
        if (r % 53 == 0) c = (r >> 8) % 2 ? rgba(250, 240, 120) : rgba(240, 150, 190);
      }
      canvas.set(x0 + x, y0 + y, c);
    }
  // A castle on the hill: a keep and two towers with pointed roofs.
  const int cx = x0 + w * 24 / 100, base = y0 + h * 57 / 100;
  const uint32_t stone = evening ? rgba(120, 100, 120) : rgba(214, 208, 196);
  const uint32_t roof = evening ? rgba(120, 40, 60) : rgba(176, 52, 48);
  // The castle's unit of length: 3 pixels for a width of 900, and at least 1 in small pictures.
  const int s = std::max(1, w / 300);
  auto tower = [&](int left, int width, int height) {
    canvas.fill(left, base - height, left + width, base, stone);
    const int rows = width + 2 * s, top = base - height - rows;
    for (int k = 0; k < rows; ++k) {  // the pointed roof, widening downward
      // Half the row's width, growing to width / 2 + s so the eaves overhang the wall by s on each
      // side. With s = 1 and width 8 it climbs from 0 to 5 over 10 rows.
      const int half = (k + 1) * (width / 2 + s) / rows;
      canvas.fill(left + width / 2 - half, top + k, left + width / 2 + half, top + k + 1, roof);
    }
    canvas.fill(left + width / 2 - s, base - height + 4 * s, left + width / 2 + s, base - height + 8 * s, rgba(40, 40, 60));
  };
  tower(cx - 22 * s, 8 * s, 24 * s);
  tower(cx + 14 * s, 8 * s, 24 * s);
  tower(cx - 4 * s, 8 * s, 34 * s);
  // Fir trees along the hills.
  for (int i = 0; i < 26; ++i) {
    // Index 0 hashes to 0, so the first tree stands at the left edge with the least height.
    const uint32_t r = hash(static_cast<uint32_t>(i) * 2654435761U);
    const float u = static_cast<float>(r % 1000) / 1000.0f;
    // A tree falling here is dropped, not moved, so fewer than 26 may appear.
    if (std::abs(u - 0.24f) < 0.06f) continue;  // keep the castle clear
    const int tx = x0 + static_cast<int>(u * fw);
    // Repeats the hill formula of the pixel loop; the two must change together or the trees leave
    // the slope.
    const float hill = 0.55f + 0.035f * std::sin(u * 5.0f + 3.0f) + 0.015f * std::sin(u * 13.0f + 0.5f);
    const int ty = y0 + static_cast<int>((hill + 0.02f + static_cast<float>((r >> 10) % 60) / 1000.0f) * fh);
    const int th = h / 16 + static_cast<int>((r >> 16) % 12);
    const uint32_t leaf = evening ? rgba(30, 50, 36) : rgba(34, 84, 46);
    for (int k = 0; k < th; ++k) {
      // Comes to about k / 3 + 1: a tree of 12 rows is 3 pixels wide at the top and 9 at the
      // bottom.
      const int half = (k * th / 3) / th + 1;
      canvas.fill(tx - half, ty - th + k, tx + half + 1, ty - th + k + 1, leaf);
    }
    canvas.fill(tx, ty, tx + 2, ty + th / 6 + 1, rgba(80, 56, 40));
  }
}

void paintPortrait(Canvas& canvas, int l, int t, int r, int b, const std::string& who) {
  uint32_t seed = 2166136261U;
  // The cast to an unsigned byte gives non-ASCII names the same face whether char is signed or
  // not. An empty name yields one fixed face.
  for (char c : who) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619U;
  seed = hash(seed);
  const float w = static_cast<float>(r - l), h = static_cast<float>(b - t);
  // Also turns away inverted rectangles, whose width or height is negative.
  if (w < 4 || h < 4) return;
  const float hue = static_cast<float>(seed % 360) / 360.0f;
  auto hsv = [](float hh, float s, float v) {
    const float k[3] = {5.0f, 3.0f, 1.0f};
    float out[3];
    for (int i = 0; i < 3; ++i) {
      const float kk = std::fmod(k[i] + hh * 6.0f, 6.0f);
      // Standard HSV conversion, one channel per turn: hue 0 with s and v at 1 gives 1, 0, 0,
      // which is red.
      out[i] = v - v * s * std::max(0.0f, std::min({kk, 4.0f - kk, 1.0f}));
    }
    return rgbf(out[0], out[1], out[2]);
  };
  const uint32_t hair = hsv(hue, 0.55f, 0.30f + static_cast<float>((seed >> 9) % 50) / 100.0f);
  const uint32_t cloth = hsv(std::fmod(hue + 0.45f, 1.0f), 0.55f, 0.65f);
  const uint32_t skin = (seed >> 12) % 4 == 0 ? rgba(236, 200, 176) : rgba(250, 222, 198);
  const uint32_t eyes = hsv(std::fmod(hue + 0.6f, 1.0f), 0.7f, 0.45f);
  const bool beast = (seed >> 14) % 3 == 0;
  // The smaller side sets the head's radius, and the facial features scale with it: 100 by 200
  // gives 26.
  const float cx = w / 2, headY = h * 0.42f, headR = std::min(w, h) * 0.26f;
  for (int y = 0; y < b - t; ++y)
    for (int x = 0; x < r - l; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      Canvas& c = canvas;
      const int px = l + x, py = t + y;
      // Blends one shape into the current pixel by its coverage, so the order of the put calls is
      // the painting order.
      auto put = [&](uint32_t colour, float cov) {
        if (cov > 0) c.blend(px, py, withAlpha(colour, static_cast<int>(cov * 255.0f + 0.5f)));
      };
      put(hair, ellipse(fx, fy, cx, headY + headR * 0.2f, headR * 1.25f, headR * 1.35f));  // hair behind
      put(cloth, ellipse(fx, fy, cx, h * 1.02f, w * 0.46f, h * 0.30f));                    // shoulders
      put(mix(cloth, rgba(255, 255, 255), 0.4f), ellipse(fx, fy, cx, h * 0.80f, w * 0.08f, h * 0.07f));
      put(skin, ellipse(fx, fy, cx, h * 0.70f, headR * 0.35f, h * 0.10f));                 // neck
      if (beast) {  // pointed ears
        for (int side = -1; side <= 1; side += 2) {
          const float ex = cx + static_cast<float>(side) * headR * 0.75f, ey = headY - headR * 0.95f;
          const float dx = std::abs(fx - ex), dy = fy - ey;
          // A hard-edged triangle, its half width growing from 0 at the tip to about 0.38 headR at
          // the base. The face, painted later, covers the part that overlaps it.
          if (dy > -headR * 0.55f && dy < headR * 0.3f && dx < (dy + headR * 0.55f) * 0.45f) put(hair, 1.0f);
        }
      }
      put(skin, ellipse(fx, fy, cx, headY, headR * 0.86f, headR));                          // face
      put(hair, ellipse(fx, fy, cx, headY - headR * 0.72f, headR * 0.95f, headR * 0.45f));  // fringe
      for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + static_cast<float>(side) * headR * 0.36f, ey = headY + headR * 0.08f;
        put(rgba(255, 255, 255), ellipse(fx, fy, ex, ey, headR * 0.17f, headR * 0.21f));
        put(eyes, ellipse(fx, fy, ex, ey + headR * 0.03f, headR * 0.12f, headR * 0.17f));
        put(rgba(20, 20, 30), ellipse(fx, fy, ex, ey + headR * 0.04f, headR * 0.06f, headR * 0.09f));
        // The highlight is offset to the left in both eyes, not mirrored by side, so the light
        // seems to come from one direction.
        put(rgba(255, 255, 255), ellipse(fx, fy, ex - headR * 0.04f, ey - headR * 0.05f, headR * 0.035f, headR * 0.035f));
        put(rgba(240, 150, 150), 0.5f * ellipse(fx, fy, ex + static_cast<float>(side) * headR * 0.12f, ey + headR * 0.32f,
                                                 headR * 0.12f, headR * 0.06f));
      }
      // Mouth: a small smile.
      const float mx = fx - cx, my = fy - (headY + headR * 0.48f);
      // Distance to a circle of radius 0.2 headR whose lowest point is the middle of the mouth.
      // The test below keeps just the bottom of that circle, and the line fades out 1.2 pixels
      // from it.
      const float arc = std::abs(std::sqrt(mx * mx + (my + headR * 0.2f) * (my + headR * 0.2f)) - headR * 0.2f);
      if (my > -headR * 0.05f && std::abs(mx) < headR * 0.16f) put(rgba(150, 60, 60), clamp01(1.2f - arc));
    }
}

}  // namespace databuild
