#include "platform/system_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

uint32_t SystemClock::nowMs() {
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

void SystemClock::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SystemClock::relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

uint32_t SystemClock::wallSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace platform
