// Test backend of the clock: time moves only when the game sleeps or spins.
#pragma once

#include "platform/clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  uint32_t nowMs() override {
    ++reads;
    return now;
  }
  void sleepMs(uint32_t ms) override {
    sleptMs += ms;
    now += ms;
  }
  void relax() override {
    ++spins;
    now += 1;
  }
  uint32_t wallSeconds() override { return wall; }
  void beginTimerPeriod() override { ++periodBegun; }
  void endTimerPeriod() override { ++periodEnded; }

  uint32_t now = 0;
  uint32_t wall = 12345;
  unsigned long reads = 0, spins = 0, sleptMs = 0;
  int periodBegun = 0, periodEnded = 0;
};

}  // namespace platform
