// BMP files and bare DIBs: 1/4/8-bit palettes, 16-bit (555 or bit fields),
// 24-bit, 32-bit (plain or bit fields), RLE8 and RLE4, bottom-up or top-down.
#include <new>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/image_formats.h"

namespace platform {

using image_detail::argb;
using image_detail::fail;
using image_detail::Channel;
using image_detail::channelValue;
using image_detail::makeChannel;

namespace {

// Decodes a bitmap by walking one reader over the optional file header, the info header, the masks
// and the palette, then passing the pixel bytes to a plain or a run-length decoder. decodeBmp
// checks the pairing of depth and compression, and then the size, before the steps that rely on
// them. Both pixel decoders write into a local image prefilled with opaque black, which replaces
// the caller's image only on success.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct Header {
  uint32_t headerSize = 0;
  // Sides are kept in 64 bits so that the magnitude of the lowest 32-bit height still fits.
  int64_t width = 0;
  int64_t height = 0;  // positive; topDown tells the row order
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
};

bool readHeader(ByteReader& r, Header& h, std::string* error) {
  int32_t width = 0, height = 0;
  uint16_t planes = 0;
  uint32_t imageSize = 0, xppm = 0, yppm = 0, important = 0;
  if (!r.u32(h.headerSize)) return fail(error, "BMP: truncated header");
  if (h.headerSize != 40 && h.headerSize != 52 && h.headerSize != 56 && h.headerSize != 108 &&
      h.headerSize != 124)
    return fail(error, "BMP: unsupported info header size " + std::to_string(h.headerSize));
  if (!r.i32(width) || !r.i32(height) || !r.u16(planes) || !r.u16(h.bitCount) ||
      !r.u32(h.compression) || !r.u32(imageSize) || !r.u32(xppm) || !r.u32(yppm) ||
      !r.u32(h.colorsUsed) || !r.u32(important))
    return fail(error, "BMP: truncated header");
  if (width <= 0) return fail(error, "BMP: bad width " + std::to_string(width));
  h.width = width;
  h.topDown = height < 0;
  // Widening before the negation matters for -2147483648, whose positive counterpart does not fit
  // in 32 bits. It becomes 2147483648 here and is refused later by checkSize.
  h.height = h.topDown ? -static_cast<int64_t>(height) : height;
  // Masks are read here whatever the compression, but decodeUncompressed uses them only for bit
  // fields. A three-mask header leaves the alpha mask 0, which later means opaque.
  if (h.headerSize >= 52) {
    // V2 and later headers carry the masks (alpha from 56 bytes on).
    const int n = h.headerSize >= 56 ? 4 : 3;
    for (int i = 0; i < n; ++i)
      if (!r.u32(h.masks[i])) return fail(error, "BMP: truncated header");
  } else if (h.compression == kBiBitfields) {
    // A 40-byte header is followed by the three masks.
    for (int i = 0; i < 3; ++i)
      if (!r.u32(h.masks[i])) return fail(error, "BMP: truncated bit masks");
  }
  return true;
}

struct Palette {
  uint32_t colors[256] = {};
  uint32_t count = 0;
};

// Must run after decodeBmp has checked the depth, since the default count shifts by it. Leaves the
// reader just past the palette, which is where a bare DIB's pixels begin.
bool readPalette(ByteReader& r, const Header& h, Palette& pal, std::string* error) {
  if (h.bitCount > 8) {
    // An optional palette of a true-colour image is skipped.
    if (!r.skip(static_cast<uint64_t>(h.colorsUsed) * 4)) return fail(error, "BMP: truncated palette");
    return true;
  }
  // A count of 0 means the full palette for the depth, so 4 bits give 16 entries.
  const uint32_t count = h.colorsUsed ? h.colorsUsed : (1u << h.bitCount);
  // The limit is the size of the colors array, not the depth's own range: a 4-bit image may
  // declare 200 entries.
  if (count > 256) return fail(error, "BMP: palette of " + std::to_string(count) + " colours");
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bgrx[4];
    if (!r.bytes(bgrx, 4)) return fail(error, "BMP: truncated palette");
    // Entries are stored blue first; the fourth byte is ignored and alpha forced to 0xFF.
    pal.colors[i] = argb(0xFF, bgrx[2], bgrx[1], bgrx[0]);
  }
  // Pixel indices are checked against this count, so an index beyond a short palette is an error
  // rather than black.
  pal.count = count;
  return true;
}

