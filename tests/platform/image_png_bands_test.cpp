// PNGs whose data is cut into bands (the data builder's large sheets):
// decoded a band per thread, they give exactly what the serial decode gives;
// a band table that does not fit the data leaves the file to the serial one.
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "platform/image.h"
#include "platform/image_formats.h"
#include "writers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Same size and the same texels.
::testing::AssertionResult sameImage(const platform::Image& a, const platform::Image& b) {
  return imagetest::sameImage(a, b.width, b.height, b.pixels);
}

// Neither side is a power of two, so the texture form has to grow the picture to 64x64.
constexpr uint32_t W = 37, H = 50, BAND_ROWS = 8;  // 7 bands, the last of 2 rows
constexpr uint32_t KEY = 0xFF00FF00u;

// Smooth runs, noise, translucent texels and the colour key, so that every
// filter is chosen somewhere.
std::vector<uint32_t> picture() {
  std::vector<uint32_t> px(W * H);
  // A fixed start makes each call return the same picture, which lets the test call picture()
  // again for the expected pixels.
  uint32_t state = 99;
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      state = state * 214013u + 2531011u;
      // The largest values are 216, 245 and 255, so no channel runs over into its neighbour.
      uint32_t v = 0xFF000000u | (x * 6) << 16 | (y * 5) << 8 | ((x + y) * 3 & 0xFF);
      // About one texel in seven becomes noise with an alpha of at most 127.
      if ((state >> 16) % 7 == 0) v = (state & 0x7F000000u) | (state >> 8 & 0xFFFFFF);
      // Set last so that noise cannot replace it; 4 columns by 6 rows give 24 key texels.
      if (x % 11 == 3 && y % 9 == 4) v = KEY;
      px[y * W + x] = v;
    }
  return px;
}

// Positions are offsets, not pointers, so they hold for any copy of the file whose earlier bytes
// keep their places. The type is at + 4, the data at + 8 and the CRC right after the data, 12 +
// length bytes in all.
struct Chunk {
  size_t at;  // of its length field
  std::string type;
  uint32_t length;
};

uint32_t be32(const uint8_t* p) {
  // Each byte is widened first: shifted as an int, a top byte of 0x80 or more would overflow.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
void setBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::vector<Chunk> chunksOf(const Bytes& png) {
  std::vector<Chunk> out;
  // Starts after the 8-byte signature and goes on while a smallest chunk of 12 bytes fits. Lengths
  // are taken as they stand, so the file must be a whole PNG.
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = be32(&png[at]);
    out.push_back({at, std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8), length});
    at += 12 + size_t{length};
  }
  return out;
}

// Gives the first chunk of the type, as a reference into the caller's list. If there is none the
// test fails but goes on with the first chunk, so the list must not be empty.
const Chunk& find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks)
    if (c.type == type) return c;
  ADD_FAILURE() << "no " << type;
  return chunks.front();
}

void fixCrc(Bytes& png, const Chunk& c) {
  // A PNG chunk's CRC covers type and data but not the length field, hence the start at + 4 and
  // the 4 extra bytes.
  setBe32(&png[c.at + 8 + c.length],
          static_cast<uint32_t>(crc32(0, &png[c.at + 4], c.length + 4)));
}

// The same file without its band table: only the serial decode can read it.
Bytes withoutBands(const Bytes& png) {
  // Copied, because the list is a temporary that is gone after this statement.
  const Chunk c = find(chunksOf(png), "nvBD");
  Bytes out = png;
  out.erase(out.begin() + static_cast<long>(c.at), out.begin() + static_cast<long>(c.at + 12 + c.length));
  return out;
}

