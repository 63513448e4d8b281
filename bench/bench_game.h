// The game booted headless on the test backends (recording graphics, null
// audio) in a temporary directory holding the data set's files, for the
// benchmarks that time frames of the real game.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/shell.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/recording_device.h"

namespace bench {

inline constexpr double FRAME_BUDGET_MS = 17.0;

// The game booted headless in a directory holding the data set's files.
struct BenchGame {
  platform::FakeWindow window;
  platform::FakeClock clock;
  platform::RecordingGraphics graphics;
  platform::NullAudio audio;
  std::string dir;
  std::unique_ptr<platform::Files> files;
  bool ok = false;

  BenchGame() {
    char tmpl[] = "/tmp/nv-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    dir = tmpl;
    std::error_code ec;
    for (const char* name : {"data.dat", "mappack.dat", "epack.dat"})
      std::filesystem::copy_file(std::string(NV_DATA_DIR) + "/" + name, dir + "/" + name, ec);
    files.reset(platform::createDirectoryFiles(dir.c_str()));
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
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

inline BenchGame& game() {
  static BenchGame g;
  return g;
}

}  // namespace bench
