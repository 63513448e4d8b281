// Images decoded from memory: PNG (libpng), JPEG (libjpeg), and BMP/DIB, TGA,
// PPM and DDS by small decoders of our own. Every decoder is bounded by its
// input: a malformed file is an error, never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;  // ARGB (0xAARRGGBB), rows top to bottom
};

// Decodes any of the supported formats, picked by content. On failure returns
// false and, when error is given, says why.
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);

// An image as a texture takes it: decoded, every texel equal to colorKey
// (ARGB) transparent black, and grown to power-of-two sides; the same as
// decodeImage, applyColorKey and padToPowerOfTwo, made in one pass where the
// format allows it (PNG).
bool decodeTexture(const uint8_t* data, size_t size, uint32_t colorKey, Image& out,
                   std::string* error = nullptr);

// Every texel equal to key (ARGB) becomes transparent black (0).
void applyColorKey(Image& image, uint32_t key);

// Grows the image to power-of-two sides; the new texels are transparent black
// and the picture keeps its texel positions (top left).
void padToPowerOfTwo(Image& image);

}  // namespace platform
