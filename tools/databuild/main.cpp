// The data builder: writes the game's data set from the sources in data/.
// Usage: databuild <data source directory> <output directory>
//        databuild glyph-source <data source directory> <output directory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "glyph_list.h"
#include "glyph_source.h"
#include "writers.h"

using databuild::Bytes;

namespace {

constexpr int kTileCount = 25;
constexpr int kModelCount = 30;
constexpr int kSoundCount = 29;

uint32_t argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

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

// Floors, walls and water: a base colour with a darker border and a light
// speck pattern, so cells read apart on screen.
Bytes makeTile(int index) {
  struct Tile {
    uint8_t r, g, b;
  };
  static const Tile kTiles[kTileCount] = {
      {0, 0, 0},       {120, 90, 60},  {70, 150, 60},  {60, 130, 70},  {110, 100, 90},
      {220, 220, 215}, {130, 110, 80}, {150, 150, 140}, {140, 140, 150}, {90, 100, 160},
      {160, 80, 70},   {200, 200, 190}, {170, 150, 110}, {40, 90, 170},  {220, 220, 215},
      {40, 40, 50},    {120, 110, 130}, {180, 160, 120}, {160, 140, 100}, {220, 200, 60},
      {60, 120, 160},  {150, 150, 170}, {150, 150, 170}, {150, 150, 170}, {150, 150, 170}};
  const bool wall = index == 5 || index == 6 || index == 14 || index == 15 || index == 16;
  const uint32_t w = 32, h = wall ? 64 : 32;
  const Tile t = kTiles[index];
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      bool speck = ((x * 7 + y * 13) % 23) == 0;
      int k = border ? -30 : speck ? 25 : 0;
      auto c = [k](uint8_t v) { return static_cast<uint32_t>(std::clamp(v + k, 0, 255)); };
      px[y * w + x] = argb(c(t.r), c(t.g), c(t.b));
    }
  return databuild::encodePng(w, h, px);
}

// A material that shows its colour unlit as well as lit (the game draws
// models lit with no lights, so they show their emissive colour).
databuild::XMaterialDef solid(float r, float g, float b) {
  databuild::XMaterialDef m;
  m.diffuse[0] = m.emissive[0] = r;
  m.diffuse[1] = m.emissive[1] = g;
  m.diffuse[2] = m.emissive[2] = b;
  return m;
}

// Simple figures standing on y = 0 and facing -z: a body, a head and a nose
// on the -z side so the facing shows.
Bytes makeModel(int id) {
  databuild::XMeshDef m;
  const float hue = static_cast<float>(id) / kModelCount;
  float r = 0.5f + 0.5f * std::cos(6.2832f * hue);
  float g = 0.5f + 0.5f * std::cos(6.2832f * (hue - 0.333f));
  float b = 0.5f + 0.5f * std::cos(6.2832f * (hue - 0.667f));
  m.materials.push_back(solid(r, g, b));
  m.materials.push_back(solid(0.95f, 0.85f, 0.75f));
  if (id == 28) {  // the treasure chest
    m.materials[0] = solid(0.55f, 0.35f, 0.15f);
    m.materials[1] = solid(0.9f, 0.75f, 0.2f);
    databuild::addBox(m, -0.6f, 0.0f, -0.4f, 0.6f, 0.7f, 0.4f, 0);
    databuild::addBox(m, -0.1f, 0.4f, -0.45f, 0.1f, 0.6f, -0.4f, 1);
  } else if (id < 12) {  // people
    databuild::addBox(m, -0.35f, 0.0f, -0.2f, 0.35f, 1.1f, 0.2f, 0);
    databuild::addBox(m, -0.25f, 1.1f, -0.25f, 0.25f, 1.6f, 0.25f, 1);
    databuild::addBox(m, -0.06f, 1.3f, -0.35f, 0.06f, 1.4f, -0.25f, 1);
  } else {  // creatures: low and wide
    databuild::addBox(m, -0.5f, 0.0f, -0.6f, 0.5f, 0.7f, 0.6f, 0);
    databuild::addBox(m, -0.3f, 0.4f, -0.9f, 0.3f, 0.9f, -0.5f, 1);
  }
  std::string text = databuild::writeXText(m);
  return Bytes(text.begin(), text.end());
}

// Effects are short tones of their own pitch and length; the three music
// pieces are looping arpeggios.
Bytes makeSound(int id) {
  const uint32_t rate = 22050;
  std::vector<int16_t> samples;
  if (id < 26) {
    const double freq = 220.0 * std::pow(2.0, (id % 13) / 6.0);
    const double seconds = 0.08 + 0.02 * (id % 7);
    const size_t n = static_cast<size_t>(seconds * rate);
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / rate;
      double env = 1.0 - static_cast<double>(i) / static_cast<double>(n);
      samples.push_back(static_cast<int16_t>(8000.0 * env * std::sin(6.283185 * freq * t)));
    }
  } else {
    static const double kRoots[3] = {220.0, 261.63, 196.0};
    const double root = kRoots[id - 26];
    const double steps[8] = {1.0, 1.25, 1.5, 2.0, 1.5, 1.25, 1.0, 0.75};
    const size_t note = rate / 4;
    for (int k = 0; k < 16; ++k) {
      double freq = root * steps[k % 8];
      for (size_t i = 0; i < note; ++i) {
        double t = static_cast<double>(i) / rate;
        double env = std::min(1.0, 8.0 * (1.0 - static_cast<double>(i) / note));
        samples.push_back(static_cast<int16_t>(5000.0 * env * std::sin(6.283185 * freq * t)));
      }
    }
  }
  return databuild::encodeWav(rate, 1, samples);
}

bool readFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool loadGlyphList(const std::string& sourceDir, databuild::GlyphList& list) {
  std::string text, error;
  const std::string path = sourceDir + "/font/glyphs.txt";
  if (!readFile(path, text)) {
    std::fprintf(stderr, "databuild: cannot read %s\n", path.c_str());
    return false;
  }
  if (!databuild::parseGlyphList(text, list, error)) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "glyph-source") {
    databuild::GlyphList list;
    if (!loadGlyphList(args[1], list)) return 1;
    std::string error;
    if (!databuild::writeGlyphSources(list, databuild::layoutGlyphs(list), args[2], error)) {
      std::fprintf(stderr, "databuild: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: databuild <data source directory> <output directory>\n"
                 "       databuild glyph-source <data source directory> <output directory>\n");
    return 2;
  }
  const std::string dir = args[1];
  std::vector<Bytes> entries(163);
  entries[0] = makeInterfaceSheet();
  entries[1] = makeFontSheet();
  for (int i = 0; i < kTileCount; ++i) entries[static_cast<size_t>(2 + i)] = makeTile(i);
  for (int i = 0; i < kModelCount; ++i) entries[static_cast<size_t>(104 + i)] = makeModel(i);
  for (int i = 0; i < kSoundCount; ++i) entries[static_cast<size_t>(134 + i)] = makeSound(i);
  if (!writeFile(dir + "/data.dat", databuild::writeArchive(entries))) {
    std::fprintf(stderr, "databuild: cannot write %s/data.dat\n", dir.c_str());
    return 1;
  }
  return 0;
}
