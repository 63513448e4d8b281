/*
 * Builds game resources in memory as byte vectors: BMP images are written field by field in
 * little-endian order, models and the archive go through the databuild writers. minimalGameEntries
 * lays images, models and sounds out in a fixed order, and buildMinimalGameArchive packs them.
 */
#include "harness/test_data.h"

#include <cstdio>

#include "harness/harness.h"
#include "harness/test_sounds.h"

namespace harness {

std::vector<uint8_t> buildArchive(const std::vector<std::vector<uint8_t>>& entries) {
  return databuild::writeArchive(entries);
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putText(std::vector<uint8_t>& out, const char* s) {
  while (*s) out.push_back(static_cast<uint8_t>(*s++));
}

}  // namespace

std::vector<uint8_t> makeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  // Each row is padded to a multiple of 4 bytes: 3 texels need 9 bytes and take 12, 2 texels need
  // 6 and take 8.
  uint32_t rowBytes = (width * 3 + 3) & ~3u;
  uint32_t imageBytes = rowBytes * height;
  std::vector<uint8_t> out;
  putText(out, "BM");
  // The pixels start after 54 bytes of headers, 14 for the file and 40 for the image, so a 3 x 2
  // image gives 54 + 24 = 78.
  put32(out, 54 + imageBytes);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, width);
  put32(out, height);
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, imageBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // The bottom row goes first. Testing before the decrement keeps the unsigned row from wrapping,
  // and a height of 0 writes no rows.
  for (uint32_t row = height; row-- > 0;) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t c = argb[row * width + x];
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (uint32_t pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> makeTextModel(const TestModel& m) {
  databuild::XMeshDef x;
  x.positions = m.positions;
  // Written as f + 2 because size() - 2 would wrap on an empty list; an incomplete last triple is
  // dropped.
  for (size_t f = 0; f + 2 < m.indices.size(); f += 3)
    x.faces.push_back({m.indices[f], m.indices[f + 1], m.indices[f + 2]});
  x.faceMaterial = m.faceMaterial;
  x.materials = m.materials;
  std::string s = databuild::writeXText(x);
  return std::vector<uint8_t>(s.begin(), s.end());
}

TestModel modelWithMaterials(const std::vector<TestMaterial>& materials) {
  TestModel m;
  m.materials = materials;
  for (size_t k = 0; k < materials.size(); ++k) {
    float y = static_cast<float>(k);
    // Triangles share no vertices: material 2 gets indices 6, 7 and 8, with its first vertex at y
    // = 2.
    uint32_t base = static_cast<uint32_t>(3 * k);
    m.positions.insert(m.positions.end(), {0.0f, y, 0.0f, 1.0f, y, 0.0f, 0.0f, y + 1.0f, 1.0f});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    m.faceMaterial.push_back(static_cast<uint32_t>(k));
  }
  return m;
}

TestMaterial materialNamed(const std::string& textureFile) {
  TestMaterial t;
  t.textureFile = textureFile;
  return t;
}

uint32_t testImageColor(int entry) {
  // The entry number becomes the green byte, so entry 5 gives 0xFF100520. Entries 256 apart would
  // share a colour.
  return 0xFF100020u | (static_cast<uint32_t>(entry & 0xFF) << 8);
}

std::vector<std::vector<uint8_t>> minimalGameEntries() {
  std::vector<std::vector<uint8_t>> entries(163);
  uint32_t c0 = testImageColor(0);
  entries[0] = makeBmp(3, 2, {c0, 0xFF00FF00, c0, c0, c0, c0});
  for (int e = 1; e <= 103; ++e) {
    uint32_t c = testImageColor(e);
    entries[static_cast<size_t>(e)] = makeBmp(2, 2, {c, c, c, c});
  }
  for (int id = 0; id < 30; ++id)
    entries[static_cast<size_t>(104 + id)] = makeTextModel(modelWithMaterials(
        {materialNamed("model_" + std::to_string(id) + ".bmp"), TestMaterial{}}));
  addTestSounds(entries);
  return entries;
}

std::vector<uint8_t> buildMinimalGameArchive() { return buildArchive(minimalGameEntries()); }

}  // namespace harness
