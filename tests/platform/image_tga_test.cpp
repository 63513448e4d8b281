// TGA: colour-mapped, true-colour and grey images, raw and run-length
// encoded, every origin, built by hand.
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

// The header fields are independent of each other and of the stored bytes, so a test can describe
// a contradictory file, such as a map shorter than `mapLength` says.
struct TgaSpec {
  uint32_t type = 2;
  uint32_t depth = 24;
  uint32_t descriptor = 0;
  uint32_t width = 0, height = 0;
  uint32_t mapType = 0, mapFirst = 0, mapLength = 0, mapBits = 0;
  std::vector<uint8_t> map;  // stored entries
  std::string id;
};

// Writes the 18-byte header, then the id, the map and the pixel data, in the order the format
// requires. Nothing is checked, and the id's length is cut to one byte, so ids must stay below 256
// characters.
std::vector<uint8_t> makeTga(const TgaSpec& s, const std::vector<uint8_t>& data) {
  Bytes b;
  b.u8(static_cast<uint32_t>(s.id.size())).u8(s.mapType).u8(s.type);
  b.u16(s.mapFirst).u16(s.mapLength).u8(s.mapBits);
  b.u16(0).u16(0).u16(s.width).u16(s.height).u8(s.depth).u8(s.descriptor);
  return b.str(s.id).raw(s.map).raw(data).v;
}

// Expected pixels are written as ARGB. kTeal has three different channel values, so any swap of
// channels changes it.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                   kBlack = 0xFF000000u, kTeal = 0xFF336699u;
// The 3x2 test picture, top row first.
const std::vector<uint32_t> kPicture = {kRed, kGreen, kBlue, kWhite, kBlack, kTeal};

// 24-bit B, G, R bytes of the picture's rows, bottom row first or top row first.
const std::vector<uint8_t> kBgrBottomUp = {255, 255, 255, 0, 0, 0, 0x99, 0x66, 0x33, 0, 0, 255, 0, 255, 0, 255, 0, 0};
const std::vector<uint8_t> kBgrTopDown = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0x99, 0x66, 0x33};

// In the descriptor, 0x20 puts the first row at the top, 0x10 puts the first column at the right,
// and the low four bits give the number of alpha bits. The default size fits kPicture.
TgaSpec spec(uint32_t type, uint32_t depth, uint32_t descriptor, uint32_t w = 3, uint32_t h = 2) {
  TgaSpec s;
  s.type = type;
  s.depth = depth;
  s.descriptor = descriptor;
  s.width = w;
  s.height = h;
  return s;
}

TgaSpec mapped(uint32_t type, uint32_t first, uint32_t descriptor = 0x20) {
  // A 24-bit map of the picture's colours, starting at index `first`.
  TgaSpec s = spec(type, 8, descriptor);
  // Stored indices count from `first`: with first = 10, index 10 picks entry 0 and index 15 picks
  // entry 5.
  s.mapType = 1;
  s.mapFirst = first;
  // Six entries of 3 bytes match the 18 bytes below. They follow the order of kPicture, so indices
  // 0 to 5 from the top left draw that picture.
  s.mapLength = 6;
  s.mapBits = 24;
  s.map = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0x99, 0x66, 0x33};
  return s;
}

