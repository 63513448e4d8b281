// Test backend of the clock: time moves only when the game sleeps or spins.
// `now` is the millisecond count; `subUs` the microseconds past it.
#pragma once

#include "platform/clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  // How far one turn of a spin wait moves the clock.
  static constexpr uint32_t RELAX_US = 100;

  uint32_t nowMs() override {
    ++reads;
    return now;
  }
  uint64_t nowUs() override {
    ++reads;
    return uint64_t{now} * 1000 + subUs;
  }
  void sleepUntilUs(uint64_t us) override {
    uint64_t from = uint64_t{now} * 1000 + subUs;
    if (us <= from) return;
    sleptUs += us - from;
    now = static_cast<uint32_t>(us / 1000);
    subUs = static_cast<uint32_t>(us % 1000);
  }
  void relax() override {
    ++spins;
    subUs += RELAX_US;
    now += subUs / 1000;
    subUs %= 1000;
  }
  uint32_t wallSeconds() override { return wall; }
  void beginTimerPeriod() override { ++periodBegun; }
  void endTimerPeriod() override { ++periodEnded; }

  uint32_t now = 0;
  uint32_t subUs = 0;
  uint32_t wall = 12345;
  unsigned long reads = 0, spins = 0, sleptUs = 0;
  int periodBegun = 0, periodEnded = 0;
};

}  // namespace platform
