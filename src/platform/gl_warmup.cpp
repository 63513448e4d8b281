#include "platform/gl_warmup.h"

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>

namespace platform {

namespace {

using InitThreadsFn = int (*)();
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using FreeFn = int (*)(void*);
using GetFbConfigsFn = void* (*)(void*, int, int*);

template <class F>
F symbol(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

}  // namespace

void GlDriverWarmup::start() {
  if (thread_.joinable() || x11_) return;
  x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  // Two threads are about to use Xlib: it must know before its first call
  // (newer ones know already).
  auto initThreads = symbol<InitThreadsFn>(x11_, "XInitThreads");
  if (!initThreads || !initThreads()) return;
  thread_ = std::thread([this] { run(); });
}

void GlDriverWarmup::run() {
  auto openDisplay = symbol<OpenDisplayFn>(x11_, "XOpenDisplay");
  display_ = openDisplay ? openDisplay(nullptr) : nullptr;
  if (!display_) return;
  gl_ = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  // Asking the display's GLX for its configurations loads the driver
  // behind it (for a software renderer, its compiler too).
  auto getFbConfigs = symbol<GetFbConfigsFn>(gl_, "glXGetFBConfigs");
  auto xFree = symbol<FreeFn>(x11_, "XFree");
  int count = 0;
  void* configs = getFbConfigs ? getFbConfigs(display_, 0, &count) : nullptr;
  if (configs && xFree) xFree(configs);
}

void GlDriverWarmup::finish() {
  if (thread_.joinable()) thread_.join();
  // The window's connection holds the driver now; this one is not needed.
  auto closeDisplay = symbol<CloseDisplayFn>(x11_, "XCloseDisplay");
  if (display_ && closeDisplay) closeDisplay(display_);
  display_ = nullptr;
  if (gl_) dlclose(gl_);
  if (x11_) dlclose(x11_);
  gl_ = x11_ = nullptr;
}

void HeapWarmup::start() {
#if defined(__GLIBC__)
  if (thread_.joinable() || blocks_[0]) return;
  // Blocks of up to twice the largest texture's size come from the heap
  // rather than from mappings of their own, fresh each time; freed memory is
  // kept.
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * BLOCK)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * BLOCKS * BLOCK)))
    return;
  // One after another on the heap with nothing between, so that freed they
  // make one block.
  for (unsigned char*& block : blocks_) block = static_cast<unsigned char*>(std::malloc(BLOCK));
  try {
    thread_ = std::thread([this] {
      const long page = sysconf(_SC_PAGESIZE);
      const size_t step = page > 0 ? static_cast<size_t>(page) : 4096;
      for (unsigned char* block : blocks_) {
        volatile unsigned char* bytes = block;  // stores to memory freed unread must stay
        if (bytes)
          for (size_t i = 0; i < BLOCK; i += step) bytes[i] = 0;
      }
    });
  } catch (const std::exception&) {
    // Without the thread the blocks are only freed again.
  }
#endif  // other mallocs are not told what to keep
}

void HeapWarmup::finish() {
  if (thread_.joinable()) thread_.join();
  for (unsigned char*& block : blocks_) {
    std::free(block);
    block = nullptr;
  }
}

}  // namespace platform