TEST(TgaDecoder, DecodesEveryVariant) {
  TgaSpec withId = spec(2, 24, 0);
  // These five bytes must be skipped before the pixels, or each colour would be read from the
  // wrong offset.
  withId.id = "hello";
  // A true-colour image may still carry a map. Its two one-byte entries have to be stepped over,
  // using the length and entry size from the header.
  TgaSpec unusedMap = spec(2, 24, 0x20);
  unusedMap.mapType = 1;
  unusedMap.mapLength = 2;
  unusedMap.mapBits = 8;  // an entry size only a mapped image would have to support
  unusedMap.map = {1, 2};
  // The first index, 300, doesn't fit in a byte, so this needs two-byte indices. The pixel bytes
  // 2D 01 and 2C 01 are 301 and 300, which pick red and then teal. The map's alpha of 0x80 is
  // dropped because the descriptor declares no alpha bits.
  TgaSpec map16 = spec(1, 16, 0x20, 2, 1);
  map16.mapType = 1;
  map16.mapFirst = 300;
  map16.mapLength = 2;
  map16.mapBits = 32;
  map16.map = {0x99, 0x66, 0x33, 0x80, 0, 0, 255, 255};
  // The entries are the little-endian words 0x001F, blue, and 0x7C00, red. Indices 1 and 0
  // therefore give red, then blue.
  TgaSpec map15 = spec(1, 8, 0x20, 2, 1);
  map15.mapType = 1;
  map15.mapLength = 2;
  map15.mapBits = 15;
  map15.map = {0x1F, 0x00, 0x00, 0x7C};

  // In the 16-bit cases, bytes 04 C1 form 0xC104: alpha bit 1, red 16, green 8, blue 4. In the
  // run-length cases the top bit of a packet byte marks a run and the low seven bits hold the
  // count minus one, so 0x81 repeats one value twice, 0x01 precedes two separate values and 0x85
  // repeats one value six times.
  const std::vector<GoodCase> cases = {
      {"24-bit bottom-left origin", makeTga(spec(2, 24, 0), kBgrBottomUp), 3, 2, kPicture},
      {"24-bit top-left origin", makeTga(spec(2, 24, 0x20), kBgrTopDown), 3, 2, kPicture},
      {"24-bit with an image id", makeTga(withId, kBgrBottomUp), 3, 2, kPicture},
      {"24-bit with an unused colour map", makeTga(unusedMap, kBgrTopDown), 3, 2, kPicture},
      {"24-bit bottom-right origin", makeTga(spec(2, 24, 0x10), {0x99, 0x66, 0x33, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255}), 3, 2, kPicture},
      {"24-bit top-right origin", makeTga(spec(2, 24, 0x30), {255, 0, 0, 0, 255, 0, 0, 0, 255, 0x99, 0x66, 0x33, 0, 0, 0, 255, 255, 255}), 3, 2, kPicture},
      {"32-bit with 8 alpha bits", makeTga(spec(2, 32, 0x28, 2, 1), {0, 0, 255, 0x80, 0x99, 0x66, 0x33, 0}), 2, 1, {0x80FF0000u, 0x00336699u}},
      {"32-bit without alpha bits is opaque", makeTga(spec(2, 32, 0x20, 2, 1), {0, 0, 255, 0x80, 0x99, 0x66, 0x33, 0}), 2, 1, {kRed, kTeal}},
      // A-R5-G5-B5: 16/31 -> 132, 8/31 -> 66, 4/31 -> 33.
      {"16-bit with its alpha bit", makeTga(spec(2, 16, 0x21, 3, 1), {0x00, 0xFC, 0x00, 0x7C, 0x04, 0xC1}), 3, 1, {kRed, 0x00FF0000u, 0xFF844221u}},
      {"16-bit without alpha bits", makeTga(spec(2, 16, 0x20, 2, 1), {0x00, 0x7C, 0x04, 0x41}), 2, 1, {kRed, 0xFF844221u}},
      {"15-bit", makeTga(spec(2, 15, 0x20, 2, 1), {0xE0, 0x83, 0x1F, 0x00}), 2, 1, {kGreen, kBlue}},
      {"8-bit grey", makeTga(spec(3, 8, 0x20, 3, 1), {0, 0x80, 255}), 3, 1, {kBlack, 0xFF808080u, kWhite}},
      {"colour-mapped, first index 0", makeTga(mapped(1, 0), {0, 1, 2, 3, 4, 5}), 3, 2, kPicture},
      {"colour-mapped, first index 10", makeTga(mapped(1, 10), {10, 11, 12, 13, 14, 15}), 3, 2, kPicture},
      {"colour-mapped, 16-bit indices, 32-bit map", makeTga(map16, {0x2D, 0x01, 0x2C, 0x01}), 2, 1, {kRed, kTeal}},
      {"colour-mapped, 15-bit map", makeTga(map15, {1, 0}), 2, 1, {kRed, kBlue}},
      // A run of 2, a raw packet of 2 across the row end, a run of 2.
      {"RLE true colour, packets across rows",
       makeTga(spec(10, 24, 0x20), {0x81, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0, 0x81, 0x99, 0x66, 0x33}), 3, 2,
       {kRed, kRed, kGreen, kBlue, kTeal, kTeal}},
      {"RLE colour-mapped", makeTga(mapped(9, 0, 0), {0x82, 3, 0x02, 0, 1, 2}), 3, 2, {kRed, kGreen, kBlue, kWhite, kWhite, kWhite}},
      {"RLE grey, one run for all", makeTga(spec(11, 8, 0x20), {0x85, 0x40}), 3, 2, std::vector<uint32_t>(6, 0xFF404040u)},
  };
  // The files go through decodeImage, so each case also needs its header to be recognised as TGA,
  // a format that has no signature at its start.
  expectAllDecode(cases);
}

