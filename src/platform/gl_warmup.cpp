#include "platform/gl_warmup.h"

#include <dlfcn.h>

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

}  // namespace platform
