// Fuzz target: the JPEG decoder on its own.
#include "image_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageDecoder(platform::decodeJpeg, data, size);
}
