// Shared body of the image fuzz targets: decode, then check what a decoder
// promises on success and run the texture steps over the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/image.h"
#include "platform/image_formats.h"

inline int fuzzImageDecoder(bool (*decode)(const uint8_t*, size_t, platform::Image&, std::string*),
                            const uint8_t* data, size_t size) {
  platform::Image img;
  std::string error;
  if (!decode(data, size, img, &error)) {
    if (error.empty()) std::abort();  // a failure always says why
    return 0;
  }
  if (img.width == 0 || img.height == 0 || img.width > platform::kMaxImageSide ||
      img.height > platform::kMaxImageSide ||
      img.pixels.size() != static_cast<size_t>(img.width) * img.height)
    std::abort();
  platform::applyColorKey(img, 0xFF00FF00u);
  platform::padToPowerOfTwo(img);
  // The texture form in one pass must be the same picture (from the same
  // decoder: only the format detection picks the one decodeTexture uses).
  platform::Image texture;
  if (decode == &platform::decodeImage &&
      (!platform::decodeTexture(data, size, 0xFF00FF00u, texture) || texture.width != img.width ||
       texture.height != img.height || texture.pixels != img.pixels))
    std::abort();
  return 0;
}
