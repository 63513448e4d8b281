// Small RIFF WAVE files for tests: chunk builders for malformed ones, and the
// 29 tiny valid sounds that let the game pass its sound start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace harness {

using Bytes = std::vector<uint8_t>;

// One chunk: id, u32 size, payload, and a pad byte when the size is odd.
// sizeOverride replaces the stored size (the payload stays as given).
Bytes wavChunk(const char id[5], const Bytes& payload, std::optional<uint32_t> sizeOverride = {});
// The 16-byte payload of a "fmt " chunk.
Bytes pcmFormatPayload(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t formatTag = 1);
// "RIFF", size, "WAVE" and the chunks; the size is the true one unless given.
Bytes riffWave(const std::vector<Bytes>& chunks, std::optional<uint32_t> riffSize = {});
// A plain PCM file: a fmt chunk and a data chunk of these sample bytes.
Bytes makeTestWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples);
// A mono 16-bit file of `frames` samples, all of value `level`.
Bytes makeLevelWav(uint32_t rate, uint32_t frames, int16_t level);

// The 29 sounds (index = sound id): mono 8-bit at 11025 Hz, 1000 frames each.
inline constexpr uint32_t TEST_SOUND_FRAMES = 1000;
std::vector<Bytes> testSoundEntries();
// Grows archive entries to 163 and puts the test sounds at entries 134..162.
void addTestSounds(std::vector<Bytes>& entries);

}  // namespace harness
