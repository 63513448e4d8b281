// BMP and DIB: every bit depth and compression, built by a small encoder.
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "platform/image.h"
#include "platform/image_formats.h"

namespace {

using imagetest::BadInput;
using imagetest::expectAllDecode;
using imagetest::GoodCase;
using imagetest::Bytes;
using imagetest::sameImage;

// Nothing here is checked for consistency, so the same struct describes valid and malformed files.
// The defaults give an uncompressed 24-bit image with a 40-byte header.
struct BmpSpec {
  uint32_t headerSize = 40;
  int32_t width = 0, height = 0;  // negative height: top-down
  uint32_t bpp = 24;
  // 0 is plain, 1 RLE8, 2 RLE4 and 3 bit fields, which need the masks below.
  uint32_t compression = 0;
  // Written as given, not taken from palette.size(), so the two can disagree. 0 means the full
  // palette for the depth, such as 16 colours at 4 bits.
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> palette;  // ARGB, stored as B, G, R, 0
  std::vector<uint32_t> masks;    // red, green, blue (, alpha)
  bool fileHeader = true;
};

// Writes the parts in stored order: file header if wanted, info header, masks that follow a
// 40-byte header, palette, pixels. headerSize must be at least 40, because those fields are always
// written and the zero fill below subtracts their size without a sign. pixelData goes in
// untouched, so its rows must already be padded or run-length coded.
std::vector<uint8_t> makeBmp(const BmpSpec& s, const std::vector<uint8_t>& pixelData) {
  Bytes info;
  info.u32(s.headerSize).u32(static_cast<uint32_t>(s.width)).u32(static_cast<uint32_t>(s.height));
  info.u16(1).u16(s.bpp).u32(s.compression).u32(0).u32(2835).u32(2835).u32(s.colorsUsed).u32(0);
  // From 52 bytes on the header itself holds the three colour masks, and from 56 the alpha mask
  // too. Masks not given become 0.
  if (s.headerSize >= 52)
    for (size_t i = 0; i < (s.headerSize >= 56 ? 4u : 3u); ++i) info.u32(i < s.masks.size() ? s.masks[i] : 0);
  // Fills the rest of a longer header: 108 bytes less the 56 written so far leaves 52 zeros.
  info.zeros(s.headerSize - info.v.size());
  // A 40-byte header has no room for masks, so they stand between it and the palette. The spec
  // must then have at least three, as they are read without a size check.
  if (s.headerSize == 40 && s.compression == 3)
    for (size_t i = 0; i < 3; ++i) info.u32(s.masks[i]);
  for (uint32_t c : s.palette) info.u8(c).u8(c >> 8).u8(c >> 16).u8(0);
  Bytes file;
  if (s.fileHeader) {
    // The pixels start after the 14-byte file header and everything in info, so a 24-bit file with
    // a 40-byte header has them at 54.
    const uint32_t offset = 14 + static_cast<uint32_t>(info.v.size());
    file.str("BM").u32(offset + static_cast<uint32_t>(pixelData.size())).u32(0).u32(offset);
  }
  return file.raw(info.v).raw(pixelData).v;
}

// Packs rows of values (palette indices, 0xRRGGBB for 24 bits, raw 16- or
// 32-bit pixels), given top row first, into padded rows in stored order.
std::vector<uint8_t> packRows(uint32_t bpp, const std::vector<std::vector<uint32_t>>& rows, bool topDown) {
  std::vector<uint8_t> out;
  for (size_t n = 0; n < rows.size(); ++n) {
    const std::vector<uint32_t>& row = rows[topDown ? n : rows.size() - 1 - n];
    // Rows are padded to a multiple of 4 bytes. Three 24-bit pixels are 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes, 3 of them padding.
    const size_t stride = (row.size() * bpp + 31) / 32 * 4;
    std::vector<uint8_t> bytes;
    if (bpp < 8) {
      bytes.assign(stride, 0);
      for (size_t x = 0; x < row.size(); ++x) {
        const size_t bit = x * bpp;
        // The leftmost pixel takes the highest bits, so the 4-bit row 1, 2, 3 becomes 0x12, 0x30.
        // A value must fit in bpp bits, or it would spill into its neighbour.
        bytes[bit / 8] = static_cast<uint8_t>(bytes[bit / 8] | (row[x] << (8 - bpp - bit % 8)));
      }
    } else {
      // Low byte first, which turns 0xRRGGBB into the stored order B, G, R: 0x336699 becomes 99,
      // 66, 33.
      for (uint32_t v : row)
        for (uint32_t k = 0; k < bpp / 8; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
      bytes.resize(stride, 0);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u, kTeal = 0xFF336699u, kGrey = 0xFF202020u;
// The 3x2 test picture, top row first, and the same as palette indices.
const std::vector<uint32_t> kPicture = {kRed, kGreen, kBlue, kWhite, kBlack, kTeal};
// The order differs from the picture's, so a decoder that ignored the palette order would fail:
// index 0 is black, which the picture uses only in its second row.
const std::vector<uint32_t> kPalette = {kBlack, kRed, kGreen, kBlue, kWhite, kTeal};
const std::vector<std::vector<uint32_t>> kIndices = {{1, 2, 3}, {4, 0, 5}};
const std::vector<std::vector<uint32_t>> kRgb = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x336699}};

std::vector<uint32_t> padded(std::vector<uint32_t> p, size_t n) {
  p.resize(n, 0);
  return p;
}

std::vector<GoodCase> goodCases() {
  std::vector<GoodCase> c;
  auto spec = [](uint32_t bpp, int32_t w, int32_t h) {
    BmpSpec s;
    s.bpp = bpp;
    s.width = w;
    s.height = h;
    return s;
  };
  {
    BmpSpec s = spec(8, 3, 2);
    s.colorsUsed = 6;
    s.palette = kPalette;
    c.push_back({"8-bit palette of 6", makeBmp(s, packRows(8, kIndices, false)), 3, 2, kPicture});
    // Without the file header no pixel offset is stored, so the decoder has to work it out: 40
    // bytes of header and 6 * 4 of palette put the pixels at 64.
    s.fileHeader = false;
    c.push_back({"8-bit bare DIB", makeBmp(s, packRows(8, kIndices, false)), 3, 2, kPicture});
  }
  {
    BmpSpec s = spec(4, 3, 2);
    // colorsUsed stays 0, so the decoder expects all 16 entries; with only the six real ones it
    // would look for pixels in the wrong place.
    s.palette = padded(kPalette, 16);
    c.push_back({"4-bit full palette", makeBmp(s, packRows(4, kIndices, false)), 3, 2, kPicture});
  }
  {
    const uint32_t a = 0xFF102030u, b = 0xFFF0E0D0u;
    BmpSpec s = spec(1, 10, 2);
    s.palette = {a, b};
    c.push_back({"1-bit across a byte boundary",
                 makeBmp(s, packRows(1, {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}}, false)), 10,
                 2, {b, a, b, b, a, a, b, a, b, b, a, b, a, a, b, b, a, b, a, a}});
  }
  c.push_back({"24-bit bottom-up", makeBmp(spec(24, 3, 2), packRows(24, kRgb, false)), 3, 2, kPicture});
  c.push_back({"24-bit top-down", makeBmp(spec(24, 3, -2), packRows(24, kRgb, true)), 3, 2, kPicture});
  {
    BmpSpec s = spec(24, 3, 2);
    // makeBmp() writes zero masks into this header, and a 24-bit image must decode as if they were
    // not there.
    s.headerSize = 108;
    c.push_back({"24-bit, 108-byte header", makeBmp(s, packRows(24, kRgb, false)), 3, 2, kPicture});
  }
  {
    // 5-5-5; the top bit is unused. 16/31 -> 132, 8/31 -> 66, 4/31 -> 33.
    c.push_back({"16-bit 5-5-5",
                 makeBmp(spec(16, 3, 2), packRows(16, {{0x7C00 | 0x8000, 0x03E0, 0x001F}, {0x7FFF, 0, (16 << 10) | (8 << 5) | 4}}, false)),
                 3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF844221u}});
    BmpSpec s = spec(16, 3, 2);
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // 5-6-5: 16/31 -> 132, 32/63 -> 130, 8/31 -> 66.
    c.push_back({"16-bit 5-6-5 bit fields",
                 makeBmp(s, packRows(16, {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0, (16 << 11) | (32 << 5) | 8}}, false)),
                 3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF848242u}});
  }
  {
    c.push_back({"32-bit plain ignores the fourth byte",
                 makeBmp(spec(32, 3, 2), packRows(32, {{0x00FF0000, 0x7F00FF00, 0x120000FF}, {0xFFFFFFFF, 0, 0x80336699}}, false)),
                 3, 2, kPicture});
    BmpSpec s = spec(32, 3, 2);
    s.compression = 3;
    s.headerSize = 124;
    // With an alpha mask the fourth byte is kept, even when it is 0, and the colours are not
    // scaled by it: 0x80FF0000 comes out unchanged.
    s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    c.push_back({"32-bit bit fields with alpha, 124-byte header",
                 makeBmp(s, packRows(32, {{0x80FF0000, 0xFF00FF00, 0x000000FF}, {0xFFFFFFFF, 0x01000000, 0x40336699}}, false)),
                 3, 2, {0x80FF0000u, kGreen, 0x000000FFu, kWhite, 0x01000000u, 0x40336699u}});
    BmpSpec t = spec(32, 3, 2);
    t.compression = 3;
    // Red is in the low byte here, so 0x00996633 decodes to 0xFF336699. There is no alpha mask, so
    // the 0xAA in the third pixel is dropped and the result is opaque.
    t.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    t.fileHeader = false;
    c.push_back({"32-bit bit fields in R-G-B-X order, bare DIB",
                 makeBmp(t, packRows(32, {{0x000000FF, 0x0000FF00, 0xAAFF0000}, {0x00FFFFFF, 0, 0x00996633}}, false)),
                 3, 2, kPicture});
  }
  {
    // Rows bottom-up: a run, an absolute run with its pad byte, end of line;
    // a run; a delta over the first pixel, a run, end of bitmap.
    BmpSpec s = spec(8, 4, 3);
    s.compression = 1;
    // Entry 0 is grey so that a pixel skipped by a delta, expected as black, can be told from one
    // painted with index 0.
    s.palette = {kGrey, kRed, kGreen, kBlue};
    s.colorsUsed = static_cast<uint32_t>(s.palette.size());
    c.push_back({"RLE8 runs, absolute run, delta",
                 makeBmp(s, {1, 1, 0, 3, 2, 0, 3, 0, 0, 0, 4, 2, 0, 0, 0, 2, 1, 0, 3, 1, 0, 1}), 4, 3,
                 {kBlack, kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen, kRed, kGreen, kGrey, kBlue}});
    // After the bottom row and its end of line, the delta 1, 1 moves one pixel right and one row
    // up, from the start of the middle row to the second pixel of the top row. The middle row
    // stays black throughout.
    BmpSpec t = spec(8, 3, 3);
    t.compression = 1;
    t.palette = {kGrey, kRed, kGreen};
    t.colorsUsed = static_cast<uint32_t>(t.palette.size());
    c.push_back({"RLE8 delta over a whole line", makeBmp(t, {3, 1, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1}), 3, 3,
                 {kBlack, kGreen, kGreen, kBlack, kBlack, kBlack, kRed, kRed, kRed}});
    // An end of line after the last row is accepted in place of the end-of-bitmap code, since the
    // image is complete by then.
    BmpSpec u = spec(8, 2, 1);
    u.compression = 1;
    u.palette = {kGrey, kRed};
    u.colorsUsed = static_cast<uint32_t>(u.palette.size());
    c.push_back({"RLE8 ending after the last line", makeBmp(u, {2, 1, 0, 0}), 2, 1, {kRed, kRed}});
    // The absolute run of 3 reads nibbles 1, 2, 3 and ignores the fourth; its two bytes are
    // already even, so no pad byte follows. The run 5, 0x12 alternates the two nibbles: 1, 2, 1,
    // 2, 1.
    BmpSpec r4 = spec(4, 5, 2);
    r4.compression = 2;
    r4.palette = {kGrey, kRed, kGreen, kBlue, kWhite};
    r4.colorsUsed = static_cast<uint32_t>(r4.palette.size());
    c.push_back({"RLE4 absolute nibbles and alternating runs",
                 makeBmp(r4, {0, 3, 0x12, 0x30, 2, 0x44, 0, 0, 5, 0x12, 0, 1}), 5, 2,
                 {kRed, kGreen, kRed, kGreen, kRed, kRed, kGreen, kBlue, kWhite, kWhite}});
  }
  return c;
}

