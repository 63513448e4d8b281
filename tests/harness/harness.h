// Headless harness: runs the real game core on the test backends (fake
// window and clock, files in a temporary directory) and steps it frame by
// frame with a script of held keys.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "harness/test_data.h"
#include "platform/files.h"
#include "platform/testing/key_script.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/recording_device.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/scratch.h"

namespace harness {

// Where the shared test files live, or "" when they are absent. Tests that
// need them call requireFixtures(), which skips the test when they are
// absent unless NV_REQUIRE_FIXTURES=1 (CI), where it fails.
std::string fixturesDir();
#define NV_REQUIRE_FIXTURES()                                                         \
  do {                                                                                \
    if (::harness::fixturesDir().empty()) {                                           \
      if (::harness::fixturesRequired()) FAIL() << "shared test fixtures are missing"; \
      GTEST_SKIP() << "shared test fixtures not found; skipped";                      \
    }                                                                                 \
  } while (0)
bool fixturesRequired();

// The whole file; where it cannot be read, a failure of the test that names
// the path and the reason, and nothing.
std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);

class GameHarness {
 public:
  // Installs the test backends and the game's hooks; the working directory is
  // a fresh scratch folder (std::runtime_error naming it when it cannot be
  // made), removed at the end.
  GameHarness();
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  const std::string& dir() const { return scratch_.path(); }
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // Writes a data.dat of empty entries (enough while nothing reads them).
  void writeEmptyArchive();

  // Creates the window and runs the start-up order (startGame).
  int boot();
  // Runs the message loop until `frames` frames have run or the game has
  // quit; returns the frames run.
  int step(int frames);
  // True once the quit message has been taken.
  bool quit() const { return quit_; }

  // Keys (KEY_* indices) held during the given frame (1 = the first frame).
  void holdKeysInFrame(uint32_t frame, std::vector<int> keys);
  // Keys held in every frame from now on, besides the scripted ones.
  void holdKeys(std::vector<int> keys) { held_ = std::move(keys); }
  // Keys of a script (its frames count from start-up), besides the above.
  void playKeyScript(platform::KeyScript script) { keyScript_ = std::move(script); }

  platform::FakeWindow window;
  platform::FakeClock clock;
  platform::RecordingGraphics graphics;
  platform::NullAudio audio;

 private:
  void applyKeys(uint32_t frame);
  platform::ScratchDir scratch_{"nv-test"};
  std::unique_ptr<platform::Files> files_;
  std::vector<std::vector<int>> script_;
  std::vector<int> held_;
  platform::KeyScript keyScript_;
  bool booted_ = false;
  bool quit_ = false;
};

// Checks a start-up that failed: one message box with this text and caption,
// shown over a window that was never shown and is gone, and no frame runs.
void expectFailedStart(GameHarness& game, const char* text, const char* caption);

}  // namespace harness
