#pragma once

#include <array>
#include <cstddef>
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

// The driver allocates a texture's memory on the main thread and clears it
// there: on memory fresh from the system that is a page fault for every page
// (4,096 of them for the 2048 x 2048 interface sheet). This grows the heap
// ahead by about what the driver's context and the first textures take, has
// a thread of its own fault the pages in while the window is made, and gives
// the memory back to malloc, which keeps it for the allocations that follow.
// Where malloc does not take the blocks from its heap it changes nothing but
// the time spent.
class HeapWarmup {
 public:
  HeapWarmup() = default;
  ~HeapWarmup() { finish(); }
  HeapWarmup(const HeapWarmup&) = delete;
  HeapWarmup& operator=(const HeapWarmup&) = delete;

  void start();
  // Waits for the thread and frees the blocks into the heap.
  void finish();

 private:
  std::thread thread_;
  static constexpr size_t BLOCK = size_t{16} << 20, BLOCKS = 3;
  std::array<unsigned char*, BLOCKS> blocks_{};
};

}  // namespace platform
