// The game booted headless on the test backends (recording graphics, null
// audio) in a scratch folder holding the data set's files, for the
// benchmarks that time frames of the real game.
#pragma once

#include <memory>
#include <string>

#include "core/shell.h"
#include "data_set.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/recording_device.h"
#include "platform/testing/scratch.h"

namespace bench {

inline constexpr double FRAME_BUDGET_MS = 17.0;

// The game booted headless in a directory holding the data set's files.
struct BenchGame {
  platform::FakeWindow window;
  platform::FakeClock clock;
  platform::RecordingGraphics graphics;
  platform::NullAudio audio;
  platform::ScratchDir dir{"nv-bench"};
  std::unique_ptr<platform::Files> files;
  bool ok = false;

  BenchGame() {
    if (!copyDataSet(dir)) return;
    files.reset(platform::createDirectoryFiles(dir.path().c_str()));
    platform::g_platform = {};
    platform::g_platform.window = &window;
    platform::g_platform.clock = &clock;
    platform::g_platform.files = files.get();
    platform::g_platform.graphics = &graphics;
    platform::g_platform.audio = &audio;
    installGameHooks();
    ok = startGame() == 1 && graphics.device() != nullptr;
  }
  ~BenchGame() {
    if (ok) shutdownGame();
    platform::g_platform = {};
  }
};

inline BenchGame& game() {
  static BenchGame g;
  return g;
}

}  // namespace bench
