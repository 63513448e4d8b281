// PNG pictures whose compressed data is cut into bands that inflate on
// their own, decoded a band per thread. The bands are named by a private
// ancillary chunk, "nvBD", that the data builder writes for its large
// pictures:
//   u32 count, then count times: u32 first row, u32 offset into the zlib
//   stream (all big-endian); band 0 starts at row 0, offset 2 (after the
//   stream's header).
// Each band's compressed bytes end in a full flush, so they inflate without
// the bands before them, and the first row of each band is filtered without
// the row above it (filter None or Sub).
//
// Any other decoder sees a plain PNG. Here, anything that does not fit the
// form exactly (another colour type, a chunk out of place, a bad CRC, a
// band that does not inflate to its rows, a stream checksum that does not
// match) answers false, and the caller decodes serially with libpng, which
// then decides on the file; so what the banded decode gives is always what
// the serial one gives.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/image_formats.h"

namespace platform {

namespace {

constexpr uint32_t BANDS_MAX = 64;
constexpr uint32_t BYTES_PER_PIXEL = 4;  // 8-bit RGBA only

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

struct Band {
  uint32_t firstRow, endRow;
  size_t begin, end;  // compressed bytes within the stream
  uLong adler = 0;
  bool ok = false;
};

struct Layout {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> stream;  // the IDAT data, joined
  std::vector<Band> bands;
};

// The chunks of the file in the one order the builder writes them, each CRC
// checked; false for anything else.
bool readLayout(const uint8_t* data, size_t size, Layout& out) {
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, SIGNATURE, 8) != 0) return false;
  size_t pos = 8;
  bool header = false, idatDone = false, end = false;
  std::vector<uint32_t> bandRows;
  std::vector<uint32_t> bandOffsets;
  while (!end) {
    if (size - pos < 12) return false;
    const uint32_t length = be32(data + pos);
    if (length > size - pos - 12) return false;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    if (be32(body + length) != crc32(crc32(0, type, 4), body, length)) return false;
    pos += 12 + size_t{length};
    const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
    if (!header) {
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      out.width = be32(body);
      out.height = be32(body + 4);
      // 8 bits, RGBA, deflate, adaptive filters, not interlaced.
      if (body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0)
        return false;
      if (out.width == 0 || out.height == 0 || out.width > kMaxImageSide ||
          out.height > kMaxImageSide || uint64_t{out.width} * out.height > kMaxImagePixels)
        return false;
      header = true;
    } else if (isIdat) {
      if (idatDone || bandRows.empty()) return false;
      out.stream.insert(out.stream.end(), body, body + length);
    } else if (!out.stream.empty() && !idatDone) {
      idatDone = true;
      if (std::memcmp(type, "IEND", 4) != 0) return false;
      end = true;
    } else if (std::memcmp(type, "nvBD", 4) == 0) {
      if (!bandRows.empty() || length < 4) return false;
      const uint32_t count = be32(body);
      if (count == 0 || count > BANDS_MAX || length != 4 + 8 * uint64_t{count}) return false;
      for (uint32_t i = 0; i < count; ++i) {
        bandRows.push_back(be32(body + 4 + 8 * i));
        bandOffsets.push_back(be32(body + 8 + 8 * i));
      }
    } else if (std::memcmp(type, "sRGB", 4) != 0) {
      return false;
    }
  }
  // The zlib header: deflate with a 32K window or less, no preset dictionary.
  const std::vector<uint8_t>& s = out.stream;
  if (s.size() < 6 || (s[0] & 0x0F) != 8 || (s[0] >> 4) > 7 || (s[1] & 0x20) != 0 ||
      ((uint32_t{s[0]} << 8) | s[1]) % 31 != 0)
    return false;
  const size_t deflateEnd = s.size() - 4;  // the Adler-32 trailer follows
  if (bandRows[0] != 0 || bandOffsets[0] != 2) return false;
  for (size_t i = 0; i < bandRows.size(); ++i) {
    const bool last = i + 1 == bandRows.size();
    const uint32_t endRow = last ? out.height : bandRows[i + 1];
    const size_t endByte = last ? deflateEnd : bandOffsets[i + 1];
    if (endRow <= bandRows[i] || endRow > out.height || endByte <= bandOffsets[i] ||
        endByte > deflateEnd)
      return false;
    out.bands.push_back(Band{bandRows[i], endRow, bandOffsets[i], endByte});
  }
  return true;
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int p = int{a} + int{b} - int{c};
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes one row's filter in place; prior is the row above, already undone
// (null on a band's first row, which may then use only None or Sub).
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n) {
  constexpr size_t B = BYTES_PER_PIXEL;
  switch (filter) {
    case 0: return true;
    case 1:
      for (size_t i = B; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - B]);
      return true;
    case 2:
      if (!prior) return false;
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      return true;
    case 3:
      if (!prior) return false;
      for (size_t i = 0; i < B; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i] / 2);
      for (size_t i = B; i < n; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (unsigned{row[i - B]} + prior[i]) / 2);
      return true;
    case 4:
      if (!prior) return false;
      for (size_t i = 0; i < B; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      for (size_t i = B; i < n; ++i)
        row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - B], prior[i], prior[i - B]));
      return true;
    default: return false;
  }
}

