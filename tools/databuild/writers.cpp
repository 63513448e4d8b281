/*
 * Turns in-memory sprites, sounds, meshes and maps into the bytes of the files that hold them. The
 * builders share no state beyond their arguments: each assembles a fresh buffer from small append
 * helpers, little-endian for archives, packs and WAV, big-endian for PNG chunks. The banded PNG
 * path runs longest: pixels become RGBA bytes, rows are filtered, bands are deflated into one
 * stream, and the stream is cut into chunks. Archives and packs reserve their offset table first
 * and fill it in as records are appended. Both PNG encoders report failure by returning an empty
 * buffer.
 */
#include "writers.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
// Copies exactly four characters and no terminator, so a shorter name needs its padding, as in
// "fmt ".
void putTag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// The table has 163 slots whatever the number of entries; a slot without an entry still gets a
// record, with size 0 and no data.
Bytes writeArchive(const std::vector<Bytes>& entries) {
  constexpr uint32_t kCount = 163, kTable = kCount * 4;
  Bytes out(kTable, 0);
  for (uint32_t i = 0; i < kCount; ++i) {
    const Bytes empty;
    const Bytes& e = i < entries.size() ? entries[i] : empty;
    // Taken before the size word is appended, so it points at that word and counts from the end of
    // the table. If the first entry has 10 bytes, the offsets begin 0, 14.
    uint32_t offset = static_cast<uint32_t>(out.size() - kTable);
    for (int b = 0; b < 4; ++b) out[4 * i + static_cast<uint32_t>(b)] = static_cast<uint8_t>(offset >> (8 * b));
    putU32(out, static_cast<uint32_t>(e.size()));
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

// The caller must supply at least width * height pixels, since the count is not compared with the
// vector's size here.
Bytes encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  Bytes rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    uint32_t p = argb[i];
    // A packed 0xAARRGGBB word becomes R, G, B, A in memory whatever the host's byte order:
    // 0xFF102030 gives 10 20 30 FF.
    rgba[4 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
  png_image image;
  // libpng requires the opaque pointer to be null and the version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no output buffer libpng only works out the size needed; the second call does the writing
  // and sets size to the bytes really used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

namespace {

void putBe32(Bytes& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The length field counts the body alone, while the CRC covers type and body. That is why start is
// taken after the length and the CRC runs over length + 4 bytes. An empty body gives a 12-byte
// chunk.
void putChunk(Bytes& out, const char* type, const uint8_t* body, size_t length) {
  putBe32(out, static_cast<uint32_t>(length));
  const size_t start = out.size();
  putTag(out, type);
  out.insert(out.end(), body, body + length);
  putBe32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(length + 4))));
}

// Works in int because a + b - c can leave 0..255. Ties must go to a, then b, then c, as decoders
// repeat the same choice. For a=10, b=20, c=12, p is 18 and the distances are 8, 2 and 6, so b is
// chosen.
uint8_t paethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int{a} + int{b} - int{c};
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One row filtered the way libpng picks by default: of the filters allowed,
// the one whose bytes, taken as signed, have the least sum of magnitudes.
// A band's first row may not look at the row above.
void filterRow(const uint8_t* row, const uint8_t* prior, size_t n, bool firstOfBand, Bytes& out) {
  // Bytes per RGBA pixel: the left neighbour of a byte is the same channel of the previous pixel,
  // not the previous byte.
  constexpr size_t B = 4;
  Bytes best, trial(n + 1);
  uint64_t bestCost = UINT64_MAX;
  // Filters 0 and 1 use the current row only; 2 to 4 also use the row above, which would tie a
  // band to the one before it.
  const int filters = firstOfBand ? 2 : 5;
  for (int f = 0; f < filters; ++f) {
    trial[0] = static_cast<uint8_t>(f);
    uint64_t cost = 0;
    for (size_t i = 0; i < n; ++i) {
      // Neighbours outside the row or band count as zero, as the PNG filters define them.
      const uint8_t a = i >= B ? row[i - B] : 0, b = prior ? prior[i] : 0,
                    c = prior && i >= B ? prior[i - B] : 0;
      uint8_t predicted = 0;
      switch (f) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = static_cast<uint8_t>((unsigned{a} + b) / 2); break;
        case 4: predicted = paethPredictor(a, b, c); break;
        default: break;
      }
      // The difference wraps modulo 256, and a decoder's addition wraps back to the same byte.
      const auto v = static_cast<uint8_t>(row[i] - predicted);
      trial[i + 1] = v;
      // Read as signed, 255 costs 1 and 128 costs 128, so small steps down are as cheap as small
      // steps up.
      cost += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(v))));
    }
    // The strict comparison keeps the lowest filter number on a tie; an all-zero row stays with
    // filter 0.
    if (cost < bestCost) {
      bestCost = cost;
      best = trial;
    }
  }
  out.insert(out.end(), best.begin(), best.end());
}

}  // namespace

