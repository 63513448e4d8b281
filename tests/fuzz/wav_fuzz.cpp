// The WAVE reader on arbitrary bytes, and the conversion of what it accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::WavSound wav;
  if (platform::readWav(data, size, wav) != platform::WavError::None) return 0;
  if (wav.samples < data || wav.samples + wav.sampleBytes > data + size) __builtin_trap();
  std::vector<int16_t> out;
  platform::convertToStereo16(wav.format, wav.samples, wav.sampleBytes, 44100, out);
  return 0;
}