// Inflates one band, undoes its filters and writes its rows as 0xAARRGGBB
// words (keyed for a texture) at the given row stride of out.
void decodeBand(const Layout& layout, Band& band, const TextureForm* form, uint32_t* out,
                size_t stride) {
  try {
    const size_t rowBytes = size_t{layout.width} * BYTES_PER_PIXEL + 1;
    const size_t want = rowBytes * (band.endRow - band.firstRow);
    std::vector<uint8_t> raw(want);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return;
    z.next_in = const_cast<Bytef*>(layout.stream.data() + band.begin);
    z.avail_in = static_cast<uInt>(band.end - band.begin);
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(want);
    const int rc = inflate(&z, Z_SYNC_FLUSH);
    const bool last = band.endRow == layout.height;
    // All of its bytes, exactly its rows, and the stream's end only in the last band.
    const bool whole = z.avail_in == 0 && z.avail_out == 0 &&
                       (last ? rc == Z_STREAM_END : rc == Z_OK || rc == Z_BUF_ERROR);
    if (last && rc != Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0) {
      // The final empty block may still be waiting for room to be read.
      uint8_t spare = 0;
      z.next_out = &spare;
      z.avail_out = 1;
      const int more = inflate(&z, Z_FINISH);
      if (more != Z_STREAM_END || z.avail_out != 1) {
        inflateEnd(&z);
        return;
      }
    } else if (!whole) {
      inflateEnd(&z);
      return;
    }
    inflateEnd(&z);
    band.adler = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(want));
    const uint8_t* prior = nullptr;
    for (uint32_t r = band.firstRow; r < band.endRow; ++r) {
      uint8_t* row = raw.data() + rowBytes * (r - band.firstRow);
      if (!unfilterRow(row[0], row + 1, prior, rowBytes - 1)) return;
      prior = row + 1;
      uint32_t* px = out + stride * r;
      const uint8_t* s = row + 1;
      for (uint32_t x = 0; x < layout.width; ++x, s += 4) {
        uint32_t v = uint32_t{s[3]} << 24 | uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
        if (form && v == form->colorKey) v = 0;
        px[x] = v;
      }
    }
    band.ok = true;
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

bool decodeBandedPng(const uint8_t* data, size_t size, Image& out, const TextureForm* form) {
  try {
    Layout layout;
    if (!data || !readLayout(data, size, layout)) return false;
    const uint32_t stride = form ? image_detail::nextPowerOfTwo(layout.width) : layout.width;
    const uint32_t rows = form ? image_detail::nextPowerOfTwo(layout.height) : layout.height;
    if (uint64_t{stride} * rows > kMaxImagePixels) return false;
    Image image;
    image.width = stride;
    image.height = rows;
    image.pixels.assign(size_t{stride} * rows, 0);
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < layout.bands.size(); ++i) {
      try {
        helpers.emplace_back(decodeBand, std::cref(layout), std::ref(layout.bands[i]), form,
                             image.pixels.data(), size_t{stride});
      } catch (const std::system_error&) {
        decodeBand(layout, layout.bands[i], form, image.pixels.data(), stride);
      }
    }
    decodeBand(layout, layout.bands[0], form, image.pixels.data(), stride);
    for (std::thread& t : helpers) t.join();
    uLong adler = 0;
    for (const Band& b : layout.bands) {
      if (!b.ok) return false;
      const size_t bytes = (size_t{layout.width} * BYTES_PER_PIXEL + 1) * (b.endRow - b.firstRow);
      adler = b.firstRow == 0 ? b.adler : adler32_combine(adler, b.adler, static_cast<z_off_t>(bytes));
    }
    if (adler != be32(layout.stream.data() + layout.stream.size() - 4)) return false;
    out = std::move(image);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace platform