// Produces an ordinary PNG whose bands can also be inflated separately. Two things make that work
// together: the first row of a band is filtered without the row above, and a full flush before
// each later band clears the compressor's history. Zero sizes or a pixel count other than width *
// height give an empty result.
Bytes encodeBandedPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                      uint32_t rowsPerBand) {
  if (width == 0 || height == 0 || rowsPerBand == 0 || argb.size() != size_t{width} * height)
    return {};
  const size_t rowBytes = size_t{width} * 4;
  Bytes rgba(rowBytes * height);
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    const uint32_t p = argb[i];
    rgba[4 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_FILTERED) != Z_OK)
    return {};
  // deflateBound allows for a single finishing pass; the flushes between bands add bytes of their
  // own, hence the extra 1024. The output pointer is set once and zlib advances it from band to
  // band.
  Bytes stream(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * height)) + 64 * 16);
  z.next_out = stream.data();
  z.avail_out = static_cast<uInt>(stream.size());
  std::vector<uint32_t> bandRows, bandOffsets;
  Bytes filtered;
  bool ok = true;
  // With 300 rows and 128 per band, the bands start at rows 0, 128 and 256, and the last holds 44
  // rows.
  for (uint32_t first = 0; first < height && ok; first += rowsPerBand) {
    const uint32_t end = std::min(height, first + rowsPerBand);
    bandRows.push_back(first);
    // The preceding full flush has pushed out all pending output up to a byte boundary, so
    // total_out is exactly where this band's data will start.
    bandOffsets.push_back(static_cast<uint32_t>(z.total_out));
    filtered.clear();
    for (uint32_t r = first; r < end; ++r)
      filterRow(&rgba[rowBytes * r], r == first ? nullptr : &rgba[rowBytes * (r - 1)], rowBytes,
                r == first, filtered);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    // A full flush byte-aligns the output and forbids references to earlier data; only the last
    // band may finish the stream, which also writes its checksum.
    const int flush = end == height ? Z_FINISH : Z_FULL_FLUSH;
    const int rc = deflate(&z, flush);
    ok = z.avail_in == 0 && (flush == Z_FINISH ? rc == Z_STREAM_END : rc == Z_OK);
  }
  stream.resize(z.total_out);
  // Runs before the failure return so that zlib's state is freed either way.
  deflateEnd(&z);
  if (!ok) return {};
  // The first band starts after the stream's two header bytes.
  bandOffsets[0] = 2;

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBe32(header, width);
  putBe32(header, height);
  // Bit depth 8, colour type 6 (RGBA), the standard compression and filter methods, no
  // interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(out, "IHDR", header.data(), header.size());
  const uint8_t perceptual = 0;
  putChunk(out, "sRGB", &perceptual, 1);
  // The band index: a count, then a first row and stream offset for each band, so three bands take
  // 28 bytes. The lower-case first letter of the chunk type marks it as ancillary, which lets
  // decoders that don't know it skip it. The offsets count through the joined IDAT bodies, not
  // from the start of the file.
  Bytes bands;
  putBe32(bands, static_cast<uint32_t>(bandRows.size()));
  for (size_t i = 0; i < bandRows.size(); ++i) {
    putBe32(bands, bandRows[i]);
    putBe32(bands, bandOffsets[i]);
  }
  putChunk(out, "nvBD", bands.data(), bands.size());
  // These cuts ignore band boundaries: a stream of 20000 bytes becomes chunks of 8192, 8192 and
  // 3616.
  constexpr size_t IDAT_MAX = 8192;
  for (size_t at = 0; at < stream.size(); at += IDAT_MAX)
    putChunk(out, "IDAT", stream.data() + at, std::min(IDAT_MAX, stream.size() - at));
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

// Samples for several channels must already be interleaved. Sixteen-bit samples keep the data
// length even, so no RIFF padding byte is needed.
Bytes encodeWav(uint32_t sampleRate, uint16_t channels, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  Bytes out;
  putTag(out, "RIFF");
  // Everything after this field: the WAVE tag, the fmt header and body, the data header and the
  // samples. 100 samples give 236, in a file of 244 bytes.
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

// Expects three positions per vertex, one faceMaterial per face and, if texCoords is not empty,
// two of them per vertex. The separators carry the structure: a comma stands between array items,
// and the last item closes with a second semicolon instead.
std::string writeXText(const XMeshDef& m) {
  std::string s = "xof 0303txt 0032\n";
  char buf[256];
  auto num = [&buf](float v) {
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    return std::string(buf);
  };
  for (size_t i = 0; i < m.materials.size(); ++i) {
    const XMaterialDef& mat = m.materials[i];
    // The material list at the end refers to these names, so both places must number them alike.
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
    // A triangle is written as "3;0,1,2;," or, when it is the last face, "3;0,1,2;;".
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
  // The order of these references gives the face indices above their meaning: index 0 is the first
  // name listed.
  for (size_t i = 0; i < m.materials.size(); ++i) s += "    { Mat" + std::to_string(i) + " }\n";
  s += "  }\n}\n";
  return s;
}

// Appends eight corners shared by six quads. No texture coordinates are added, so a mesh that has
// them needs eight more pairs from the caller.
void addBox(XMeshDef& m, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t material) {
  // Keeps the indices right when the mesh already has vertices: a second box starts at 8 and its
  // first face is 8, 11, 10, 9.
  const uint32_t base = static_cast<uint32_t>(m.positions.size() / 3);
  const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  for (const auto& c : corners) m.positions.insert(m.positions.end(), c, c + 3);
  // With x0 < x1, y0 < y1 and z0 < z1, each quad's corner order gives an outward normal by the
  // right-hand rule. Swapping one pair of bounds turns the faces inside out.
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
    // The callback must only append, since the table at the front is filled by index. An unused
    // slot takes one zero word, so the next offset grows by 4.
    if (m < count) writeRecord(m, out);
    else putU32(out, 0);  // an empty map or text
  }
  return out;
}

}  // namespace

// No lengths are stored for the cells and events, so a reader has to derive them from the 16-byte
// header.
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
    // The size stays plain but each character is stored as 255 minus its value: 'A' (65) becomes
    // 190, and the same subtraction restores it. The inner cast keeps bytes above 127 from going
    // negative.
    for (char c : texts[m]) out.push_back(static_cast<uint8_t>(255 - static_cast<uint8_t>(c)));
  });
}

}  // namespace databuild
