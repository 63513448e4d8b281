// The real clock: the monotonic clock, in microseconds and in milliseconds
// truncated to 32 bits.
#pragma once

#include "platform/clock.h"

namespace platform {

class SystemClock final : public Clock {
 public:
  uint32_t nowMs() override;
  uint64_t nowUs() override;
  void sleepUntilUs(uint64_t us) override;
  void relax() override;
  uint32_t wallSeconds() override;
  // The thread's timer slack down to a microsecond while the game runs, so
  // sleeps end close to their deadline.
  void beginTimerPeriod() override;
  void endTimerPeriod() override;

 private:
  long savedSlackNs_ = -1;
};

}  // namespace platform
