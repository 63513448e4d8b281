// The shared image fixtures against independent readers, format detection,
// the colour key and power-of-two padding.
#include <SDL.h>
#include <gtest/gtest.h>


#include "harness/harness.h"
#include "image_test_util.h"
#include "platform/image.h"

namespace {

using imagetest::sameImage;

// Checks decodeImage on fixture files against pixels found without it, either through SDL's reader
// or straight from the file's bytes. It then checks the decoder's refusals, applyColorKey and
// padToPowerOfTwo on small inputs built in memory. Expected pictures are vectors of 0xAARRGGBB
// words, row by row from the top left, and go through sameImage, which wants the same size and the
// same channels.
std::vector<uint8_t> readFixture(const std::string& name) {
  return harness::readBytes(harness::fixturesDir() + "/public/images/" + name);
}

// SDL's own BMP reader, converted to ARGB, is the oracle for the BMP fixtures.
TEST(ImageFixtures, BmpMatchesSdl) {
  NV_REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    uint32_t width, height;
  };
  for (const Case& c : {Case{"white.bmp", 1, 1}, Case{"faerie2.bmp", 220, 193}}) {
    const std::vector<uint8_t> bytes = readFixture(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    // The final 1 makes SDL close the stream itself. The stream only points into bytes, so bytes
    // has to stay alive through the load.
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    // The conversion makes a new surface with one 32-bit word per pixel, whatever the depth of the
    // BMP, so the loaded one can be freed at once.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr) << SDL_GetError();
    std::vector<uint32_t> expected(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    // Rows are stepped by pitch / 4, not by w, since SDL may pad a row. The copy has to be
    // finished before the surface is freed.
    for (int y = 0; y < argb->h; ++y)
      for (int x = 0; x < argb->w; ++x)
        expected[static_cast<size_t>(y * argb->w + x)] = static_cast<const uint32_t*>(
            argb->pixels)[static_cast<size_t>(y) * (static_cast<size_t>(argb->pitch) / 4) + static_cast<size_t>(x)];
    SDL_FreeSurface(argb);

    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::decodeImage(bytes.data(), bytes.size(), img, &error)) << c.file << ": " << error;
    EXPECT_TRUE(sameImage(img, c.width, c.height, expected)) << c.file;
  }
}

TEST(ImageFixtures, WhiteBmpIsOneOpaqueWhitePixel) {
  NV_REQUIRE_FIXTURES();
  const std::vector<uint8_t> bytes = readFixture("white.bmp");
  platform::Image img;
  ASSERT_TRUE(platform::decodeImage(bytes.data(), bytes.size(), img));
  EXPECT_TRUE(sameImage(img, 1, 1, {0xFFFFFFFFu}));
}

// top.tga is uncompressed 24-bit, bottom-up: the oracle reads its bytes directly.
TEST(ImageFixtures, TgaMatchesItsRawPixels) {
  NV_REQUIRE_FIXTURES();
  const std::vector<uint8_t> bytes = readFixture("top.tga");
  // An 18-byte header and 196608 bytes of pixels, 196626 in all.
  ASSERT_GE(bytes.size(), 18u + 256u * 256u * 3u);
  ASSERT_EQ(bytes[2], 2);    // uncompressed true colour
  ASSERT_EQ(bytes[16], 24);  // bits per pixel
  ASSERT_EQ(bytes[17] & 0x30, 0);  // bottom-left origin
  // Byte 0 is the length of the ID field that lies between the header and the pixels.
  const size_t start = 18u + bytes[0];
  std::vector<uint32_t> expected(256 * 256);
  for (size_t y = 0; y < 256; ++y)
    for (size_t x = 0; x < 256; ++x) {
      // The bottom row comes first in the file, so y = 0 reads file row 255, which begins 195840
      // bytes after start. Each pixel is stored blue, green, red, and alpha is filled in as
      // opaque.
      const uint8_t* p = &bytes[start + ((255 - y) * 256 + x) * 3];
      expected[y * 256 + x] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  platform::Image img;
  std::string error;
  ASSERT_TRUE(platform::decodeImage(bytes.data(), bytes.size(), img, &error)) << error;
  EXPECT_TRUE(sameImage(img, 256, 256, expected));
}

TEST(DecodeImage, RejectsEmptyAndUnknownInput) {
  const std::vector<imagetest::BadInput> cases = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
      {"PNG signature cut short", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}},
      {"P4 (bitmap) is not read", {'P', '4', '\n', '1', ' ', '1', '\n', 0}},
  };
  imagetest::expectAllRejected(platform::decodeImage, cases);
  platform::Image img;
  // A null pointer has to be refused even when the size claims ten bytes.
  EXPECT_FALSE(platform::decodeImage(nullptr, 10, img));
}

// All 32 bits are compared, alpha included: 0xFF00FF00 becomes 0, while 0xFE00FF00 and colours one
// step away in a single channel stay as they were.
TEST(ColorKey, OnlyTheExactKeyBecomesTransparent) {
  struct Case {
    uint32_t r, g, b, a;
    bool keyed;
  };
  const Case cases[] = {
      {0, 255, 0, 255, true},   {0, 255, 0, 254, false}, {1, 255, 0, 255, false},
      {0, 254, 0, 255, false},  {0, 255, 1, 255, false}, {0, 255, 0, 0, false},
      {255, 255, 255, 255, false},
  };
  platform::Image img;
  img.width = static_cast<uint32_t>(std::size(cases));
  img.height = 1;
  for (const Case& c : cases) img.pixels.push_back((c.a << 24) | (c.r << 16) | (c.g << 8) | c.b);
  const std::vector<uint32_t> before = img.pixels;
  platform::applyColorKey(img, 0xFF00FF00u);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(img.pixels[i], cases[i].keyed ? 0u : before[i]) << imagetest::hex(before[i]);
}

TEST(PadToPowerOfTwo, GrowsSidesAndKeepsThePictureTopLeft) {
  struct Case {
    uint32_t w, h, paddedW, paddedH;
  };
  for (const Case& c : {Case{220, 193, 256, 256}, Case{1, 1, 1, 1}, Case{3, 5, 4, 8}, Case{64, 32, 64, 32},
                        Case{640, 480, 1024, 512}, Case{257, 2, 512, 2}}) {
    platform::Image img;
    img.width = c.w;
    img.height = c.h;
    // The product wraps at 32 bits and is shifted down to 24, which leaves the top byte for alpha:
    // i = 1 gives 0xFF9E3779. With alpha at 0xFF no picture pixel can equal the zero padding.
    for (uint32_t i = 0; i < c.w * c.h; ++i) img.pixels.push_back(0xFF000000u | (i * 2654435761u >> 8) | 1u);
    const platform::Image before = img;
    platform::padToPowerOfTwo(img);
    // Each side grows on its own to the next power of two, or stays if it is one: 640x480 becomes
    // 1024x512. The added area is transparent black.
    std::vector<uint32_t> expected(static_cast<size_t>(c.paddedW) * c.paddedH, 0);
    // The row length changes, so rows have to move: in the 3x5 case pixel (0, 1) goes from index 3
    // to index 4.
    for (uint32_t y = 0; y < c.h; ++y)
      for (uint32_t x = 0; x < c.w; ++x) expected[y * c.paddedW + x] = before.pixels[y * c.w + x];
    EXPECT_TRUE(sameImage(img, c.paddedW, c.paddedH, expected)) << c.w << "x" << c.h;
  }
}

}  // namespace
