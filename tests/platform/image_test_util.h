// Helpers shared by the image decoder tests: a little-endian byte writer for
// building files by hand, and image comparison with a readable failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/image.h"

namespace imagetest {

struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x).u16(x >> 16); }
  Bytes& raw(std::initializer_list<uint8_t> b) {
    v.insert(v.end(), b);
    return *this;
  }
  Bytes& raw(const std::vector<uint8_t>& b) {
    v.insert(v.end(), b.begin(), b.end());
    return *this;
  }
  Bytes& str(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& zeros(size_t n) {
    v.insert(v.end(), n, 0);
    return *this;
  }
};

inline std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Exact comparison; tolerance allows each channel to differ by that much.
inline ::testing::AssertionResult sameImage(const platform::Image& img, uint32_t w, uint32_t h,
                                            const std::vector<uint32_t>& px, int tolerance = 0) {
  if (img.width != w || img.height != h)
    return ::testing::AssertionFailure() << "size " << img.width << "x" << img.height << ", expected " << w
                                         << "x" << h;
  if (img.pixels.size() != px.size())
    return ::testing::AssertionFailure() << img.pixels.size() << " pixels, expected " << px.size();
  for (size_t i = 0; i < px.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = static_cast<int>((img.pixels[i] >> shift) & 0xFF);
      const int b = static_cast<int>((px[i] >> shift) & 0xFF);
      if (a - b > tolerance || b - a > tolerance)
        return ::testing::AssertionFailure() << "pixel (" << i % w << ", " << i / w << ") is "
                                             << hex(img.pixels[i]) << ", expected " << hex(px[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// A copy of v with a little-endian u32 written at `at` (v is returned
// unchanged when it is too short).
inline std::vector<uint8_t> patched(std::vector<uint8_t> v, size_t at, uint32_t x) {
  if (at + 4 <= v.size()) platform::storeU32(v.data() + at, x);
  return v;
}

using Decoder = bool (*)(const uint8_t*, size_t, platform::Image&, std::string*);

struct BadInput {
  const char* name;
  std::vector<uint8_t> bytes;
};

// Every input must fail with a message and leave the output untouched.
inline void expectAllRejected(Decoder decode, const std::vector<BadInput>& cases) {
  for (const BadInput& c : cases) {
    platform::Image out;
    out.width = out.height = 1;
    out.pixels = {0x12345678u};
    std::string error;
    EXPECT_FALSE(decode(c.bytes.data(), c.bytes.size(), out, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(sameImage(out, 1, 1, {0x12345678u})) << c.name;
  }
}

struct GoodCase {
  const char* name;
  std::vector<uint8_t> file;
  uint32_t width, height;
  std::vector<uint32_t> pixels;
};

// Every file must decode (through the format detection) to its picture.
inline void expectAllDecode(const std::vector<GoodCase>& cases) {
  for (const GoodCase& c : cases) {
    platform::Image img;
    std::string error;
    ASSERT_TRUE(platform::decodeImage(c.file.data(), c.file.size(), img, &error)) << c.name << ": " << error;
    EXPECT_TRUE(sameImage(img, c.width, c.height, c.pixels)) << c.name;
  }
}

}  // namespace imagetest
