// Format detection, the colour key and power-of-two padding.
#include "platform/image.h"

#include <cstring>
#include <new>

#include "platform/byte_reader.h"
#include "platform/image_formats.h"

namespace platform {

namespace image_detail {

// Chooses a decoder from the first bytes of a buffer and shapes the result for use as a texture.
// decodeImage hands the whole buffer to one decoder, while decodeTexture sends PNG down a one-pass
// path and puts other formats through decoding, keying and padding in turn. The image_detail
// helpers report failure by returning false, so a decoder can return the call itself, and an
// exhausted heap ends as the same kind of error.
bool fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}

// The sides are tested before the product, which therefore stays within 2^28. 16384x4096 is
// exactly kMaxImagePixels and passes; 16384x4097 is refused.
bool checkSize(uint64_t width, uint64_t height, const char* format, std::string* error) {
  if (width == 0 || height == 0)
    return fail(error, std::string(format) + ": image has a side of 0");
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return fail(error, std::string(format) + ": image too large (" + std::to_string(width) + "x" +
                           std::to_string(height) + ")");
  return true;
}

bool allocate(Image& image, uint64_t width, uint64_t height, uint32_t fill, const char* format,
              std::string* error) {
  if (!checkSize(width, height, format, error)) return false;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.pixels.assign(static_cast<size_t>(width * height), fill);
  return true;
}

}  // namespace image_detail

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
  // The length test comes first so that a short input is never compared past its end.
  return size >= n && std::memcmp(data, magic, n) == 0;
}

bool looksLikePpm(const uint8_t* data, size_t size) {
  if (size < 3 || data[0] != 'P') return false;
  const uint8_t kind = data[1];
  const uint8_t next = data[2];
  // Requiring a separator or comment after the digit keeps other data that happens to begin with P
  // and a digit from being taken as PPM.
  return (kind == '2' || kind == '3' || kind == '5' || kind == '6') &&
         (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '#');
}

// A bare DIB starts with the size of one of the info headers we read.
bool looksLikeDib(const uint8_t* data, size_t size) {
  if (size < 4) return false;
  const uint32_t headerSize = loadU32(data);
  return headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
         headerSize == 124;
}

}  // namespace

bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error) {
  try {
    if (!data || size == 0) return image_detail::fail(error, "image: empty input");
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return decodePng(data, size, out, error);
    if (startsWith(data, size, "\xff\xd8\xff", 3)) return decodeJpeg(data, size, out, error);
    if (startsWith(data, size, "BM", 2)) return decodeBmp(data, size, out, error);
    if (startsWith(data, size, "DDS ", 4)) return decodeDds(data, size, out, error);
    if (looksLikePpm(data, size)) return decodePpm(data, size, out, error);
    if (looksLikeDib(data, size)) return decodeBmp(data, size, out, error);
    // TGA has no signature: its header is checked field by field.
    return decodeTga(data, size, out, error);
  } catch (const std::bad_alloc&) {
    return image_detail::fail(error, "image: out of memory");
  }
}

bool decodeTexture(const uint8_t* data, size_t size, uint32_t colorKey, Image& out, std::string* error) {
  try {
    if (data && startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
      return decodePngTexture(data, size, TextureForm{colorKey}, out, error);
    }
    if (!decodeImage(data, size, out, error)) return false;
    // Keying before padding visits only the picture's own texels; the added ones are 0 already.
    applyColorKey(out, colorKey);
    padToPowerOfTwo(out);
    return true;
  } catch (const std::bad_alloc&) {
    return image_detail::fail(error, "image: out of memory");
  }
}

// The whole word is compared, alpha included: key 0xFFFF00FF clears opaque magenta but leaves
// 0x80FF00FF alone.
void applyColorKey(Image& image, uint32_t key) {
  for (uint32_t& p : image.pixels)
    if (p == key) p = 0;
}

namespace image_detail {
uint32_t nextPowerOfTwo(uint32_t v) {
  // For 5 this goes 1, 2, 4, 8. The 2^31 stop matters because one more shift would give 0 and the
  // loop would never end.
  uint32_t p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}
}  // namespace image_detail

void padToPowerOfTwo(Image& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return;
  const uint32_t w = image_detail::nextPowerOfTwo(image.width);
  const uint32_t h = image_detail::nextPowerOfTwo(image.height);
  if (w == image.width && h == image.height) return;
  std::vector<uint32_t> padded(static_cast<size_t>(w) * h, 0);
  // Rows move one at a time because the row length changes: growing 3x2 to 4x2, row 1 goes from
  // index 3 to index 4.
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(&padded[static_cast<size_t>(y) * w], &image.pixels[static_cast<size_t>(y) * image.width],
                image.width * sizeof(uint32_t));
  image.pixels = std::move(padded);
  image.width = w;
  image.height = h;
}

}  // namespace platform
