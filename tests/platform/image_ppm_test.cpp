// PPM and PGM, plain and raw, with comments and large maxvals.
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

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PpmDecoder, DecodesEveryVariant) {
  // Samples are scaled from 0..maxval to 0..255 and rounded: with maxval 1000, 0x01F4 is 500,
  // which gives 127.5 and so 0x80. A maxval above 255 makes each raw sample two bytes, even when
  // it is far below 65535. In raw files a single white space byte, here a newline or a tab, ends
  // the header and the samples start right after it.
  const std::vector<GoodCase> cases = {
      {"P6 maxval 255", Bytes().str("P6\n2 1\n255\n").raw({255, 0, 0, 0x33, 0x66, 0x99}).v, 2, 1,
       {0xFFFF0000u, 0xFF336699u}},
      {"P6 comments between every token",
       Bytes().str("P6#a\n# b\n2#c\n 1 # d\n255\t").raw({0, 255, 0, 0, 0, 255}).v, 2, 1,
       {0xFF00FF00u, 0xFF0000FFu}},
      // 65535-based samples as two big-endian bytes: 0x8000 -> 128, 0x0101 -> 1.
      {"P6 maxval 65535", Bytes().str("P6 1 1 65535\n").raw({0xFF, 0xFF, 0x80, 0x00, 0x01, 0x01}).v, 1, 1,
       {0xFFFF8001u}},
      {"P5 maxval 255", Bytes().str("P5\n3 1\n255\n").raw({0, 0x80, 255}).v, 3, 1,
       {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}},
      {"P5 maxval 1000", Bytes().str("P5 2 1 1000\n").raw({0x03, 0xE8, 0x01, 0xF4}).v, 2, 1,
       {0xFFFFFFFFu, 0xFF808080u}},
      // maxval 15: 15 -> 255, 7 -> 119, 1 -> 17.
      {"P3 maxval 15 with comments", text("P3\n# made by hand\n2 2\n15\n15 0 0  0 15 0\n# row two\n7 7 7 1 0 15\n"), 2, 2,
       {0xFFFF0000u, 0xFF00FF00u, 0xFF777777u, 0xFF1100FFu}},
      {"P2 maxval 65535", text("P2 3 1 65535 65535 0 32768"), 3, 1, {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u}},
      {"P2 maxval 1", text("P2\r\n2 1\r\n1\r\n0 1\r\n"), 2, 1, {0xFF000000u, 0xFFFFFFFFu}},
  };
  expectAllDecode(cases);
}

TEST(PpmDecoder, RejectsMalformedFiles) {
  // Several inputs would pass a looser reader: "P61 1 255" reads as P6, 1, 1, 255 if no space is
  // asked for after the kind. 9000 x 9000 keeps each side below 16384 but makes 81 million pixels.
  // The raw cuts are one byte short, 5 of 6 and 3 of 4, and 0x03E9 is 1001, just one above its
  // maxval, after a first sample that is exactly at the limit.
  const std::vector<BadInput> cases = {
      {"empty", {}},
      {"signature only", text("P6")},
      {"P7", text("P7 1 1 255\n\x01\x02\x03")},
      {"no space after the kind", text("P61 1 255\n\x01\x02\x03")},
      {"missing height", text("P6 1")},
      {"missing maxval", text("P6 1 1\n")},
      {"maxval 0", text("P5 1 1 0\n\x00")},
      {"maxval 65536", text("P5 1 1 65536\n\x00\x00")},
      {"negative width", text("P2 -1 1 255 0")},
      {"width 0", text("P5 0 1 255\n")},
      {"height 0", text("P5 1 0 255\n")},
      {"sides of 20000", text("P5 20000 20000 255\n\x01")},
      {"9000 x 9000 pixels", text("P2 9000 9000 1\n0")},
      {"number overflowing 64 bits", text("P5 99999999999999999999999 1 255\n\x01")},
      {"no white space after maxval", text("P5 1 1 255")},
      {"raw pixels cut", Bytes().str("P6 2 1 255\n").raw({1, 2, 3, 4, 5}).v},
      {"raw 16-bit pixels cut", Bytes().str("P5 2 1 65535\n").raw({1, 2, 3}).v},
      {"raw sample above maxval", Bytes().str("P5 2 1 1000\n").raw({0x03, 0xE8, 0x03, 0xE9}).v},
      {"plain samples missing", text("P3 2 1 255 1 2 3 4 5")},
      {"plain sample above maxval", text("P2 2 1 15 3 16")},
      {"plain sample not a number", text("P2 2 1 15 3 x")},
  };
  // Calls the PPM decoder directly, so even the empty file and the wrong signature reach it
  // without a choice of format before.
  imagetest::expectAllRejected(platform::decodePpm, cases);
}

}  // namespace
