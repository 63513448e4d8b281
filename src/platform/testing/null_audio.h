// Test backend of the audio device: no sound. Keeps each buffer's position
// and playing state, moved on only by advance(), and records every call.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"

namespace platform {

struct NullAudioBuffer {
  PcmFormat format;
  uint32_t frames;
  uint32_t position;
  bool playing;
  bool looping;
  bool lost;      // the next play reports a lost buffer
  bool released;
};

enum class AudioCallKind { Create, Release, Play, Stop, SetPosition };

struct AudioCall {
  AudioCallKind kind;
  AudioBufferHandle buffer;
  bool looping;       // Play
  uint32_t position;  // SetPosition: the frame asked for
};

class NullAudioDevice final : public AudioDevice {
 public:
  AudioBufferHandle createBuffer(const PcmFormat& format, const uint8_t* samples,
                                 size_t byteCount) override;
  void releaseBuffer(AudioBufferHandle buffer) override;
  PlayResult play(AudioBufferHandle buffer, bool looping) override;
  void stop(AudioBufferHandle buffer) override;
  void setPosition(AudioBufferHandle buffer, uint32_t frame) override;
  uint32_t position(AudioBufferHandle buffer) const override;
  bool isPlaying(AudioBufferHandle buffer) const override;

  // Moves every playing buffer on by this many of its own frames.
  void advance(uint32_t frames);
  // Makes the buffer's next play report it lost.
  void loseBuffer(AudioBufferHandle buffer);
  // The buffer's state, or null for a handle never made.
  const NullAudioBuffer* buffer(AudioBufferHandle handle) const;
  // How many calls of a kind were made on a buffer.
  int countCalls(AudioCallKind kind, AudioBufferHandle buffer) const;

  std::vector<NullAudioBuffer> buffers;  // handle h is buffers[h - 1]
  std::vector<AudioCall> calls;
  bool closed = false;

 private:
  NullAudioBuffer* live(AudioBufferHandle handle);
};

class NullAudio final : public AudioBackend {
 public:
  AudioDevice* openDevice() override;
  void closeDevice(AudioDevice* device) override;

  // The device last opened (kept after closing, for inspection), or null.
  NullAudioDevice* device() { return device_.get(); }

  bool failOpen = false;
  int openCount = 0, closeCount = 0;

 private:
  std::unique_ptr<NullAudioDevice> device_;
};

}  // namespace platform
