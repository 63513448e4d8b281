// Fuzz target: format detection and every decoder behind it, PNG and JPEG
// through their libraries included.
#include "image_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageDecoder(platform::decodeImage, data, size);
}
