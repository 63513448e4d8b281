// DDS: uncompressed surfaces by bit masks, and DXT1, DXT3 and DXT5 blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "image_test_util.h"
#include "platform/image.h"
#include "platform/image_formats.h"

namespace {

using imagetest::BadInput;
using imagetest::expectAllDecode;
using imagetest::GoodCase;
using imagetest::Bytes;
using imagetest::sameImage;

// These pixel format bits choose the decoding path: kFourCc by the four-letter code, kRgb by the
// masks. The "X8R8G8B8 is opaque" case passes an alpha mask without kAlphaPixels and expects alpha
// 255, so the flag decides whether alpha is read, not the mask.
constexpr uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40;

// The defaults describe a 4x4 DXT1 image, for which a single 8-byte block is complete data, so a
// test sets only the fields it varies.
struct DdsSpec {
  uint32_t width = 4, height = 4;
  uint32_t pfFlags = kFourCc;
  std::string fourCc = "DXT1";
  uint32_t bitCount = 0;
  // Order matters: red, green, blue, alpha, written to the header in just this order.
  uint32_t masks[4] = {};
};

// Builds the 4-byte signature and the 124-byte header, so the data starts at byte 128. The length
// of the data is not compared with the size in the spec, which lets the rejection test make files
// that are too short.
std::vector<uint8_t> makeDds(const DdsSpec& s, const std::vector<uint8_t>& data) {
  Bytes b;
  // Height comes before width: they land at offsets 12 and 16, the places RejectsMalformedFiles
  // patches. Moving a field here means changing those offsets too.
  b.str("DDS ").u32(124).u32(0x1007).u32(s.height).u32(s.width).u32(0).u32(0).u32(1).zeros(44);
  // An empty code still has to fill its four bytes, or the bit count and the masks after it would
  // move.
  b.u32(32).u32(s.pfFlags).str(s.fourCc.empty() ? std::string(4, '\0') : s.fourCc).u32(s.bitCount);
  for (uint32_t m : s.masks) b.u32(m);
  b.u32(0x1000).zeros(16);
  return b.raw(data).v;
}

// The image is 3x1, so the data is one row of three pixels: 12 bytes at 32 bits, 9 at 24 and 6 at
// 16. Flags and masks are passed apart so that a case can give a mask without its flag.
DdsSpec rgbSpec(uint32_t bits, uint32_t flags, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  DdsSpec s;
  s.width = 3;
  s.height = 1;
  s.pfFlags = flags;
  // Clears the default "DXT1", so that the masks alone describe the pixels.
  s.fourCc = "";
  s.bitCount = bits;
  s.masks[0] = r;
  s.masks[1] = g;
  s.masks[2] = b;
  s.masks[3] = a;
  return s;
}

// A colour block: two 5-6-5 end points and sixteen 2-bit indices, row by row.
std::vector<uint8_t> colorBlock(uint16_t c0, uint16_t c1, const uint32_t (&indices)[16]) {
  uint32_t bits = 0;
  // Pixel i takes bits 2i and 2i+1, the first pixel lowest, so a row 0, 1, 2, 3 becomes the byte
  // 0xE4. An index above 3 would spill into the next pixel's bits.
  for (uint32_t i = 0; i < 16; ++i) bits |= indices[i] << (2 * i);
  return Bytes().u16(c0).u16(c1).u32(bits).v;
}

// Four pixels in a row take the indices 0, 1, 2, 3.
constexpr uint32_t kRamp[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

std::vector<uint32_t> rows(const std::vector<uint32_t>& four) {
  std::vector<uint32_t> out;
  for (int y = 0; y < 4; ++y) out.insert(out.end(), four.begin(), four.end());
  return out;
}

// Rounds to nearest: 255 * 6 / 7.0 is 218.57 and gives 219, where integer division would give 218.
uint32_t rounded(double v) { return static_cast<uint32_t>(std::lround(v)); }

TEST(DdsDecoder, DecodesBlockFormats) {
  // As 5-6-5 numbers red is greater than blue, so the order in which the two go to colorBlock
  // picks the DXT1 mode.
  const uint16_t red = 0xF800, blue = 0x001F;
  std::vector<GoodCase> cases;
  // c0 > c1: four opaque colours, two of them a third of the way between.
  cases.push_back({"DXT1 four colours", makeDds(DdsSpec{}, colorBlock(red, blue, kRamp)), 4, 4,
                   rows({0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu})});
  // c0 <= c1: three colours and transparent black.
  cases.push_back({"DXT1 one-bit alpha", makeDds(DdsSpec{}, colorBlock(blue, red, kRamp)), 4, 4,
                   rows({0xFF0000FFu, 0xFFFF0000u, 0xFF800080u, 0x00000000u})});
  {
    // 5x3: two blocks, the texels outside the image dropped. 16/31 -> 132, 32/63 -> 130, 8/31 -> 66.
    uint32_t zeros[16] = {}, ones[16];
    for (uint32_t& v : ones) v = 1;
    Bytes data;
    // The first block uses only its first end point and the second only its black one, so column 4
    // shows whether the second block was read and put in the right place.
    data.raw(colorBlock((16 << 11) | (32 << 5) | 8, 0, zeros)).raw(colorBlock(red, 0, ones));
    DdsSpec s;
    s.width = 5;
    s.height = 3;
    std::vector<uint32_t> px;
    for (int y = 0; y < 3; ++y) px.insert(px.end(), {0xFF848242u, 0xFF848242u, 0xFF848242u, 0xFF848242u, 0xFF000000u});
    cases.push_back({"DXT1 5x3 partial blocks", makeDds(s, data.v), 5, 3, px});
  }
  {
    // Explicit 4-bit alpha 0..15; the colour block is always four-colour.
    uint32_t threes[16];
    for (uint32_t& v : threes) v = 3;
    Bytes data;
    // With blue first c0 is below c1, and in DXT1 index 3 would then be transparent black. Here it
    // must be two thirds red and one third blue, 0xAA0055. The alpha bytes hold the earlier pixel
    // in the low half: 0x10 is alpha 0, then 1.
    data.raw({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}).raw(colorBlock(blue, red, threes));
    DdsSpec s;
    s.fourCc = "DXT3";
    std::vector<uint32_t> px;
    // Multiplying by 17 repeats the four bits, so 1 becomes 0x11 and 15 becomes 0xFF.
    for (uint32_t i = 0; i < 16; ++i) px.push_back((i * 17u) << 24 | 0xAA0055u);
    cases.push_back({"DXT3", makeDds(s, data.v), 4, 4, px});
  }
  {
    // Two blocks: a0 > a1 (eight alphas) and a0 < a1 (six, then 0 and 255).
    uint64_t bits = 0;
    // Sixteen 3-bit indices need 48 bits, so each is widened before the shift; the last one moves
    // up by 45. Taken low byte first they give 88 C6 FA twice.
    for (uint32_t i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(i % 8) << (3 * i);
    std::vector<uint8_t> indexBytes;
    for (int k = 0; k < 6; ++k) indexBytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    uint32_t zeros[16] = {};
    const std::vector<uint8_t> white = colorBlock(0xFFFF, 0, zeros);
    Bytes data;
    data.raw({255, 0}).raw(indexBytes).raw(white).raw({0, 255}).raw(indexBytes).raw(white);
    // Indices 0 and 1 are the end points themselves; 2 to 7 step from a0 down to a1 in sevenths.
    const uint32_t eight[8] = {255, 0, rounded(255 * 6 / 7.0), rounded(255 * 5 / 7.0), rounded(255 * 4 / 7.0),
                               rounded(255 * 3 / 7.0), rounded(255 * 2 / 7.0), rounded(255 / 7.0)};
    // Here the steps are fifths, 255 / 5 = 51, and indices 6 and 7 are the fixed values 0 and 255.
    const uint32_t six[8] = {0, 255, 51, 102, 153, 204, 0, 255};
    std::vector<uint32_t> px;
    // Blocks are stored one after the other but pixels are expected row by row, so each image row
    // takes four pixels from the first block and then four from the second.
    for (uint32_t y = 0; y < 4; ++y) {
      for (uint32_t x = 0; x < 4; ++x) px.push_back(eight[(y * 4 + x) % 8] << 24 | 0xFFFFFFu);
      for (uint32_t x = 0; x < 4; ++x) px.push_back(six[(y * 4 + x) % 8] << 24 | 0xFFFFFFu);
    }
    DdsSpec s;
    s.fourCc = "DXT5";
    s.width = 8;
    cases.push_back({"DXT5 both alpha modes", makeDds(s, data.v), 8, 4, px});
  }
  expectAllDecode(cases);
}

TEST(DdsDecoder, DecodesUncompressedByMasks) {
  // Narrow channels are stretched to the full range: 0x1234 in A4R4G4B4 becomes 0x11223344. A
  // pixel with alpha 0 keeps its colour, and 24-bit pixels lie in the file with the lowest byte,
  // here blue, first.
  const std::vector<GoodCase> cases = {
      {"A8R8G8B8", makeDds(rgbSpec(32, kRgb | kAlphaPixels, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), Bytes().u32(0x80FF0000).u32(0x0000FF00).u32(0xFF336699).v),
       3, 1, {0x80FF0000u, 0x0000FF00u, 0xFF336699u}},
      {"X8R8G8B8 is opaque", makeDds(rgbSpec(32, kRgb, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), Bytes().u32(0x80FF0000).u32(0x0000FF00).u32(0x00336699).v),
       3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF336699u}},
      {"A8B8G8R8", makeDds(rgbSpec(32, kRgb | kAlphaPixels, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), Bytes().u32(0x800000FF).u32(0x0000FF00).u32(0xFF996633).v),
       3, 1, {0x80FF0000u, 0x0000FF00u, 0xFF336699u}},
      {"R8G8B8", makeDds(rgbSpec(24, kRgb, 0xFF0000, 0xFF00, 0xFF, 0), {0, 0, 255, 0, 255, 0, 0x99, 0x66, 0x33}),
       3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF336699u}},
      {"R5G6B5", makeDds(rgbSpec(16, kRgb, 0xF800, 0x07E0, 0x001F, 0), Bytes().u16(0xF800).u16(0x07E0).u16((16 << 11) | (32 << 5) | 8).v),
       3, 1, {0xFFFF0000u, 0xFF00FF00u, 0xFF848242u}},
      {"A1R5G5B5", makeDds(rgbSpec(16, kRgb | kAlphaPixels, 0x7C00, 0x03E0, 0x001F, 0x8000), Bytes().u16(0xFC00).u16(0x03E0).u16(0x801F).v),
       3, 1, {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu}},
      {"A4R4G4B4", makeDds(rgbSpec(16, kRgb | kAlphaPixels, 0x0F00, 0x00F0, 0x000F, 0xF000), Bytes().u16(0x8F00).u16(0xF0F0).u16(0x1234).v),
       3, 1, {0x88FF0000u, 0xFF00FF00u, 0x11223344u}},
  };
  expectAllDecode(cases);
}

TEST(DdsDecoder, RejectsMalformedFiles) {
  // The byte count is given apart from the size, so a case can be short by one byte or by a block.
  // DXT1 takes 8 bytes a block and the others 16: 5x4 in DXT1 needs 16 bytes, 8x8 in DXT5 needs
  // 64.
  auto dxt = [](const char* fourCc, uint32_t w, uint32_t h, size_t bytes) {
    DdsSpec s;
    s.fourCc = fourCc;
    s.width = w;
    s.height = h;
    return makeDds(s, std::vector<uint8_t>(bytes, 0x55));
  };
  const std::vector<uint8_t> good = dxt("DXT1", 4, 4, 8);
  // Changes one header field of a file that is otherwise complete, so that field alone is the
  // reason to refuse it.
  auto with = [&](size_t at, uint32_t v) { return imagetest::patched(good, at, v); };
  const std::vector<BadInput> cases = {
      {"empty", {}},
      {"signature only", Bytes().str("DDS ").v},
      {"bad signature", with(0, 0x5F534444)},
      {"header size 100", with(4, 100)},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"height 0", with(12, 0)},
      {"width 0", with(16, 0)},
      {"width above 16384", with(16, 20000)},
      {"8192 x 8193 pixels", dxt("DXT1", 8192, 8193, 0)},
      {"DXT1 block one byte short", dxt("DXT1", 4, 4, 7)},
      {"DXT1 second block missing", dxt("DXT1", 5, 4, 8)},
      {"DXT3 block one byte short", dxt("DXT3", 4, 4, 15)},
      {"DXT5 block one byte short", dxt("DXT5", 8, 8, 63)},
      {"DXT5 without blocks", dxt("DXT5", 4, 4, 0)},
      {"DXT2 (premultiplied)", dxt("DXT2", 4, 4, 16)},
      {"unknown four-cc", dxt("ABCD", 4, 4, 16)},
      {"8-bit RGB", makeDds(rgbSpec(8, kRgb, 0xE0, 0x1C, 0x03, 0), {1, 2, 3})},
      {"RGB pixels cut", makeDds(rgbSpec(32, kRgb, 0xFF0000, 0xFF00, 0xFF, 0), std::vector<uint8_t>(11, 0))},
      {"no pixel format flags", makeDds(rgbSpec(32, 0, 0xFF0000, 0xFF00, 0xFF, 0), std::vector<uint8_t>(12, 0))},
  };
  imagetest::expectAllRejected(platform::decodeDds, cases);
}

}  // namespace
