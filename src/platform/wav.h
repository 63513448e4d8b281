// RIFF WAVE files of uncompressed PCM, read in place from a byte range (a
// data.dat entry). The chunk walk never leaves the range it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

namespace platform {

enum class WavError {
  None,
  NotRiffWave,        // no "RIFF" ... "WAVE" header
  ShortFormat,        // the "fmt " chunk is under 16 bytes
  NotPcm,             // the format tag is not 1 (PCM)
  UnsupportedFormat,  // PCM, but not mono/stereo 8/16-bit at a usable rate
  TruncatedChunk,     // the "fmt " or "data" chunk runs past the end of the input
  NoFormat,           // no "fmt " chunk
  NoSamples,          // no "data" chunk, or only empty ones
};

struct WavSound {
  PcmFormat format;
  const uint8_t* samples;  // points into the input
  uint32_t sampleBytes;
};

// Walks the chunks from byte 12 up to the smaller of the input's size and
// 8 + the RIFF size. The first "fmt " chunk is the format; a "data" chunk is
// taken while none, or only an empty one, has been; the walk stops once both
// a format and non-empty samples are in hand. Chunks are padded to even sizes.
WavError readWav(const uint8_t* bytes, size_t size, WavSound& out);
const char* describeWavError(WavError error);

}  // namespace platform
