// Start-up's decoding done ahead of need, on worker threads, while the main
// thread brings up the window and the devices: images into the form a
// texture takes, sounds into a device's format, models parsed. A result is found again by
// the bytes it was made from, so taking one gives exactly what doing the
// work at that moment would give; what is not taken is dropped. The game's
// frames never run while the workers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/image.h"
#include "platform/xfile.h"

namespace platform {

// What to decode ahead, filled in by the plan on a worker thread.
class AheadPlan {
 public:
  virtual ~AheadPlan() = default;
  // Bytes the jobs below point into, kept until the work is dropped.
  virtual const std::vector<uint8_t>& keep(std::vector<uint8_t>&& bytes) = 0;
  // Kept likewise: a whole file read ahead, which the first takeFileReadAhead
  // of its name is handed, so the file is not read twice.
  virtual const std::vector<uint8_t>& keepFile(const char* name, std::vector<uint8_t>&& bytes) = 0;
  virtual void addTexture(const uint8_t* bytes, size_t size, uint32_t colorKey) = 0;
  virtual void addSound(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                        uint32_t outRate) = 0;
  virtual void addModel(const uint8_t* bytes, size_t size) = 0;
};

// Starts the workers: one runs the plan, then all of them the jobs it gave,
// largest first. At most one run at a time; a second start does nothing.
void startDecodingAhead(std::function<void(AheadPlan&)> plan);
// Waits for the workers and drops every result not taken.
void stopDecodingAhead();

// The bytes of a file the plan read ahead (waiting for the plan to finish),
// handed over once; null when the plan did not keep it, and the caller reads
// it itself.
std::shared_ptr<const std::vector<uint8_t>> takeFileReadAhead(const char* name);

// decodeTexture, taken from the work done ahead when there is some for these
// bytes (waiting for it, or doing it here when no worker has started it).
bool decodeTextureAhead(const uint8_t* data, size_t size, uint32_t colorKey, Image& out);
// convertToStereo16, likewise.
bool convertToStereo16Ahead(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                            uint32_t outRate, std::vector<int16_t>& out);
// loadXModel, likewise.
bool loadXModelAhead(const uint8_t* data, size_t size, XModel& out);

}  // namespace platform
