#include "platform/audio.h"

namespace platform {

bool isPlayableFormat(const PcmFormat& format) {
  return (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.sampleRate >= PCM_RATE_MIN && format.sampleRate <= PCM_RATE_MAX;
}

uint32_t pcmFrameBytes(const PcmFormat& format) {
  if (!isPlayableFormat(format)) return 0;
  return uint32_t{format.channels} * (format.bitsPerSample / 8u);
}

namespace {

// One channel of one frame as a signed 16-bit value.
int32_t sampleAt(const PcmFormat& format, const uint8_t* samples, uint64_t frame, uint32_t channel) {
  uint64_t index = frame * format.channels + (format.channels == 1 ? 0 : channel);
  if (format.bitsPerSample == 8) return (int32_t{samples[index]} - 128) * 256;
  const uint8_t* p = samples + 2 * index;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

bool convertToStereo16(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                       uint32_t outRate, std::vector<int16_t>& out) {
  out.clear();
  uint32_t frameBytes = pcmFrameBytes(format);
  if (frameBytes == 0 || !samples || outRate == 0) return false;
  uint64_t inFrames = byteCount / frameBytes;
  if (inFrames == 0) return false;
  const uint64_t inRate = format.sampleRate;
  // Enough frames to cover the source's duration, rounded up.
  uint64_t outFrames = (inFrames * outRate + inRate - 1) / inRate;
  if (outFrames > CONVERTED_FRAMES_MAX) return false;

  out.resize(static_cast<size_t>(outFrames * 2));
  for (uint64_t j = 0; j < outFrames; ++j) {
    uint64_t where = j * inRate;  // source position times outRate
    uint64_t i = where / outRate;
    int64_t frac = static_cast<int64_t>(where % outRate);
    uint64_t next = i + 1 < inFrames ? i + 1 : i;
    for (uint32_t c = 0; c < 2; ++c) {
      int64_t a = sampleAt(format, samples, i, c);
      int64_t b = sampleAt(format, samples, next, c);
      int64_t v = a + (b - a) * frac / static_cast<int64_t>(outRate);
      out[static_cast<size_t>(2 * j + c)] = static_cast<int16_t>(v);
    }
  }
  return true;
}

}  // namespace platform
