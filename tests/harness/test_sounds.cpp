/*
 * Assembles WAVE files from the inside out: a format payload, chunks wrapped around payloads, then
 * the RIFF header around the chunks. The size overrides change only the stored number, so a test
 * can make a header that disagrees with its bytes. The valid sounds go through the same builders
 * and end up in the archive entries.
 */
#include "harness/test_sounds.h"

#include "core/archive.h"
#include "platform/byte_reader.h"

namespace harness {

namespace {

void putU32(Bytes& out, uint32_t v) {
  uint8_t b[4];
  platform::storeU32(b, v);
  out.insert(out.end(), b, b + 4);
}
void putU16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

Bytes wavChunk(const char id[5], const Bytes& payload, std::optional<uint32_t> sizeOverride) {
  Bytes out(id, id + 4);
  putU32(out, sizeOverride.value_or(static_cast<uint32_t>(payload.size())));
  out.insert(out.end(), payload.begin(), payload.end());
  // The pad byte is not counted in the stored size: a 5-byte payload stores 5 but the chunk takes
  // 14 bytes.
  if (payload.size() % 2) out.push_back(0);
  return out;
}

Bytes pcmFormatPayload(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t formatTag) {
  Bytes out;
  // Bytes per frame over all channels: 2 channels of 16 bits give 4, which at 11025 Hz makes 44100
  // bytes per second.
  auto blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  putU16(out, formatTag);
  putU16(out, channels);
  putU32(out, rate);
  putU32(out, rate * blockAlign);
  putU16(out, blockAlign);
  putU16(out, bits);
  return out;
}

Bytes riffWave(const std::vector<Bytes>& chunks, std::optional<uint32_t> riffSize) {
  Bytes body{'W', 'A', 'V', 'E'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes out{'R', 'I', 'F', 'F'};
  // Counts "WAVE" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
  putU32(out, riffSize.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes makeTestWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
  return riffWave({wavChunk("fmt ", pcmFormatPayload(channels, rate, bits)),
                   wavChunk("data", samples)});
}

Bytes makeLevelWav(uint32_t rate, uint32_t frames, int16_t level) {
  Bytes samples;
  for (uint32_t i = 0; i < frames; ++i) putU16(samples, static_cast<uint16_t>(level));
  return makeTestWav(1, rate, 16, samples);
}

std::vector<Bytes> testSoundEntries() {
  std::vector<Bytes> out;
  for (int id = 0; id < 29; ++id) {
    // A quiet square wave, its period different for each sound.
    Bytes samples(TEST_SOUND_FRAMES);
    // 8-bit samples are unsigned with silence at 0x80, so the wave swings 16 either side. Sound 0
    // flips every 8 samples, sound 28 every 36.
    for (uint32_t i = 0; i < TEST_SOUND_FRAMES; ++i)
      samples[i] = (i / static_cast<uint32_t>(8 + id)) % 2 ? 0x90 : 0x70;
    out.push_back(makeTestWav(1, 11025, 8, samples));
  }
  return out;
}

void addTestSounds(std::vector<Bytes>& entries) {
  if (entries.size() < DATA_ENTRY_COUNT) entries.resize(DATA_ENTRY_COUNT);
  std::vector<Bytes> sounds = testSoundEntries();
  for (size_t id = 0; id < sounds.size(); ++id) entries[ENTRY_FIRST_SOUND + id] = sounds[id];
}

}  // namespace harness
