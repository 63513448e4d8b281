// Writers of the game's file formats, for the data builder and for tests
// that make their own small data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

using Bytes = std::vector<uint8_t>;

// data.dat: 163 entries, each a u32 byte count and its bytes; missing
// entries are empty.
Bytes writeArchive(const std::vector<Bytes>& entries);

// A PNG of ARGB pixels (rows top to bottom), with its alpha.
Bytes encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The same picture with its compressed data cut into bands of rowsPerBand
// rows that inflate on their own, named by an "nvBD" chunk, so that the
// game can decode them in parallel; any PNG reader reads it as usual.
Bytes encodeBandedPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                      uint32_t rowsPerBand);

// A RIFF WAVE file of 16-bit PCM samples (interleaved when stereo).
Bytes encodeWav(uint32_t sampleRate, uint16_t channels, const std::vector<int16_t>& samples);

// A text .x file of one mesh with a material list.
struct XMaterialDef {
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // face colour r, g, b, a
  float power = 0.0f;
  float specular[3] = {0.0f, 0.0f, 0.0f};
  float emissive[3] = {0.0f, 0.0f, 0.0f};
  std::string textureFile;  // empty: untextured
};
struct XMeshDef {
  std::vector<float> positions;            // x, y, z per vertex
  std::vector<std::vector<uint32_t>> faces;  // polygons of vertex indices
  std::vector<uint32_t> faceMaterial;      // per face
  std::vector<XMaterialDef> materials;
  std::vector<float> texCoords;            // u, v per vertex, or empty
};
std::string writeXText(const XMeshDef& mesh);

// Adds an axis-aligned box (min/max corners) with the given material.
void addBox(XMeshDef& mesh, float x0, float y0, float z0, float x1, float y1, float z1,
            uint32_t material);

// mappack.dat: 23 map records behind a table of offsets counted from byte
// 92. Each record is W, H, encounter kind, encounter interval, then W*H cell
// codes and W*H event numbers.
struct MapDef {
  uint32_t width = 0, height = 0;
  uint32_t encounterKind = 0, encounterInterval = 0;
  Bytes cells, events;  // W*H bytes each, row by row
};
Bytes writeMapPack(const std::vector<MapDef>& maps);

// epack.dat: 23 event texts behind a table of offsets counted from byte 92;
// each is a u32 size and the text's bytes, every byte complemented.
Bytes writeEventPack(const std::vector<std::string>& texts);

}  // namespace databuild
