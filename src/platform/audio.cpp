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

__extension__ typedef unsigned __int128 Wide;

// n / d truncated toward zero, for |n| below 2^46 and 0 < d below 2^18, as
// one multiply: m = ceil(2^64 / d) is close enough to 2^64 / d that the
// product's top word is the quotient for every such n.
class ExactDivider {
 public:
  explicit ExactDivider(uint64_t d) : magic_(~uint64_t{0} / d + 1) {}
  int64_t divide(int64_t n) const {
    const uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
    const auto q = static_cast<int64_t>((static_cast<Wide>(magnitude) * magic_) >> 64);
    return n < 0 ? -q : q;
  }

 private:
  uint64_t magic_;
};

// One channel of one frame as a signed 16-bit value.
template <int BITS>
int32_t sampleAt(const uint8_t* samples, uint64_t index) {
  if constexpr (BITS == 8) {
    return (int32_t{samples[index]} - 128) * 256;
  } else {
    const uint8_t* p = samples + 2 * index;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
}

// Output frame j reads the source at j * inRate / outRate: frame i and the
// fraction frac / outRate toward frame i + 1, stepped along without a
// divide; the value between the two frames is a + (b - a) * frac / outRate.
template <int BITS, int CHANNELS>
void resample(const uint8_t* samples, uint64_t inFrames, uint32_t inRate, uint32_t outRate,
              int16_t* out, uint64_t outFrames) {
  const uint64_t whole = inRate / outRate, part = inRate % outRate;
  const ExactDivider byOutRate(outRate);
  uint64_t i = 0, frac = 0;
  for (uint64_t j = 0; j < outFrames; ++j) {
    const uint64_t next = i + 1 < inFrames ? i + 1 : i;
    for (int c = 0; c < CHANNELS; ++c) {
      const int64_t a = sampleAt<BITS>(samples, i * CHANNELS + c);
      int64_t v = a;
      if (frac != 0) v += byOutRate.divide((sampleAt<BITS>(samples, next * CHANNELS + c) - a) * int64_t(frac));
      out[2 * j + c] = static_cast<int16_t>(v);
      if constexpr (CHANNELS == 1) out[2 * j + 1] = static_cast<int16_t>(v);
    }
    i += whole;
    frac += part;
    if (frac >= outRate) {
      frac -= outRate;
      ++i;
    }
  }
}

}  // namespace

bool convertToStereo16(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                       uint32_t outRate, std::vector<int16_t>& out) {
  out.clear();
  uint32_t frameBytes = pcmFrameBytes(format);
  if (frameBytes == 0 || !samples || outRate == 0 || outRate > PCM_RATE_MAX) return false;
  uint64_t inFrames = byteCount / frameBytes;
  if (inFrames == 0) return false;
  const uint64_t inRate = format.sampleRate;
  // Enough frames to cover the source's duration, rounded up.
  uint64_t outFrames = (inFrames * outRate + inRate - 1) / inRate;
  if (outFrames > CONVERTED_FRAMES_MAX) return false;

  out.resize(static_cast<size_t>(outFrames * 2));
  auto* to = out.data();
  const uint32_t r = format.sampleRate;
  if (format.bitsPerSample == 8 && format.channels == 1) resample<8, 1>(samples, inFrames, r, outRate, to, outFrames);
  if (format.bitsPerSample == 8 && format.channels == 2) resample<8, 2>(samples, inFrames, r, outRate, to, outFrames);
  if (format.bitsPerSample == 16 && format.channels == 1) resample<16, 1>(samples, inFrames, r, outRate, to, outFrames);
  if (format.bitsPerSample == 16 && format.channels == 2) resample<16, 2>(samples, inFrames, r, outRate, to, outFrames);
  return true;
}

}  // namespace platform
