#include "writers.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace databuild {

namespace {

void putU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

Bytes writeArchive(const std::vector<Bytes>& entries) {
  constexpr uint32_t kCount = 163, kTable = kCount * 4;
  Bytes out(kTable, 0);
  for (uint32_t i = 0; i < kCount; ++i) {
    const Bytes empty;
    const Bytes& e = i < entries.size() ? entries[i] : empty;
    uint32_t offset = static_cast<uint32_t>(out.size() - kTable);
    for (int b = 0; b < 4; ++b) out[4 * i + static_cast<uint32_t>(b)] = static_cast<uint8_t>(offset >> (8 * b));
    putU32(out, static_cast<uint32_t>(e.size()));
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

Bytes encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  Bytes rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    uint32_t p = argb[i];
    rgba[4 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

Bytes encodeWav(uint32_t sampleRate, uint16_t channels, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  Bytes out;
  putTag(out, "RIFF");
  putU32(out, 4 + 8 + 16 + 8 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, channels);
  putU32(out, sampleRate);
  putU32(out, sampleRate * channels * 2);
  putU16(out, static_cast<uint16_t>(channels * 2));
  putU16(out, 16);
  putTag(out, "data");
  putU32(out, dataBytes);
  for (int16_t s : samples) putU16(out, static_cast<uint16_t>(s));
  return out;
}

std::string writeXText(const XMeshDef& m) {
  std::string s = "xof 0303txt 0032\n";
  char buf[256];
  auto num = [&buf](float v) {
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    return std::string(buf);
  };
  for (size_t i = 0; i < m.materials.size(); ++i) {
    const XMaterialDef& mat = m.materials[i];
    s += "Material Mat" + std::to_string(i) + " {\n  " + num(mat.diffuse[0]) + ";" + num(mat.diffuse[1]) +
         ";" + num(mat.diffuse[2]) + ";" + num(mat.diffuse[3]) + ";;\n  " + num(mat.power) + ";\n  " +
         num(mat.specular[0]) + ";" + num(mat.specular[1]) + ";" + num(mat.specular[2]) + ";;\n  " +
         num(mat.emissive[0]) + ";" + num(mat.emissive[1]) + ";" + num(mat.emissive[2]) + ";;\n";
    if (!mat.textureFile.empty()) s += "  TextureFilename { \"" + mat.textureFile + "\"; }\n";
    s += "}\n";
  }
  const size_t vertices = m.positions.size() / 3;
  s += "Mesh {\n  " + std::to_string(vertices) + ";\n";
  for (size_t v = 0; v < vertices; ++v) {
    std::snprintf(buf, sizeof buf, "  %.6f;%.6f;%.6f;%s\n", static_cast<double>(m.positions[3 * v]),
                  static_cast<double>(m.positions[3 * v + 1]), static_cast<double>(m.positions[3 * v + 2]),
                  v + 1 < vertices ? "," : ";");
    s += buf;
  }
  s += "  " + std::to_string(m.faces.size()) + ";\n";
  for (size_t f = 0; f < m.faces.size(); ++f) {
    s += "  " + std::to_string(m.faces[f].size()) + ";";
    for (size_t k = 0; k < m.faces[f].size(); ++k)
      s += std::to_string(m.faces[f][k]) + (k + 1 < m.faces[f].size() ? "," : "");
    s += f + 1 < m.faces.size() ? ";,\n" : ";;\n";
  }
  if (!m.texCoords.empty()) {
    s += "  MeshTextureCoords {\n    " + std::to_string(vertices) + ";\n";
    for (size_t v = 0; v < vertices; ++v) {
      std::snprintf(buf, sizeof buf, "    %.6f;%.6f;%s\n", static_cast<double>(m.texCoords[2 * v]),
                    static_cast<double>(m.texCoords[2 * v + 1]), v + 1 < vertices ? "," : ";");
      s += buf;
    }
    s += "  }\n";
  }
  s += "  MeshMaterialList {\n    " + std::to_string(m.materials.size()) + ";\n    " +
       std::to_string(m.faces.size()) + ";\n";
  for (size_t f = 0; f < m.faces.size(); ++f)
    s += "    " + std::to_string(m.faceMaterial[f]) + (f + 1 < m.faces.size() ? ",\n" : ";\n");
  for (size_t i = 0; i < m.materials.size(); ++i) s += "    { Mat" + std::to_string(i) + " }\n";
  s += "  }\n}\n";
  return s;
}

void addBox(XMeshDef& m, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t material) {
  const uint32_t base = static_cast<uint32_t>(m.positions.size() / 3);
  const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  for (const auto& c : corners) m.positions.insert(m.positions.end(), c, c + 3);
  const uint32_t quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  for (const auto& q : quads) {
    m.faces.push_back({base + q[0], base + q[1], base + q[2], base + q[3]});
    m.faceMaterial.push_back(material);
  }
}

namespace {

// A pack of 23 records behind an offset table; offsets count from byte 92.
Bytes writePack(size_t count, const std::function<void(size_t, Bytes&)>& writeRecord) {
  constexpr size_t kMaps = 23, kTable = kMaps * 4;
  Bytes out(kTable, 0);
  for (size_t m = 0; m < kMaps; ++m) {
    const auto offset = static_cast<uint32_t>(out.size() - kTable);
    for (size_t b = 0; b < 4; ++b) out[4 * m + b] = static_cast<uint8_t>(offset >> (8 * b));
    if (m < count) writeRecord(m, out);
    else putU32(out, 0);  // an empty map or text
  }
  return out;
}

}  // namespace

Bytes writeMapPack(const std::vector<MapDef>& maps) {
  return writePack(maps.size(), [&](size_t m, Bytes& out) {
    const MapDef& d = maps[m];
    putU32(out, d.width);
    putU32(out, d.height);
    putU32(out, d.encounterKind);
    putU32(out, d.encounterInterval);
    for (uint8_t b : d.cells) out.push_back(b);
    for (uint8_t b : d.events) out.push_back(b);
  });
}

Bytes writeEventPack(const std::vector<std::string>& texts) {
  return writePack(texts.size(), [&](size_t m, Bytes& out) {
    putU32(out, static_cast<uint32_t>(texts[m].size()));
    for (char c : texts[m]) out.push_back(static_cast<uint8_t>(255 - static_cast<uint8_t>(c)));
  });
}

}  // namespace databuild
