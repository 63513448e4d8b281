// The real clock: the monotonic clock in milliseconds, truncated to 32 bits.
#pragma once

#include "platform/clock.h"

namespace platform {

class SystemClock final : public Clock {
 public:
  uint32_t nowMs() override;
  void sleepMs(uint32_t ms) override;
  void relax() override;
  uint32_t wallSeconds() override;
};

}  // namespace platform
