// The WAVE reader on well-formed and malformed files, and the conversion of
// samples to the device's format.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "harness/test_sounds.h"
#include "platform/audio.h"
#include "platform/wav.h"

namespace {

using harness::Bytes;
using harness::pcmFormatPayload;
using harness::riffWave;
using harness::wavChunk;
using platform::WavError;

Bytes fill(size_t n, uint8_t value) { return Bytes(n, value); }
Bytes fmtMono8() { return wavChunk("fmt ", pcmFormatPayload(1, 22050, 8)); }
// `size` replaces the length written in the chunk header while the payload stays n bytes, so a
// header can promise more than is there: data(10, 1, 11) holds 10 bytes and claims 11.
Bytes data(size_t n, uint8_t value, std::optional<uint32_t> size = {}) {
  return wavChunk("data", fill(n, value), size);
}
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}
Bytes withId(Bytes file, const char id[5]) {
  std::copy(id, id + 4, file.begin());
  return file;
}

// The last three fields count only when `want` is WavError::None; failing cases leave them at
// their defaults and the test skips them.
struct WavCase {
  const char* what;
  Bytes file;
  WavError want;
  uint32_t wantBytes = 0;   // samples taken
  uint8_t wantFirst = 0;    // their first byte
  uint16_t wantChannels = 1;
};

