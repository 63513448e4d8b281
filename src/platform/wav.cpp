/*
 * Finds the format and samples of a RIFF WAVE image without copying the audio. readWav checks the
 * 12-byte header and walks the chunks, handing the first "fmt " payload to readFormat, which
 * decodes it and tests it with isPlayableFormat. The result points into the caller's bytes, so
 * these must outlive it.
 */
#include "platform/wav.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"

namespace platform {

namespace {

constexpr uint16_t FORMAT_TAG_PCM = 1;
constexpr uint32_t FORMAT_BYTES_MIN = 16;  // tag, channels, rate, bytes/s, block align, bits

bool isId(const uint8_t* p, const char id[5]) { return std::memcmp(p, id, 4) == 0; }

WavError readFormat(const uint8_t* payload, uint32_t size, PcmFormat& out) {
  ByteReader r(payload, size);
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0, bytesPerSecond = 0;
  r.u16(tag);
  r.u16(channels);
  r.u32(rate);
  r.u32(bytesPerSecond);  // derived from the others; not used
  r.u16(blockAlign);      // likewise
  r.u16(bits);
  if (!r.ok()) return WavError::ShortFormat;
  if (tag != FORMAT_TAG_PCM) return WavError::NotPcm;
  // Filled before the check, so an UnsupportedFormat result still leaves the rejected values in
  // out.
  out = PcmFormat{channels, rate, bits};
  return isPlayableFormat(out) ? WavError::None : WavError::UnsupportedFormat;
}

}  // namespace

WavError readWav(const uint8_t* bytes, size_t size, WavSound& out) {
  out = WavSound{};
  if (!bytes || size < 12 || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE"))
    return WavError::NotRiffWave;
  // The sum is made in 64 bits: a RIFF size of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits and
  // end the walk at once.
  const uint64_t end = std::min<uint64_t>(size, 8 + uint64_t{loadU32(bytes + 4)});

  bool haveFormat = false;
  const uint8_t* samples = nullptr;
  uint32_t sampleBytes = 0;
  uint64_t pos = 12;
  while (pos < end) {
    if (pos + 8 > size) break;  // no room for another chunk header
    const uint8_t* header = bytes + pos;
    const uint32_t chunkSize = loadU32(header + 4);
    const uint64_t payload = pos + 8;
    // Measured against the input and not the RIFF size, so a chunk that starts before end may run
    // past it.
    const bool fitsInput = payload + chunkSize <= size;
    if (!haveFormat && isId(header, "fmt ")) {
      if (chunkSize < FORMAT_BYTES_MIN) return WavError::ShortFormat;
      if (!fitsInput) return WavError::TruncatedChunk;
      if (WavError e = readFormat(bytes + payload, chunkSize, out.format); e != WavError::None)
        return e;
      haveFormat = true;
    } else if (isId(header, "data") && (!samples || sampleBytes == 0)) {
      if (!fitsInput) return WavError::TruncatedChunk;
      samples = bytes + payload;
      sampleBytes = chunkSize;
    }
    if (haveFormat && sampleBytes != 0) break;
    // Rounds up to even: a 5-byte payload advances 6. The 8 header bytes guarantee progress even
    // when the chunk is empty.
    pos = payload + ((uint64_t{chunkSize} + 1) & ~uint64_t{1});
  }
  if (!haveFormat) return WavError::NoFormat;
  if (sampleBytes == 0) return WavError::NoSamples;
  // Set after both checks, so samples stays null on every error.
  out.samples = samples;
  out.sampleBytes = sampleBytes;
  return WavError::None;
}

const char* describeWavError(WavError error) {
  switch (error) {
    case WavError::None: return "no error";
    case WavError::NotRiffWave: return "not a RIFF WAVE file";
    case WavError::ShortFormat: return "the fmt chunk is shorter than 16 bytes";
    case WavError::NotPcm: return "the format is not PCM";
    case WavError::UnsupportedFormat: return "the PCM format is not mono or stereo 8/16-bit at 100-200000 Hz";
    case WavError::TruncatedChunk: return "a fmt or data chunk runs past the end of the file";
    case WavError::NoFormat: return "no fmt chunk";
    case WavError::NoSamples: return "no non-empty data chunk";
  }
  return "unknown error";
}

}  // namespace platform
