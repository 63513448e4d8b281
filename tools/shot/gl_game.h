// The game on the real backends for the screenshot tools: an SDL window
// (the offscreen driver unless another is picked) with OpenGL, the system
// clock, silent audio, and the data files of one directory with the save
// files in another, so a tool never writes into the data it is given.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/gl_device.h"
#include "platform/sdl_window.h"
#include "platform/system_clock.h"
#include "platform/testing/key_script.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/scratch.h"

namespace shot {

// The random seed of scripted runs: the headless harness's start-up seed.
inline constexpr uint32_t SCRIPTED_SEED = 12345;

class GlGame {
 public:
  // With a key script, the game reads its keys from the script (frames
  // counted from start-up) instead of the keyboard, and message boxes go to
  // stderr (the Japanese ones are also drawn in the game). Save files are
  // read and written in saveDir; without one, in a fresh scratch folder
  // removed at the end (start() fails, the reason on stderr, when it cannot
  // be made). The tools draw offscreen, so that the back buffer can be read
  // after the frame's present; the window's framebuffer is what the game
  // uses.
  explicit GlGame(const char* dataDir, const platform::KeyScript* keys = nullptr,
                  const char* saveDir = nullptr,
                  const platform::GlOptions& options = platform::GlOptions{true, true});
  ~GlGame();
  GlGame(const GlGame&) = delete;
  GlGame& operator=(const GlGame&) = delete;

  // Installs the game's hooks and runs the start-up; false when the game or
  // its graphics device did not come up.
  bool start();

  // The random seed a scripted run starts from (set before start()): the
  // headless harness's start-up seed unless a replay test sets another.
  uint32_t seed = SCRIPTED_SEED;

 private:
  platform::SdlWindow window_;
  std::unique_ptr<platform::Window> scripted_;
  platform::SystemClock clock_;
  platform::NullAudio audio_;
  std::unique_ptr<platform::ScratchDir> tempSaveDir_;
  std::unique_ptr<platform::Files> files_;
  std::unique_ptr<platform::GraphicsBackend> graphics_;
  bool started_ = false;
};

// The back buffer written to a PNG file; false when it cannot be read or
// written.
bool saveBackBuffer(const std::string& path);

}  // namespace shot