// The second argument of riffWave() is the size stored in the RIFF header, counted from the WAVE
// tag on. For a mono format chunk and 8 samples the true size is 4 + 24 + 16 = 44; 36 ends right
// after the data header, 28 right before it, and 4 before any chunk. The chunk sizes near 2^32 aim
// at the arithmetic of the walk: in 32 bits 0xFFFFFFF8 plus the 8 header bytes is 0, and
// 0xFFFFFFFF rounded up to even is 0 too, so a wrapped step would stay at or inside the same
// chunk.
std::vector<WavCase> wavCases() {
  return {
      {"fmt then data", riffWave({fmtMono8(), data(10, 7)}), WavError::None, 10, 7},
      {"data before fmt", riffWave({data(4, 9), fmtMono8()}), WavError::None, 4, 9},
      {"an empty first data chunk gives way to the next non-empty one",
       riffWave({fmtMono8(), data(0, 0), wavChunk("LIST", fill(2, 1)), data(6, 5)}),
       WavError::None, 6, 5},
      {"an odd-sized LIST chunk before the data is skipped to an even boundary",
       riffWave({fmtMono8(), wavChunk("LIST", fill(3, 0x64)), data(8, 3)}), WavError::None, 8, 3},
      {"a later fmt chunk is ignored",
       riffWave({fmtMono8(), wavChunk("fmt ", pcmFormatPayload(2, 44100, 16)), data(4, 2)}),
       WavError::None, 4, 2},
      {"the walk stops at the first non-empty data once the format is known",
       riffWave({fmtMono8(), data(4, 1), data(6, 2)}), WavError::None, 4, 1},
      {"a longer fmt chunk (with an extension size) is read",
       riffWave({wavChunk("fmt ", concat(pcmFormatPayload(2, 8000, 16), {0, 0})), data(8, 4)}),
       WavError::None, 8, 4, 2},
      {"a RIFF size larger than the entry is bounded by the entry",
       riffWave({fmtMono8(), data(8, 6)}, 0xFFFFFFF0u), WavError::None, 8, 6},
      {"samples past the RIFF size but inside the entry are read",
       riffWave({fmtMono8(), data(8, 6)}, 4 + 24 + 8), WavError::None, 8, 6},

      {"no fmt chunk", riffWave({data(8, 1)}), WavError::NoFormat},
      {"a RIFF size that ends before the first chunk", riffWave({fmtMono8(), data(8, 1)}, 4),
       WavError::NoFormat},
      {"a short fmt chunk (14 bytes)",
       riffWave({wavChunk("fmt ", cut(pcmFormatPayload(1, 22050, 8), 14)), data(8, 1)}),
       WavError::ShortFormat},
      {"a non-PCM format (float)",
       riffWave({wavChunk("fmt ", pcmFormatPayload(1, 22050, 32, 3)), data(8, 1)}),
       WavError::NotPcm},
      {"a non-PCM format (extensible)",
       riffWave({wavChunk("fmt ", pcmFormatPayload(2, 44100, 16, 0xFFFE)), data(8, 1)}),
       WavError::NotPcm},
      {"three channels", riffWave({wavChunk("fmt ", pcmFormatPayload(3, 22050, 16)), data(6, 1)}),
       WavError::UnsupportedFormat},
      {"24-bit samples", riffWave({wavChunk("fmt ", pcmFormatPayload(1, 22050, 24)), data(6, 1)}),
       WavError::UnsupportedFormat},
      {"a rate of 0", riffWave({wavChunk("fmt ", pcmFormatPayload(1, 0, 8)), data(6, 1)}),
       WavError::UnsupportedFormat},
      {"a truncated data chunk", riffWave({fmtMono8(), data(10, 1, 11)}), WavError::TruncatedChunk},
      {"a data chunk of size 0xFFFFFFF8", riffWave({fmtMono8(), data(10, 1, 0xFFFFFFF8u)}),
       WavError::TruncatedChunk},
      {"a truncated fmt chunk", riffWave({wavChunk("fmt ", fill(8, 1), 16)}),
       WavError::TruncatedChunk},
      {"a chunk size of 0xFFFFFFF8 ends the walk at once",
       riffWave({fmtMono8(), wavChunk("LIST", fill(4, 0), 0xFFFFFFF8u), data(8, 1)}),
       WavError::NoSamples},
      {"a chunk size of 0xFFFFFFFF ends the walk at once",
       riffWave({fmtMono8(), wavChunk("LIST", fill(4, 0), 0xFFFFFFFFu), data(8, 1)}),
       WavError::NoSamples},
      {"only an empty data chunk", riffWave({fmtMono8(), data(0, 0)}), WavError::NoSamples},
      {"a chunk header cut off by the end of the entry",
       concat(riffWave({fmtMono8(), data(0, 0)}), {'d', 'a', 't', 'a', 8}), WavError::NoSamples},
      {"a RIFF size that ends before the data chunk",
       riffWave({fmtMono8(), data(8, 1)}, 4 + 24), WavError::NoSamples},

      {"an empty entry", {}, WavError::NotRiffWave},
      {"a header cut short", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'},
       WavError::NotRiffWave},
      {"RIFX", withId(riffWave({fmtMono8(), data(8, 1)}), "RIFX"), WavError::NotRiffWave},
      {"not WAVE", concat({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, fmtMono8()),
       WavError::NotRiffWave},
  };
}

TEST(WavReader, TableOfFiles) {
  for (const WavCase& c : wavCases()) {
    SCOPED_TRACE(c.what);
    // An exactly sized copy, so a read past the end is caught.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.file.size() + 1]);
    std::copy(c.file.begin(), c.file.end(), bytes.get());
    platform::WavSound wav;
    // The empty entry goes in as a null pointer with length 0, so the reader has to look at the
    // length before it touches a byte.
    WavError got = platform::readWav(c.file.empty() ? nullptr : bytes.get(), c.file.size(), wav);
    EXPECT_EQ(got, c.want) << platform::describeWavError(got);
    if (got != WavError::None || c.want != WavError::None) continue;
    EXPECT_EQ(wav.sampleBytes, c.wantBytes);
    // The samples must be a view into the caller's buffer, not a copy. Both bounds are ASSERTs
    // because samples[0] is read next, which needs a pointer inside the buffer.
    ASSERT_GE(wav.samples, bytes.get());
    ASSERT_LE(wav.samples + wav.sampleBytes, bytes.get() + c.file.size());
    EXPECT_EQ(wav.samples[0], c.wantFirst);
    EXPECT_EQ(wav.format.channels, c.wantChannels);
  }
}

TEST(WavReader, ReadsTheFormatFields) {
  Bytes file = harness::makeTestWav(2, 32000, 16, fill(16, 0));
  platform::WavSound wav;
  ASSERT_EQ(platform::readWav(file.data(), file.size(), wav), WavError::None);
  EXPECT_EQ(wav.format.channels, 2);
  EXPECT_EQ(wav.format.sampleRate, 32000u);
  EXPECT_EQ(wav.format.bitsPerSample, 16);
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header put the first sample at
  // offset 44.
  EXPECT_EQ(wav.samples, file.data() + 44);
}

struct ConvertCase {
  const char* what;
  platform::PcmFormat format;
  Bytes samples;
  uint32_t outRate;
  bool ok;
  std::vector<int16_t> want;  // interleaved stereo
};

Bytes le16(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return out;
}

// Some expected values by hand: 8-bit 0xFF is (255 - 128) * 256 = 32512, written to both sides.
// Doubling the rate reads positions 0, 0.5, 1 and 1.5; the last frame has no successor to blend
// with, so 1.5 gives 1000 again. Five bytes of 8-bit stereo are two frames and one byte over.
// 40000 frames at 100 Hz last 400 seconds, which would be 17,640,000 frames at 44100 Hz.
TEST(AudioConversion, TableOfFormats) {
  const ConvertCase cases[] = {
      {"8-bit samples are unsigned", {1, 22050, 8}, {0x00, 0x80, 0xFF}, 22050, true,
       {-32768, -32768, 0, 0, 32512, 32512}},
      {"16-bit stereo passes through", {2, 44100, 16}, le16({1, -2, 32767, -32768}), 44100, true,
       {1, -2, 32767, -32768}},
      {"doubling the rate interpolates", {1, 22050, 16}, le16({0, 1000}), 44100, true,
       {0, 0, 500, 500, 1000, 1000, 1000, 1000}},
      {"halving the rate", {1, 44100, 16}, le16({0, 100, 200, 300}), 22050, true,
       {0, 0, 200, 200}},
      {"a trailing partial frame is dropped", {2, 8000, 8}, {0x80, 0x80, 0x90, 0x70, 0x80}, 8000,
       true, {0, 0, 4096, -4096}},
      {"24-bit samples", {1, 22050, 24}, Bytes(6, 0), 44100, false, {}},
      {"no samples", {1, 22050, 16}, {}, 44100, false, {}},
      {"less than one frame", {2, 22050, 16}, Bytes(3, 0), 44100, false, {}},
      {"a result too long", {1, 100, 8}, Bytes(40000, 0x80), 44100, false, {}},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A leftover value that no case expects. It shows that the call replaces old contents on
    // success and clears them on failure.
    std::vector<int16_t> out{99};
    EXPECT_EQ(platform::convertToStereo16(c.format, c.samples.data(), c.samples.size(), c.outRate,
                                          out),
              c.ok);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace

namespace {

// The conversion as a plain formula: output frame j reads source position
// j * inRate / outRate, interpolated with a divide.
std::vector<int16_t> plainConversion(const platform::PcmFormat& f, const Bytes& s, uint32_t outRate) {
  const uint64_t frameBytes = f.channels * (f.bitsPerSample / 8u);
  // Integer division drops a trailing partial frame. There must be at least one whole frame, since
  // inFrames - 1 below would wrap at 0.
  const uint64_t inFrames = s.size() / frameBytes, inRate = f.sampleRate;
  // Rounds up, so a started output frame counts: 3 frames from 44100 to 22050 Hz give 2. The last
  // j still maps to a position below inFrames, which keeps `i` in range.
  const uint64_t outFrames = (inFrames * outRate + inRate - 1) / inRate;
  // Gives the sample of side c on the 16-bit scale. Mono ignores c, so left and right come out
  // equal.
  auto at = [&](uint64_t frame, int c) -> int64_t {
    const uint64_t index = frame * f.channels + (f.channels == 1 ? 0 : uint64_t(c));
    if (f.bitsPerSample == 8) return (int64_t{s[index]} - 128) * 256;
    // The bytes are joined as an unsigned word and then reinterpreted, which restores the sign:
    // 0xFE 0xFF is 0xFFFE, read as -2.
    return static_cast<int16_t>(static_cast<uint16_t>(s[2 * index] | (s[2 * index + 1] << 8)));
  };
  std::vector<int16_t> out;
  for (uint64_t j = 0; j < outFrames; ++j) {
    const uint64_t i = j * inRate / outRate, next = std::min(i + 1, inFrames - 1);
    const int64_t frac = int64_t(j * inRate % outRate);
    // The product needs 64 bits: a step of 65280 times a remainder near 200000 is about 1.3e10.
    // The division truncates toward zero, and the tested conversion has to round the same way to
    // match exactly.
    for (int c = 0; c < 2; ++c)
      out.push_back(static_cast<int16_t>(at(i, c) + (at(next, c) - at(i, c)) * frac / int64_t(outRate)));
  }
  return out;
}

}  // namespace

TEST(AudioConversion, MatchesThePlainFormulaAtEveryRate) {
  // The fixed seed gives the same noise on every run. Bits 16 to 23 are taken because the low bits
  // of such a generator repeat after short periods.
  uint32_t state = 99;
  Bytes noise(6000);
  for (uint8_t& b : noise) {
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>(state >> 16);
  }
  // Full-scale steps too, where (b - a) * frac is largest.
  for (size_t i = 0; i < 400; ++i) noise[i] = (i / 2) % 2 ? 0xFF : (i % 2 ? 0x7F : 0x00);
  // 196 combinations in all. The output rate of 7 is the extreme of shrinking: 6000 mono 8-bit
  // frames at 200000 Hz come to 0.21 frames, rounded up to one.
  for (uint32_t inRate : {8000u, 11025u, 22050u, 44100u, 48000u, 100u, 200000u})
    for (uint32_t outRate : {44100u, 48000u, 22050u, 96000u, 192000u, 200000u, 7u})
      for (uint16_t bits : {uint16_t{8}, uint16_t{16}})
        for (uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
          const platform::PcmFormat f{channels, inRate, bits};
          // Short enough for every pair to stay within the length limit.
          const Bytes s(noise.begin(), noise.begin() + (inRate < 1000 ? 40 : 6000));
          std::vector<int16_t> out;
          ASSERT_TRUE(platform::convertToStereo16(f, s.data(), s.size(), outRate, out));
          ASSERT_EQ(out, plainConversion(f, s, outRate))
              << inRate << " to " << outRate << " Hz, " << bits << "-bit, " << channels << " channels";
        }
}