TEST(BandedPng, DecodesInBandsToWhatTheSerialDecodeGives) {
  const Bytes png = databuild::encodeBandedPng(W, H, picture(), BAND_ROWS);
  ASSERT_FALSE(png.empty());
  const Bytes plain = withoutBands(png);

  platform::Image banded, serial;
  ASSERT_TRUE(platform::decodeBandedPng(png.data(), png.size(), banded, nullptr));
  // The band decoder must refuse the plain file, which shows that the result compared below comes
  // from the serial path.
  ASSERT_FALSE(platform::decodeBandedPng(plain.data(), plain.size(), serial, nullptr));
  ASSERT_TRUE(platform::decodePng(plain.data(), plain.size(), serial));
  EXPECT_TRUE(sameImage(banded, serial));
  // Also compared with the source, since two decodes could agree and both be wrong.
  EXPECT_EQ(serial.pixels, picture());

  const platform::TextureForm form{KEY};
  platform::Image bandedTexture, serialTexture;
  ASSERT_TRUE(platform::decodeBandedPng(png.data(), png.size(), bandedTexture, &form));
  ASSERT_TRUE(platform::decodePngTexture(plain.data(), plain.size(), form, serialTexture));
  EXPECT_EQ(bandedTexture.width, 64u);
  EXPECT_EQ(bandedTexture.height, 64u);
  EXPECT_TRUE(sameImage(bandedTexture, serialTexture));
}

TEST(BandedPng, ABandTableThatDoesNotFitLeavesTheFileToTheSerialDecode) {
  const Bytes good = databuild::encodeBandedPng(W, H, picture(), BAND_ROWS);
  const std::vector<Chunk> chunks = chunksOf(good);
  const Chunk table = find(chunks, "nvBD");
  const Chunk firstData = find(chunks, "IDAT");
  // The count takes 4 bytes after the 8-byte chunk head. Each entry is 8 bytes, the first row and
  // then the offset, so entries + 8 is the second band's row and entries + 12 its offset.
  const size_t entries = table.at + 12;  // after the count
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
    bool serialReads;  // what libpng makes of the spoilt file
  };
  // Where fixCrc follows a change, the checksum is right again and the contents themselves must
  // give the file away. Damage to the table leaves the serial decode working, as libpng needs
  // nothing from that chunk; damage to the picture data must stop both.
  const std::vector<Case> cases = {
      {"band offset off by one", [&](Bytes& p) { setBe32(&p[entries + 8 + 4], be32(&p[entries + 8 + 4]) + 1); fixCrc(p, table); }, true},
      {"band offset past the data", [&](Bytes& p) { setBe32(&p[entries + 8 + 4], 0x7FFFFFFF); fixCrc(p, table); }, true},
      {"rows out of order", [&](Bytes& p) { setBe32(&p[entries + 8], H); fixCrc(p, table); }, true},
      {"first band not at row 0", [&](Bytes& p) { setBe32(&p[entries], 1); fixCrc(p, table); }, true},
      {"count larger than the table", [&](Bytes& p) { setBe32(&p[table.at + 8], 100); fixCrc(p, table); }, true},
      {"table's CRC wrong", [&](Bytes& p) { p[entries] ^= 1; }, true},
      {"a data byte changed, CRC mended", [&](Bytes& p) { p[firstData.at + 8 + 40] ^= 0x10; fixCrc(p, firstData); }, false},
      {"a data byte changed", [&](Bytes& p) { p[firstData.at + 8 + 40] ^= 0x10; }, false},
      {"cut short", [&](Bytes& p) { p.resize(p.size() - 20); }, false},
  };
  platform::Image serial;
  ASSERT_TRUE(platform::decodePng(withoutBands(good).data(), withoutBands(good).size(), serial));
  for (const Case& c : cases) {
    Bytes spoilt = good;
    c.spoil(spoilt);
    platform::Image img;
    EXPECT_FALSE(platform::decodeBandedPng(spoilt.data(), spoilt.size(), img, nullptr)) << c.name;
    // Reuses the image the failed band decode was given, as a caller falling back would, so
    // anything left in it must not show in the result.
    const bool read = platform::decodePng(spoilt.data(), spoilt.size(), img);
    EXPECT_EQ(read, c.serialReads) << c.name;
    if (read && c.serialReads) {
      EXPECT_TRUE(sameImage(img, serial)) << c.name;
    }
  }
}

}  // namespace