bool decodeUncompressed(const uint8_t* bits, size_t avail, const Header& h, const Palette& pal,
                        Image& img, std::string* error) {
  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t rows = static_cast<uint64_t>(h.height);
  const uint64_t rowBytes = (w * h.bitCount + 7) / 8;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits need 9 bytes and take 12. The subtraction of
  // one row below relies on checkSize having refused a height of 0.
  const uint64_t stride = (w * h.bitCount + 31) / 32 * 4;
  // The last row's padding may be missing.
  if (stride * (rows - 1) + rowBytes > avail) return fail(error, "BMP: truncated pixel data");

  Channel ch[4];
  const bool fields = h.compression == kBiBitfields;
  if (h.bitCount == 16 || h.bitCount == 32) {
    uint32_t m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!fields) {
      // Plain 16-bit is 5-5-5; plain 32-bit is X8R8G8B8 (no alpha).
      if (h.bitCount == 16) {
        m[0] = 0x7C00; m[1] = 0x03E0; m[2] = 0x001F;
      } else {
        m[0] = 0x00FF0000; m[1] = 0x0000FF00; m[2] = 0x000000FF;
      }
      m[3] = 0;
    }
    if (h.bitCount == 16)
      for (uint32_t& mask : m) mask &= 0xFFFFu;
    // Mask 0x7C00 becomes shift 10 and maximum 31, so a field of 31 scales to 255 and one of 15 to
    // 123.
    for (int i = 0; i < 4; ++i) ch[i] = makeChannel(m[i]);
  }

  for (uint64_t y = 0; y < rows; ++y) {
    const uint8_t* row = bits + stride * y;
    // In a bottom-up image of 3 rows, file row 0 lands in image row 2.
    const uint64_t outY = h.topDown ? y : rows - 1 - y;
    uint32_t* dst = &img.pixels[static_cast<size_t>(outY * w)];
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t px = 0;
      switch (h.bitCount) {
        case 1: case 4: case 8: {
          const uint64_t bit = x * h.bitCount;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0; at 1 bit, x = 10 reads byte 1 shifted by 5.
          const uint32_t shift = 8u - h.bitCount - static_cast<uint32_t>(bit % 8);
          const uint32_t index = (row[bit / 8] >> shift) & ((1u << h.bitCount) - 1u);
          if (index >= pal.count) return fail(error, "BMP: palette index out of range");
          dst[x] = pal.colors[index];
          // Goes on to the next pixel, past the mask conversion below, which is only for 16 and 32
          // bits.
          continue;
        }
        case 24: {
          const uint8_t* p = row + x * 3;
          dst[x] = argb(0xFF, p[2], p[1], p[0]);
          continue;
        }
        case 16:
          px = static_cast<uint32_t>(row[x * 2] | (row[x * 2 + 1] << 8));
          break;
        default:
          px = loadU32(row + x * 4);
          break;
      }
      // With an empty mask, alpha reads as 0xFF and a colour as 0.
      dst[x] = argb(channelValue(ch[3], px, 0xFF), channelValue(ch[0], px, 0),
                    channelValue(ch[1], px, 0), channelValue(ch[2], px, 0));
    }
  }
  return true;
}

