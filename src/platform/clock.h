// Millisecond clock and the pieces of the frame wait.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds as an unsigned 32-bit count that wraps around.
  virtual uint32_t nowMs() = 0;
  // Sleeps for about ms milliseconds (may return a little late).
  virtual void sleepMs(uint32_t ms) = 0;
  // One turn of a spin wait.
  virtual void relax() = 0;
  // Seconds since the epoch, for seeding the random generator.
  virtual uint32_t wallSeconds() = 0;
  // Raise and restore the timer resolution around the game's run.
  virtual void beginTimerPeriod() {}
  virtual void endTimerPeriod() {}
};

}  // namespace platform
