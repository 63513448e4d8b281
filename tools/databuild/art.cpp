#include "generators.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace databuild {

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
static XMaterialDef solid(float r, float g, float b) {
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

}  // namespace databuild