TEST(TgaDecoder, RejectsMalformedFiles) {
  // This file decodes as it stands, so the cases that cut it fail because of the cut.
  const std::vector<uint8_t> good = makeTga(spec(2, 24, 0), kBgrBottomUp);
  TgaSpec badMapBits = mapped(1, 0);
  badMapBits.mapBits = 12;
  // Ten bytes remain of the 18 the header promises. The case adds no pixel data, which could
  // otherwise be taken for the missing entries.
  TgaSpec shortMap = mapped(1, 0);
  shortMap.map.resize(10);
  // The image type still asks for a map, and `mapLength` still says 6, but the map type says there
  // is none.
  TgaSpec noMap = mapped(1, 0);
  noMap.mapType = 0;
  noMap.map.clear();
  TgaSpec mapType2 = spec(2, 24, 0);
  mapType2.mapType = 2;
  TgaSpec longId = spec(2, 24, 0);
  // Keeping 100 bytes of this file leaves the header and 82 of the 200 id bytes.
  longId.id = std::string(200, 'x');
  const std::vector<uint8_t> idFile = makeTga(longId, kBgrBottomUp);
  // A 3x2 image holds six pixels, so the run 0x86 and the raw packet 0x06, seven pixels each, go
  // one past the end. The raw case supplies all seven values, so missing data can't be the cause.
  // In the cut case, 0x82 gives three pixels and then 0x02 promises three values where one
  // follows.
  const std::vector<BadInput> cases = {
      {"empty", {}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"image id cut", std::vector<uint8_t>(idFile.begin(), idFile.begin() + 100)},
      {"type 0 (no image)", makeTga(spec(0, 24, 0), kBgrBottomUp)},
      {"type 32", makeTga(spec(32, 24, 0), kBgrBottomUp)},
      {"colour map type 2", makeTga(mapType2, kBgrBottomUp)},
      {"true colour of 8 bits", makeTga(spec(2, 8, 0), kBgrBottomUp)},
      {"grey of 16 bits", makeTga(spec(3, 16, 0), kBgrBottomUp)},
      {"width 0", makeTga(spec(2, 24, 0, 0, 2), kBgrBottomUp)},
      {"height 0", makeTga(spec(2, 24, 0, 3, 0), kBgrBottomUp)},
      {"width above 16384", makeTga(spec(11, 8, 0, 20000, 1), std::vector<uint8_t>(400, 0xFF))},
      {"mapped without a map", makeTga(noMap, {0, 1, 2, 3, 4, 5})},
      {"map entries of 12 bits", makeTga(badMapBits, {0, 1, 2, 3, 4, 5})},
      {"map cut", makeTga(shortMap, {})},
      {"index past the map", makeTga(mapped(1, 0), {0, 1, 2, 3, 4, 6})},
      {"index below the first entry", makeTga(mapped(1, 10), {10, 11, 12, 13, 14, 9})},
      {"RLE index past the map", makeTga(mapped(9, 0), {0x85, 7})},
      {"RLE run past the image", makeTga(spec(11, 8, 0), {0x86, 1})},
      {"RLE raw packet past the image", makeTga(spec(11, 8, 0), {0x06, 1, 2, 3, 4, 5, 6, 7})},
      {"RLE data cut", makeTga(spec(11, 8, 0), {0x82, 1, 0x02, 1})},
      {"RLE run value cut", makeTga(spec(10, 24, 0), {0x85, 1, 2})},
  };
  // decodeTga is called directly, so a refusal comes from the TGA decoder and not from format
  // detection.
  imagetest::expectAllRejected(platform::decodeTga, cases);
}

}  // namespace
