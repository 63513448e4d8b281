// Millisecond clock and the pieces of the frame wait.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds as an unsigned 32-bit count that wraps around.
  virtual uint32_t nowMs() = 0;
  // Microseconds on the same clock: nowMs() is always nowUs() / 1000 cut to
  // 32 bits.
  virtual uint64_t nowUs() = 0;
  // Sleeps until nowUs() reaches `us` (may wake a little late).
  virtual void sleepUntilUs(uint64_t us) = 0;
  // One turn of a spin wait.
  virtual void relax() = 0;
  // Seconds since the epoch, for seeding the random generator.
  virtual uint32_t wallSeconds() = 0;
  // Raise and restore the timer resolution around the game's run.
  virtual void beginTimerPeriod() {}
  virtual void endTimerPeriod() {}
};

}  // namespace platform