// RLE8 and RLE4: runs and absolute runs, end of line, end of bitmap and
// delta moves. Rows are bottom-up; skipped pixels stay opaque black.
bool decodeRle(const uint8_t* bits, size_t avail, const Header& h, const Palette& pal, Image& img,
               std::string* error) {
  const bool four = h.compression == kBiRle4;
  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t rows = static_cast<uint64_t>(h.height);
  ByteReader r(bits, avail);
  uint64_t x = 0, y = 0;
  // Every RLE pixel passes through here, so the bounds and the palette are checked before each
  // write. y counts from the bottom row. x may come to rest at w after a full row, but a further
  // pixel is an error and does not wrap to the next line.
  auto put = [&](uint32_t index) {
    if (y >= rows) return fail(error, "BMP: RLE run past the image");
    if (x >= w) return fail(error, "BMP: RLE run past the row");
    if (index >= pal.count) return fail(error, "BMP: palette index out of range");
    img.pixels[static_cast<size_t>((rows - 1 - y) * w + x)] = pal.colors[index];
    ++x;
    return true;
  };
  for (;;) {
    uint8_t count = 0, value = 0;
    if (!r.u8(count) || !r.u8(value)) {
      // Data ending right after the last line is accepted without the end mark.
      if (y >= rows) return true;
      return fail(error, "BMP: truncated RLE data");
    }
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) {
        // An RLE4 run alternates the two halves of its byte, high first: count 5 with value 0x12
        // gives 1, 2, 1, 2, 1.
        const uint32_t index = four ? ((i & 1u) ? value & 0x0Fu : value >> 4) : value;
        if (!put(index)) return false;
      }
      continue;
    }
    // A count of 0 makes the second byte an escape code.
    if (value == 0) {  // end of line
      x = 0;
      // y may reach rows here without an error; only a later pixel or delta is refused.
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      uint8_t dx = 0, dy = 0;
      if (!r.u8(dx) || !r.u8(dy)) return fail(error, "BMP: truncated RLE data");
      x += dx;
      y += dy;
      // x may equal w, since an end of line can still follow, but y must name a real row.
      if (x > w || y >= rows) return fail(error, "BMP: RLE delta past the image");
    } else {  // absolute run, padded to a 16-bit boundary
      const uint32_t n = value;
      // Codes 0 to 2 are taken above, so n is 3 to 255. Five RLE4 pixels fill 3 bytes and are
      // padded to 4; the padding is consumed as well, so that the next pair is read from the right
      // place.
      const uint32_t bytes = four ? (n + 1) / 2 : n;
      const uint8_t* p = r.view(bytes + (bytes & 1u));
      if (!p) return fail(error, "BMP: truncated RLE data");
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = four ? ((i & 1u) ? p[i / 2] & 0x0Fu : p[i / 2] >> 4) : p[i];
        if (!put(index)) return false;
      }
    }
  }
}

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string* error) {
  try {
    ByteReader r(data, size);
    uint64_t pixelOffset = 0;
    bool fileHeader = false;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
      uint32_t fileSize = 0, reserved = 0, offset = 0;
      if (!r.skip(2) || !r.u32(fileSize) || !r.u32(reserved) || !r.u32(offset))
        return fail(error, "BMP: truncated file header");
      pixelOffset = offset;
      fileHeader = true;
    }
    // 14 after a file header, 0 for a bare DIB.
    const size_t infoStart = r.pos();
    Header h;
    if (!readHeader(r, h, error)) return false;
    // Moves to the header's declared end, whatever readHeader consumed. A 124-byte header jumps
    // its last 68 bytes; a 40-byte one with bit fields steps back over the masks, which the next
    // test skips again.
    if (!r.seek(infoStart + h.headerSize)) return fail(error, "BMP: truncated header");
    if (h.compression == kBiBitfields && h.headerSize == 40 && !r.skip(12))
      return fail(error, "BMP: truncated bit masks");

    const uint16_t bpp = h.bitCount;
    bool ok = false;
    // Later code depends on this table: the palette shift needs a small depth, decodeUncompressed
    // treats any depth it does not name as 32, and decodeRle writes bottom-up only.
    switch (h.compression) {
      case kBiRgb: ok = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; break;
      case kBiRle8: ok = bpp == 8 && !h.topDown; break;
      case kBiRle4: ok = bpp == 4 && !h.topDown; break;
      case kBiBitfields: ok = bpp == 16 || bpp == 32; break;
      default: break;
    }
    if (!ok)
      return fail(error, "BMP: unsupported format (" + std::to_string(bpp) + " bits, compression " +
                             std::to_string(h.compression) + ")");

    Palette pal;
    if (!readPalette(r, h, pal, error)) return false;
    if (!fileHeader) pixelOffset = r.pos();
    // Without this test the subtractions from size below could wrap round.
    if (pixelOffset > size) return fail(error, "BMP: pixel data offset past the end");

    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    const uint64_t stride = (static_cast<uint64_t>(h.width) * bpp + 31) / 32 * 4;
    // Has to precede the next test, where a height of 0 would make h.height - 1 negative.
    if (!image_detail::checkSize(static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height), "BMP", error))
      return false;
    // Stops a short file from causing a large allocation. The last row is left to
    // decodeUncompressed, and RLE is exempt because its data length does not follow from the size.
    if (!rle && stride * static_cast<uint64_t>(h.height - 1) > size - pixelOffset)
      return fail(error, "BMP: truncated pixel data");

    Image img;
    if (!image_detail::allocate(img, static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height),
                                kOpaqueBlack, "BMP", error))
      return false;
    const uint8_t* bits = data + pixelOffset;
    const size_t avail = size - static_cast<size_t>(pixelOffset);
    if (!(rle ? decodeRle(bits, avail, h, pal, img, error)
              : decodeUncompressed(bits, avail, h, pal, img, error)))
      return false;
    out = std::move(img);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(error, "BMP: out of memory");
  }
}

}  // namespace platform
