#pragma once

#include <thread>

namespace platform {

// Loads the system's OpenGL driver on a thread of its own, through a
// connection to the X display of its own, while SDL's video starts on the
// main thread; the window's own OpenGL set-up then finds the driver loaded.
// It changes nothing the game sees: where anything is missing it does
// nothing, and SDL loads the driver as it always does.
class GlDriverWarmup {
 public:
  GlDriverWarmup() = default;
  ~GlDriverWarmup() { finish(); }
  GlDriverWarmup(const GlDriverWarmup&) = delete;
  GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

  void start();
  // Waits for the thread and closes its connection.
  void finish();

 private:
  void run();

  std::thread thread_;
  void* x11_ = nullptr;      // libX11, as opened here
  void* gl_ = nullptr;       // libGL, as opened here
  void* display_ = nullptr;  // the connection opened here
};

}  // namespace platform
