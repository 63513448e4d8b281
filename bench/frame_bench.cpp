// Runs 300 frames of the real frame loop (real clock, empty task pool, no
// display) and prints the mean and standard deviation of the frame interval
// and the process's CPU time as a share of one core.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/shell.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/system_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/scratch.h"

namespace {

// CPU time of the whole process, every thread summed; time spent asleep adds nothing, so a loop
// that sleeps between frames shows a low share.
double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// 163 words of 4 bytes fill the first 652 bytes with 0, 4, 8 up to 648; the 652 bytes after them
// stay zero.
std::vector<uint8_t> emptyArchive() {
  std::vector<uint8_t> a(652 + 163 * 4, 0);
  for (uint32_t i = 0; i < 163; ++i) platform::storeU32(a.data() + 4 * i, 4 * i);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  // atoi gives 0 for text that is not a number, so such an argument runs 2 frames.
  if (frames < 2) frames = 2;
  const platform::ScratchDir dir("nv-bench");
  if (!dir.ok()) {
    std::fprintf(stderr, "%s\n", dir.error().c_str());
    return 1;
  }
  std::unique_ptr<platform::Files> files(platform::createDirectoryFiles(dir.path().c_str()));
  std::vector<uint8_t> archive = emptyArchive();
  if (!files->writeWholeFile("data.dat", archive.data(), archive.size())) {
    platform::reportFileProblem(*files, "data.dat");
    return 1;
  }

  platform::FakeWindow window;
  platform::SystemClock clock;
  // g_platform holds plain pointers to these locals, so they are set before startGame and must
  // outlive the last pumpMessageLoop call.
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files.get();
  g_shellHooks = defaultShellHooks();
  if (!startGame()) return 1;

  using Clock = std::chrono::steady_clock;
  std::vector<double> intervals;
  intervals.reserve(static_cast<size_t>(frames));
  Clock::time_point last{};
  double cpuStart = 0;
  Clock::time_point wallStart{};
  // One frame more than asked for, since the first has no predecessor to measure from: with 300,
  // the counter runs to 301 and 300 intervals are kept.
  while (static_cast<int>(g_frameCounter) < frames + 1) {
    uint32_t before = g_frameCounter;
    Clock::time_point t = Clock::now();
    pumpMessageLoop();
    // A pass that ran no frame drops its t, so intervals run between the starts of the passes that
    // did.
    if (g_frameCounter == before) continue;
    if (before == 0) {
      cpuStart = cpuSeconds();
      wallStart = t;
    } else {
      intervals.push_back(std::chrono::duration<double, std::milli>(t - last).count());
    }
    last = t;
  }
  double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  double cpu = cpuSeconds() - cpuStart;

  double mean = 0;
  for (double v : intervals) mean += v;
  mean /= static_cast<double>(intervals.size());
  double var = 0;
  for (double v : intervals) var += (v - mean) * (v - mean);
  // Divides by the full count, not by one less.
  double sd = std::sqrt(var / static_cast<double>(intervals.size()));
  std::printf("%zu frames: period mean %.3f ms, sd %.3f ms; loop CPU %.1f%% of a core "
              "(a pure spin wait would be 100%%)\n",
              intervals.size(), mean, sd, 100.0 * cpu / wall);

  // The queued close request is what makes pumpMessageLoop return false and ends the loop below.
  window.events.push_back(platform::WindowEvent::CloseRequested);
  while (pumpMessageLoop()) {
  }
  return 0;
}
