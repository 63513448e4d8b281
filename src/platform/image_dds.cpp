// DDS: the top level of uncompressed RGB/RGBA surfaces described by bit
// masks, and DXT1 (with its 1-bit alpha mode), DXT3 and DXT5 blocks.
#include <new>

#include "platform/byte_reader.h"
#include "platform/image_formats.h"

namespace platform {

using image_detail::argb;
using image_detail::fail;
using image_detail::Channel;
using image_detail::channelValue;
using image_detail::makeChannel;

namespace {

// Reads the fixed-size header of a DDS surface, then expands either compressed 4x4 blocks or
// packed pixels described by masks into ARGB. decodeDds proves that enough data remains before it
// allocates, so the loops that follow walk a raw pointer without further checks. Colour and alpha
// tables are built afresh for each block and looked up by small per-texel codes. The caller's
// image is replaced only at the end.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCc = 0x4;
constexpr uint32_t kRgb = 0x40;

constexpr uint32_t fourCc(char a, char b, char c, char d) {
  // The first character lands in the lowest byte, so DXT1 is 0x31545844. Going through uint8_t
  // keeps a negative char from spreading its sign over the other bytes.
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

struct Rgb {
  uint32_t r, g, b;
};

Rgb from565(uint32_t v) {
  const uint32_t r = (v >> 11) & 31u, g = (v >> 5) & 63u, b = v & 31u;
  // Repeating the top bits in the freed low ones makes the range reach both ends: 31 becomes 248 |
  // 7 = 255 and 16 becomes 132.
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The four colours of a colour block. With threeColor (DXT1 when c0 <= c1)
// the third is the mean and the fourth transparent black.
void blockColors(const uint8_t* p, bool dxt1, uint32_t colors[4]) {
  const uint32_t v0 = static_cast<uint32_t>(p[0] | (p[1] << 8));
  const uint32_t v1 = static_cast<uint32_t>(p[2] | (p[3] << 8));
  const Rgb a = from565(v0), b = from565(v1);
  colors[0] = argb(0xFF, a.r, a.g, a.b);
  colors[1] = argb(0xFF, b.r, b.g, b.b);
  // The order of the raw 16-bit words selects the mode, and only in DXT1; the other formats get
  // four opaque colours in either order.
  if (!dxt1 || v0 > v1) {
    // Adding 1 before dividing by 3 rounds to nearest: 255 and 0 give 170 here and 85 in the next
    // entry.
    colors[2] = argb(0xFF, (2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3);
    colors[3] = argb(0xFF, (a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3);
  } else {
    colors[2] = argb(0xFF, (a.r + b.r + 1) / 2, (a.g + b.g + 1) / 2, (a.b + b.b + 1) / 2);
    colors[3] = 0;
  }
}

// The eight alpha values of a DXT5 alpha block.
void blockAlphas(uint32_t a0, uint32_t a1, uint32_t alphas[8]) {
  alphas[0] = a0;
  alphas[1] = a1;
  // The order of the two ends selects the table. 255 then 0 gives six steps between them, the
  // first (6 * 255 + 3) / 7 = 219; 0 then 255 gives 51, 102, 153 and 204, followed by fixed 0 and
  // 255.
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
}

// Needs all blocks present at p and img already sized; decodeDds sees to both.
void decodeBlocks(const uint8_t* p, uint32_t format, Image& img) {
  const bool dxt1 = format == fourCc('D', 'X', 'T', '1');
  const bool dxt3 = format == fourCc('D', 'X', 'T', '3');
  const uint32_t blockBytes = dxt1 ? 8 : 16;
  // Partial blocks count in full: a width of 5 takes 2 blocks.
  const uint32_t bw = (img.width + 3) / 4, bh = (img.height + 3) / 4;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx, p += blockBytes) {
      uint32_t alpha[16];
      for (uint32_t& a : alpha) a = 0xFF;
      if (dxt3) {
        // Two texels share a byte, the even one in the low half. Multiplying by 17 spreads 0..15
        // over 0..255, so 8 becomes 136.
        for (uint32_t i = 0; i < 16; ++i) alpha[i] = ((p[i / 2] >> ((i & 1u) * 4)) & 15u) * 17u;
      } else if (!dxt1) {
        uint32_t table[8];
        blockAlphas(p[0], p[1], table);
        uint64_t bits = 0;
        // The six bytes are joined first because 3-bit codes cross byte borders: texel 5 uses bits
        // 15 to 17.
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(p[2 + i]) << (8 * i);
        for (uint32_t i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7u];
      }
      const uint8_t* cp = dxt1 ? p : p + 8;
      uint32_t colors[4];
      blockColors(cp, dxt1, colors);
      const uint32_t indices = loadU32(cp + 4);
      for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + (i & 3u), y = by * 4 + (i >> 2);
        // With a width of 5, the second block covers x = 4 to 7 and only x = 4 is kept; the rest
        // would spill into the next row or past the end.
        if (x >= img.width || y >= img.height) continue;
        uint32_t c = colors[(indices >> (2 * i)) & 3u];
        if (!dxt1) c = (c & 0x00FFFFFFu) | (alpha[i] << 24);
        img.pixels[static_cast<size_t>(y) * img.width + x] = c;
      }
    }
  }
}

}  // namespace

bool decodeDds(const uint8_t* data, size_t size, Image& out, std::string* error) {
  try {
    ByteReader r(data, size);
    uint32_t magic = 0, headerSize = 0, height = 0, width = 0;
    if (!r.u32(magic) || magic != fourCc('D', 'D', 'S', ' ')) return fail(error, "DDS: bad signature");
    if (!r.u32(headerSize) || !r.skip(4) /* flags */ || !r.u32(height) || !r.u32(width))
      return fail(error, "DDS: truncated header");
    if (headerSize != 124) return fail(error, "DDS: bad header size");
    // The pixel format sits at offset 72 of the header; its flags after its size.
    uint32_t pfFlags = 0, pfFourCc = 0, bitCount = 0, masks[4] = {};
    if (!r.seek(4 + 76) || !r.u32(pfFlags) || !r.u32(pfFourCc) || !r.u32(bitCount) ||
        !r.u32(masks[0]) || !r.u32(masks[1]) || !r.u32(masks[2]) || !r.u32(masks[3]) || !r.seek(4 + 124))
      return fail(error, "DDS: truncated header");
    // Placed before the block arithmetic because width + 3 could wrap in 32 bits for a huge side.
    if (!image_detail::checkSize(width, height, "DDS", error)) return false;

    Image img;
    if (pfFlags & kFourCc) {
      if (pfFourCc != fourCc('D', 'X', 'T', '1') && pfFourCc != fourCc('D', 'X', 'T', '3') &&
          pfFourCc != fourCc('D', 'X', 'T', '5'))
        return fail(error, "DDS: unsupported compressed format");
      const uint64_t blocks = static_cast<uint64_t>((width + 3) / 4) * ((height + 3) / 4);
      // A 5x5 DXT1 surface has 4 blocks and needs 32 bytes.
      const uint64_t need = blocks * (pfFourCc == fourCc('D', 'X', 'T', '1') ? 8 : 16);
      if (need > r.remaining()) return fail(error, "DDS: truncated block data");
      if (!image_detail::allocate(img, width, height, 0, "DDS", error)) return false;
      decodeBlocks(r.here(), pfFourCc, img);
    } else if (pfFlags & kRgb) {
      if (bitCount != 16 && bitCount != 24 && bitCount != 32) return fail(error, "DDS: unsupported bit count");
      const uint64_t bytes = bitCount / 8;
      // Rows are taken as packed, with no padding between them.
      const uint64_t need = static_cast<uint64_t>(width) * height * bytes;
      if (need > r.remaining()) return fail(error, "DDS: truncated pixel data");
      if (!image_detail::allocate(img, width, height, 0, "DDS", error)) return false;
      // 32 bits are a separate case because shifting a 32-bit value by 32 is undefined.
      const uint32_t keep = bitCount == 32 ? 0xFFFFFFFFu : (1u << bitCount) - 1u;
      Channel ch[4];
      for (int i = 0; i < 3; ++i) ch[i] = makeChannel(masks[i] & keep);
      // Without the alpha flag the mask is dropped, and channelValue then returns 0xFF for every
      // pixel.
      ch[3] = makeChannel((pfFlags & kAlphaPixels) ? masks[3] & keep : 0);
      const uint8_t* p = r.here();
      for (size_t i = 0; i < img.pixels.size(); ++i, p += bytes) {
        uint32_t px = p[0];
        // Builds the pixel from its low byte up, so one loop serves 2, 3 and 4 bytes without
        // reading past the last pixel.
        for (uint64_t k = 1; k < bytes; ++k) px |= static_cast<uint32_t>(p[k]) << (8 * k);
        img.pixels[i] = argb(channelValue(ch[3], px, 0xFF), channelValue(ch[0], px, 0),
                             channelValue(ch[1], px, 0), channelValue(ch[2], px, 0));
      }
    } else {
      return fail(error, "DDS: unsupported pixel format");
    }
    out = std::move(img);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(error, "DDS: out of memory");
  }
}

}  // namespace platform
