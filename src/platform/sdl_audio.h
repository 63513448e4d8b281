// The audio device on SDL2: one output stream in signed 16-bit stereo, fed
// by a mixer of our own that adds up every playing buffer, clipped.
#pragma once

#include "platform/audio.h"

namespace platform {

class SdlAudio final : public AudioBackend {
 public:
  AudioDevice* openDevice() override;
  void closeDevice(AudioDevice* device) override;
  std::string lastFailure() const override { return lastFailure_; }

 private:
  std::string lastFailure_;
};

}  // namespace platform