TEST(BmpDecoder, DecodesEveryVariant) {
  for (const GoodCase& c : goodCases()) {
    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::decodeImage(c.file.data(), c.file.size(), img, &error)) << c.name << ": " << error;
    EXPECT_TRUE(sameImage(img, c.width, c.height, c.pixels)) << c.name;
  }
}

TEST(BmpDecoder, RejectsMalformedFiles) {
  BmpSpec s24;
  s24.width = 3;
  s24.height = 2;
  // 78 bytes: 54 of headers and two rows of 12. Most of the header cases below damage this file in
  // one place only, so that one fault is the reason for refusal.
  const std::vector<uint8_t> good = makeBmp(s24, packRows(24, kRgb, false));
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  // Offsets used below: 10 is the pixel offset, 14 the header size, 18 the width and 22 the
  // height.
  auto with = [&](size_t at, uint32_t v) { return imagetest::patched(good, at, v); };
  auto bmp = [](uint32_t bpp, int32_t w, int32_t h, uint32_t compression, uint32_t colorsUsed,
                std::vector<uint32_t> palette, std::vector<uint8_t> data) {
    BmpSpec s;
    s.bpp = bpp;
    s.width = w;
    s.height = h;
    s.compression = compression;
    s.colorsUsed = colorsUsed;
    s.palette = std::move(palette);
    // makeBmp() reads three masks for this compression.
    if (compression == 3) s.masks = {0xF800, 0x07E0, 0x001F};
    return makeBmp(s, data);
  };
  const std::vector<uint32_t> pal4 = {kGrey, kRed, kGreen, kBlue};
  // Six palette entries take bytes 54 to 77. The case below keeps 8 of those bytes, which is two
  // entries.
  const std::vector<uint8_t> palCut = bmp(8, 3, 2, 0, 6, kPalette, packRows(8, kIndices, false));
  // 8192 x 8193 is 67117056 pixels, just over 8192 x 8192, with each side below 16384; its data is
  // a bare end code, so only the size is at issue. INT32_MIN is a height whose sign cannot be
  // turned round in 32 bits. The run cases go one step too far, such as 5 pixels in a row of 4.
  const std::vector<BadInput> cases = {
      {"empty", {}},
      {"file header only", cut(14)},
      {"info header cut", cut(30)},
      {"no pixel data", cut(54)},
      {"pixel data cut", cut(good.size() - 4)},
      {"pixel offset past the end", with(10, 0xFFFFFFF0u)},
      {"12-byte core header", with(14, 12)},
      {"64-byte header", with(14, 64)},
      {"width 0", with(18, 0)},
      {"height 0", with(22, 0)},
      {"negative width", with(18, static_cast<uint32_t>(-3))},
      {"width above 16384", with(18, 16385)},
      {"8192 x 8193 pixels", bmp(8, 8192, 8193, 1, 4, pal4, {0, 1})},
      {"height INT32_MIN", with(22, 0x80000000u)},
      {"7 bits per pixel", bmp(7, 3, 2, 0, 0, {}, packRows(8, kIndices, false))},
      {"JPEG compression", bmp(24, 3, 2, 4, 0, {}, packRows(24, kRgb, false))},
      {"RLE8 with 24 bits", bmp(24, 3, 2, 1, 0, {}, packRows(24, kRgb, false))},
      {"RLE8 top-down", bmp(8, 2, -1, 1, 4, pal4, {2, 1, 0, 1})},
      {"bit fields with 24 bits", bmp(24, 3, 2, 3, 0, {}, packRows(24, kRgb, false))},
      {"palette of 300 colours", bmp(8, 3, 2, 0, 300, padded(kPalette, 300), packRows(8, kIndices, false))},
      {"palette cut short", std::vector<uint8_t>(palCut.begin(), palCut.begin() + 54 + 8)},
      {"8-bit index past the palette", bmp(8, 3, 2, 0, 2, {kRed, kGreen}, packRows(8, {{0, 1, 5}, {0, 0, 0}}, false))},
      {"4-bit index past the palette", bmp(4, 3, 1, 0, 4, pal4, packRows(4, {{0, 15, 1}}, false))},
      {"RLE8 run past the row", bmp(8, 4, 1, 1, 4, pal4, {5, 1, 0, 1})},
      {"RLE8 absolute run past the row", bmp(8, 4, 1, 1, 4, pal4, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1})},
      {"RLE8 delta past the row", bmp(8, 4, 2, 1, 4, pal4, {0, 2, 5, 0, 1, 1, 0, 1})},
      {"RLE8 delta past the image", bmp(8, 4, 2, 1, 4, pal4, {0, 2, 0, 5, 0, 1})},
      {"RLE8 run after the last line", bmp(8, 2, 1, 1, 4, pal4, {2, 1, 0, 0, 1, 1, 0, 1})},
      {"RLE8 without its end", bmp(8, 2, 2, 1, 4, pal4, {2, 1})},
      {"RLE8 absolute run cut short", bmp(8, 8, 1, 1, 4, pal4, {0, 5, 1, 1})},
      {"RLE8 delta cut short", bmp(8, 8, 1, 1, 4, pal4, {0, 2, 1})},
      {"RLE8 index past the palette", bmp(8, 2, 1, 1, 4, pal4, {2, 9, 0, 1})},
      {"RLE4 run past the row", bmp(4, 3, 1, 2, 4, pal4, {4, 0x12, 0, 1})},
      {"RLE4 index past the palette", bmp(4, 3, 1, 2, 4, pal4, {3, 0x1F, 0, 1})},
  };
  // Calls the BMP decoder directly, so a refusal comes from it and not from the choice of format
  // in decodeImage().
  imagetest::expectAllRejected(platform::decodeBmp, cases);
}

}  // namespace
