// The individual image decoders behind decodeImage, callable on their own
// (the fuzz targets drive each of them directly), and the limits they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

namespace platform {

// No side may exceed this, and no image may hold more pixels than kMaxImagePixels.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// What a texture needs of an image beyond decoding: texels equal to the key
// made transparent black, and power-of-two sides (see decodeTexture).
struct TextureForm {
  uint32_t colorKey;
};

// A PNG of 8-bit RGBA whose data the builder cut into bands (an "nvBD"
// chunk), decoded a band per thread: with form, as decodePngTexture gives
// it. False for any other file, good or bad; decodePng and decodePngTexture
// try it first and otherwise decode serially.
bool decodeBandedPng(const uint8_t* data, size_t size, Image& out, const TextureForm* form);
bool decodePng(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// A PNG decoded straight into that form, in the same pass.
bool decodePngTexture(const uint8_t* data, size_t size, const TextureForm& form, Image& out,
                      std::string* error = nullptr);
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// BMP files (14-byte file header) and bare DIBs (info header first).
bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
bool decodeTga(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
bool decodePpm(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
bool decodeDds(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);

namespace image_detail {

// Stores msg in *error (when given) and returns false.
bool fail(std::string* error, const std::string& msg);
// Checks the sides against the limits; false with a message naming the
// format otherwise.
bool checkSize(uint64_t width, uint64_t height, const char* format, std::string* error);
// checkSize, then sizes image.pixels (filled with fill).
bool allocate(Image& image, uint64_t width, uint64_t height, uint32_t fill, const char* format,
              std::string* error);
// The least power of two at or above v (1 for 0), at most 2^31.
uint32_t nextPowerOfTwo(uint32_t v);
// Scales an n-bit value (0..max) to 0..255, rounding to nearest.
inline uint32_t scaleTo8(uint64_t value, uint64_t max) {
  return max == 0 ? 0 : static_cast<uint32_t>((value * 255 + max / 2) / max);
}
// One channel of a pixel described by a bit mask: its shift and maximum.
struct Channel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint64_t max = 0;
};
inline Channel makeChannel(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1u)) ++c.shift;
  c.max = mask >> c.shift;
  return c;
}
// The channel's value in 0..255, or `absent` when its mask is empty.
inline uint32_t channelValue(const Channel& c, uint32_t px, uint32_t absent) {
  return c.mask ? scaleTo8((px & c.mask) >> c.shift, c.max) : absent;
}
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace image_detail
}  // namespace platform
