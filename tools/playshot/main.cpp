// playshot [--fast] [--saves <dir>] [--seed <n>] <data dir> <key script> <out dir>
// <frame>:<name> ...: starts the game from start-up on the OpenGL backend
// (SDL's offscreen driver unless another is picked) with the keys of the
// script instead of the keyboard, and saves the picture after each listed
// frame as <out dir>/<name>.png. Save files are read and written in the
// --saves directory, or in a temporary one removed at the end; never in the
// data directory. --seed starts the run from another random seed, as a
// replay test that sets the harness clock does. With --fast (first) the
// frames do not wait for the clock and only the frames just before a shot
// are drawn, for long scripts.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/shell.h"
#include "gl_game.h"
#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/key_script.h"

namespace {

// Fast runs: the frames drawn, and the device's own begin of a scene.
uint32_t s_drawFrom = 0;
int (*s_beginScene)() = nullptr;
int beginSceneNearShots() { return g_frameCounter >= s_drawFrom ? s_beginScene() : 0; }

}  // namespace

int main(int argc, char** argv) {
  bool fast = false;
  if (argc > 1 && std::string(argv[1]) == "--fast") {
    fast = true;
    --argc;
    ++argv;
  }
  const char* saveDir = nullptr;
  const char* seed = nullptr;
  while (argc > 2 && (std::string(argv[1]) == "--saves" || std::string(argv[1]) == "--seed")) {
    (std::string(argv[1]) == "--saves" ? saveDir : seed) = argv[2];
    argc -= 2;
    argv += 2;
  }
  char* seedEnd = nullptr;
  const unsigned long seedValue = seed ? std::strtoul(seed, &seedEnd, 10) : shot::SCRIPTED_SEED;
  if (argc < 5 || (seed && (*seed == '\0' || *seedEnd != '\0' || seedValue > 0xFFFFFFFFul))) {
    std::fprintf(stderr,
                 "usage: playshot [--fast] [--saves <dir>] [--seed <n>] <data dir> <key script> <out dir> "
                 "<frame>:<name> ...\n");
    return 2;
  }
  platform::KeyScript script;
  std::string error;
  if (!platform::readKeyScriptFile(argv[2], &script, &error)) {
    std::fprintf(stderr, "playshot: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  std::map<uint32_t, std::string> shots;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t colon = arg.find(':');
    const long frame = colon == std::string::npos ? 0 : std::atol(arg.substr(0, colon).c_str());
    if (frame <= 0 || colon + 1 >= arg.size()) {
      std::fprintf(stderr, "playshot: bad shot '%s' (want <frame>:<name>)\n", argv[i]);
      return 2;
    }
    shots[static_cast<uint32_t>(frame)] = arg.substr(colon + 1);
  }

  // Made before the game, so that it outlives the game's shutdown.
  platform::FakeClock fastClock;
  shot::GlGame game(argv[1], &script, saveDir);
  game.seed = static_cast<uint32_t>(seedValue);
  if (fast) platform::g_platform.clock = &fastClock;
  if (!game.start()) {
    std::fprintf(stderr, "playshot: the game did not start\n");
    return 1;
  }
  if (fast) {
    s_beginScene = g_shellHooks.beginScene;
    g_shellHooks.beginScene = beginSceneNearShots;
  }
  int status = 0;
  for (const auto& [frame, name] : shots) {
    s_drawFrom = frame > 2 ? frame - 2 : 0;
    while (g_running && g_frameCounter < frame) pumpMessageLoop();
    if (!g_running) {
      std::fprintf(stderr, "playshot: the game ended before frame %u\n", frame);
      status = 1;
      break;
    }
    const std::string path = std::string(argv[3]) + "/" + name + ".png";
    if (!shot::saveBackBuffer(path)) {
      std::fprintf(stderr, "playshot: %s could not be written\n", path.c_str());
      status = 1;
      break;
    }
    std::printf("frame %u -> %s\n", frame, path.c_str());
  }
  return status;
}
