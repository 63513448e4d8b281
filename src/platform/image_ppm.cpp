// PPM and PGM: plain (P2, P3) and raw (P5, P6), comments in the header,
// maxval up to 65535 (two big-endian bytes per raw sample above 255).
#include <new>

#include "platform/image_formats.h"

namespace platform {

using image_detail::argb;
using image_detail::fail;
using image_detail::scaleTo8;

namespace {

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t pos;

  // Skips white space and comments ('#' to the end of the line).
  void skipSpace() {
    while (pos < size) {
      if (isSpace(data[pos])) {
        ++pos;
      } else if (data[pos] == '#') {
        while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
      } else {
        break;
      }
    }
  }
  // A decimal number no greater than limit; false on anything else.
  bool number(uint64_t limit, uint64_t& v) {
    skipSpace();
    if (pos >= size || data[pos] < '0' || data[pos] > '9') return false;
    v = 0;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
      v = v * 10 + static_cast<uint64_t>(data[pos] - '0');
      if (v > limit) return false;
      ++pos;
    }
    return true;
  }
};

}  // namespace

bool decodePpm(const uint8_t* data, size_t size, Image& out, std::string* error) {
  try {
    if (!data || size < 2 || data[0] != 'P') return fail(error, "PPM: bad signature");
    const uint8_t kind = data[1];
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6')
      return fail(error, "PPM: unsupported kind P" + std::string(1, static_cast<char>(kind)));
    const bool plain = kind == '2' || kind == '3';
    const uint32_t channels = (kind == '3' || kind == '6') ? 3 : 1;

    Cursor c{data, size, 2};
    if (c.pos < size && !isSpace(data[c.pos]) && data[c.pos] != '#')
      return fail(error, "PPM: bad signature");
    uint64_t width = 0, height = 0, maxval = 0;
    // Sides are checked against the limits below; this only keeps them small.
    if (!c.number(1u << 30, width) || !c.number(1u << 30, height))
      return fail(error, "PPM: bad or missing size");
    if (!c.number(65535, maxval) || maxval == 0) return fail(error, "PPM: bad maxval");

    // Every plain sample takes a digit and a separator; a raw one its bytes.
    const uint64_t samples = width * height * channels;
    const uint64_t minBytes = plain ? samples * 2 - 1 : samples * (maxval > 255 ? 2 : 1) + 1;
    if (!image_detail::checkSize(width, height, "PPM", error)) return false;
    if (minBytes > size - c.pos)
      return fail(error, "PPM: truncated pixel data");

    Image img;
    if (!image_detail::allocate(img, width, height, 0, "PPM", error)) return false;
    const size_t total = img.pixels.size();

    if (plain) {
      for (size_t i = 0; i < total; ++i) {
        uint64_t s[3] = {};
        for (uint32_t k = 0; k < channels; ++k)
          if (!c.number(maxval, s[k])) return fail(error, "PPM: missing or bad sample");
        if (channels == 1) s[1] = s[2] = s[0];
        img.pixels[i] = argb(0xFF, scaleTo8(s[0], maxval), scaleTo8(s[1], maxval), scaleTo8(s[2], maxval));
      }
    } else {
      // Exactly one white-space byte separates maxval from the raster.
      if (c.pos >= size || !isSpace(data[c.pos])) return fail(error, "PPM: truncated header");
      ++c.pos;
      const uint64_t sampleBytes = maxval > 255 ? 2 : 1;
      const uint64_t need = static_cast<uint64_t>(total) * channels * sampleBytes;
      if (need > size - c.pos) return fail(error, "PPM: truncated pixel data");
      const uint8_t* p = data + c.pos;
      for (size_t i = 0; i < total; ++i) {
        uint64_t s[3] = {};
        for (uint32_t k = 0; k < channels; ++k) {
          s[k] = sampleBytes == 2 ? static_cast<uint64_t>((p[0] << 8) | p[1]) : p[0];
          p += sampleBytes;
          if (s[k] > maxval) return fail(error, "PPM: sample above maxval");
        }
        if (channels == 1) s[1] = s[2] = s[0];
        img.pixels[i] = argb(0xFF, scaleTo8(s[0], maxval), scaleTo8(s[1], maxval), scaleTo8(s[2], maxval));
      }
    }
    out = std::move(img);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(error, "PPM: out of memory");
  }
}

}  // namespace platform
