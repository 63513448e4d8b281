// The audio device: static sample buffers that play once or looping, stop
// keeping their position, and rewind. Backends: SDL2 audio with a mixer of
// our own (real) and a null device for tests that records what was played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Uncompressed PCM: 8-bit samples are unsigned, 16-bit ones signed
// little-endian; channels are interleaved.
struct PcmFormat {
  uint16_t channels;
  uint32_t sampleRate;
  uint16_t bitsPerSample;
};

// The rate an output device is asked for (it may get another).
inline constexpr uint32_t AUDIO_DEVICE_RATE = 44100;

// Limits of the formats a buffer can be made from.
inline constexpr uint32_t PCM_RATE_MIN = 100;
inline constexpr uint32_t PCM_RATE_MAX = 200000;

// Mono or stereo, 8 or 16 bits, a rate within the limits.
bool isPlayableFormat(const PcmFormat& format);
// Bytes of one sample frame (all channels); 0 for a format that is not playable.
uint32_t pcmFrameBytes(const PcmFormat& format);

using AudioBufferHandle = uint32_t;  // 0 = none

enum class PlayResult {
  Ok,
  Lost,     // the buffer's memory was lost; it cannot play again
  Invalid,  // no such buffer
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // A buffer holding the whole frames of the samples, converted to the
  // device's format; 0 when the format is not playable, there is no whole
  // frame, or the buffer would be too large.
  virtual AudioBufferHandle createBuffer(const PcmFormat& format, const uint8_t* samples,
                                         size_t byteCount) = 0;
  virtual void releaseBuffer(AudioBufferHandle buffer) = 0;

  // Starts the buffer from its current position. A buffer that is playing
  // plays on, only taking the new looping choice. A one-shot that reaches
  // its end stops at position 0; a looping one wraps around.
  virtual PlayResult play(AudioBufferHandle buffer, bool looping) = 0;
  // Stops the buffer where it is; a later play resumes there.
  virtual void stop(AudioBufferHandle buffer) = 0;
  // Positions are sample frames of the buffer's own format; one at or past
  // the end is taken as 0.
  virtual void setPosition(AudioBufferHandle buffer, uint32_t frame) = 0;
  virtual uint32_t position(AudioBufferHandle buffer) const = 0;
  virtual bool isPlaying(AudioBufferHandle buffer) const = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The output device, or null when none can be opened.
  virtual AudioDevice* openDevice() = 0;
  virtual void closeDevice(AudioDevice* device) = 0;
  // Why the last openDevice gave null, for the message ("" when not known).
  virtual std::string lastFailure() const { return {}; }
};

// Most frames one converted buffer may hold (about six minutes at 44.1 kHz).
inline constexpr uint64_t CONVERTED_FRAMES_MAX = uint64_t{1} << 24;

// Converts whole frames of PCM to interleaved signed 16-bit stereo at
// outRate (linear interpolation between source frames). False, with out
// empty, for a format that is not playable, no whole frame, an outRate of 0
// or above PCM_RATE_MAX, or a result longer than CONVERTED_FRAMES_MAX frames.
bool convertToStereo16(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                       uint32_t outRate, std::vector<int16_t>& out);

}  // namespace platform
