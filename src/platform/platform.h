// The set of backends the game runs on: the real ones picked by main, or the
// test ones picked by the harness. Everything above this layer reaches the
// machine only through these.
#pragma once

namespace platform {

class Window;
class Clock;
class Files;
class GraphicsBackend;
class AudioBackend;

struct Platform {
  Window* window = nullptr;
  Clock* clock = nullptr;
  Files* files = nullptr;
  GraphicsBackend* graphics = nullptr;
  AudioBackend* audio = nullptr;
};

extern Platform g_platform;

}  // namespace platform
