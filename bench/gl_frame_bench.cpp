// The real program's frame on OpenGL in a real window: needs a display (run
// it under a virtual one, e.g. xvfb-run), else it says so and is skipped.
// Plays the title, the field and the field menu for 600 frames each, driven
// by keys given per frame, then (in a second run of itself, a game of its
// own) a battle with its command menu open, and prints for each: the main
// thread's CPU time
// as a share of a core, the share of the frame spent in the graphics device
// (its GL calls and the buffer swap, and the swap alone), and the frame period's mean, standard
// deviation, 99th percentile and the frames over 18 ms.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "data_set.h"
#include "gl_game.h"
#include "platform/gl_device.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/testing/key_script.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint32_t PHASE_FRAMES = 600;

double threadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Times every call into the device it wraps.
class TimingDevice final : public platform::GraphicsDevice {
 public:
  explicit TimingDevice(platform::GraphicsDevice* inner) : inner_(inner) {}
  platform::GraphicsDevice* inner() const { return inner_; }

  double seconds = 0;
  double presentSeconds = 0;  // of which in present(): the swap
  uint64_t draws = 0;

  void clear(uint32_t argb, float depth) override { timed([&] { inner_->clear(argb, depth); }); }
  void beginScene() override { timed([&] { inner_->beginScene(); }); }
  void endScene() override { timed([&] { inner_->endScene(); }); }
  bool present() override {
    bool ok = true;
    const double before = seconds;
    timed([&] { ok = inner_->present(); });
    presentSeconds += seconds - before;
    return ok;
  }
  void setViewport(const platform::Viewport& v) override { timed([&] { inner_->setViewport(v); }); }
  void setTransform(platform::TransformKind k, const platform::Matrix& m) override {
    timed([&] { inner_->setTransform(k, m); });
  }
  platform::Matrix getTransform(platform::TransformKind k) const override { return inner_->getTransform(k); }
  void setRenderState(platform::RenderState s, bool on) override {
    timed([&] { inner_->setRenderState(s, on); });
  }
  void setMaterial(const platform::Material& m) override { timed([&] { inner_->setMaterial(m); }); }
  void setTexture(platform::TextureHandle t) override { timed([&] { inner_->setTexture(t); }); }
  platform::TextureHandle createTexture(const platform::Image& image) override {
    return inner_->createTexture(image);
  }
  void releaseTexture(platform::TextureHandle t) override { inner_->releaseTexture(t); }
  platform::MeshHandle createMesh(const platform::MeshGeometry& g) override { return inner_->createMesh(g); }
  void releaseMesh(platform::MeshHandle m) override { inner_->releaseMesh(m); }
  void drawScreenFan(const platform::ScreenVertex v[4]) override {
    ++draws;
    timed([&] { inner_->drawScreenFan(v); });
  }
  void drawWorldFan(const platform::WorldVertex v[4]) override {
    ++draws;
    timed([&] { inner_->drawWorldFan(v); });
  }
  void drawMeshSubset(platform::MeshHandle mesh, uint32_t subset) override {
    ++draws;
    timed([&] { inner_->drawMeshSubset(mesh, subset); });
  }

 private:
  template <class F>
  void timed(F&& f) {
    auto t0 = SteadyClock::now();
    f();
    seconds += std::chrono::duration<double>(SteadyClock::now() - t0).count();
  }
  platform::GraphicsDevice* inner_;
};

class TimingBackend final : public platform::GraphicsBackend {
 public:
  explicit TimingBackend(platform::GraphicsBackend* inner) : inner_(inner) {}
  platform::GraphicsDevice* createDevice(const platform::DeviceSettings& s) override {
    platform::GraphicsDevice* d = inner_->createDevice(s);
    if (!d) return nullptr;
    device = new TimingDevice(d);
    return device;
  }
  void destroyDevice(platform::GraphicsDevice* d) override {
    auto* t = static_cast<TimingDevice*>(d);
    inner_->destroyDevice(t->inner());
    if (t == device) device = nullptr;
    delete t;
  }
  TimingDevice* device = nullptr;

 private:
  platform::GraphicsBackend* inner_;
};

// Runs frames until g_frameCounter reaches `last`; with `out`, records the
// start time of every frame after `first`.
bool runUntil(uint32_t last, std::vector<double>* starts) {
  while (g_running && g_frameCounter < last) {
    uint32_t before = g_frameCounter;
    double t = std::chrono::duration<double, std::milli>(SteadyClock::now().time_since_epoch()).count();
    pumpMessageLoop();
    if (starts && g_frameCounter != before) starts->push_back(t);
  }
  return g_running != 0;
}

bool taskLive(int slot) { return g_taskPool && g_taskPool[slot].inUse; }

void measure(const char* name, TimingBackend& backend, uint32_t frames) {
  TimingDevice* dev = backend.device;
  std::vector<double> starts;
  double cpu0 = threadCpuSeconds(), gl0 = dev->seconds, swap0 = dev->presentSeconds;
  uint64_t draws0 = dev->draws, glDraws0 = platform::glDrawCalls(*dev->inner());
  auto wall0 = SteadyClock::now();
  runUntil(g_frameCounter + frames + 1, &starts);
  double wall = std::chrono::duration<double>(SteadyClock::now() - wall0).count();
  double cpu = threadCpuSeconds() - cpu0, gl = dev->seconds - gl0, swap = dev->presentSeconds - swap0;
  std::vector<double> periods;
  for (size_t i = 1; i < starts.size(); ++i) periods.push_back(starts[i] - starts[i - 1]);
  if (periods.empty()) return;
  double mean = 0;
  for (double p : periods) mean += p;
  mean /= static_cast<double>(periods.size());
  double var = 0;
  size_t over18 = 0;
  for (double p : periods) {
    var += (p - mean) * (p - mean);
    if (p > 18.0) ++over18;
  }
  std::vector<double> sorted = periods;
  std::sort(sorted.begin(), sorted.end());
  double p99 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(sorted.size())))];
  const double framesRun = static_cast<double>(periods.size() + 1);
  std::printf("%-11s main thread %5.1f%% of a core | device (GL calls, swap) %5.1f%% of the frame "
              "(swap %4.1f%%) | "
              "%4.0f draws/frame in %4.0f GL draws | period mean %6.3f ms, sd %5.3f ms, p99 %6.3f ms, "
              "over 18 ms %zu of %zu\n",
              name, 100.0 * cpu / wall, 100.0 * gl / wall, 100.0 * swap / wall, static_cast<double>(dev->draws - draws0) / framesRun,
              static_cast<double>(platform::glDrawCalls(*dev->inner()) - glDraws0) / framesRun, mean,
              std::sqrt(var / static_cast<double>(periods.size())), p99, over18, periods.size());
}

// The game on OpenGL playing a key script, every device call timed.
struct TimedGame {
  TimedGame(const std::string& dir, const platform::KeyScript& keys, uint32_t seed)
      : script(keys), game(dir.c_str(), &script, nullptr, platform::GlOptions{}),
        backend(platform::g_platform.graphics) {
    platform::g_platform.graphics = &backend;
    game.seed = seed;
    ok = game.start() && backend.device;
    if (!ok) std::fprintf(stderr, "the game did not start on OpenGL\n");
  }
  platform::KeyScript script;
  shot::GlGame game;
  TimingBackend backend;
  bool ok = false;
};

// The first-battle replay's seed, as its replay test starts it.
constexpr uint32_t FIRST_BATTLE_SEED = 90;
// The frame from which the first-battle replay's keys are left out: its
// first member's command menu is open by then, and stays open without them.
constexpr uint32_t FIRST_BATTLE_MENU_FRAME = 600;

// The battle phase: the first-battle replay (a new game walked into the
// tower's first random battle) without its keys from the command menu on,
// measured from frame 700.
int runBattle(const std::string& dir) {
  const std::string path = std::string(NV_REPLAY_DIR) + "/first_battle.keys";
  platform::KeyScript keys;
  std::string error;
  if (!platform::readKeyScriptFile(path, &keys, &error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  keys.held.erase(keys.held.lower_bound(FIRST_BATTLE_MENU_FRAME), keys.held.end());
  keys.lastFrame = keys.held.empty() ? 0 : keys.held.rbegin()->first;
  TimedGame run(dir, keys, FIRST_BATTLE_SEED);
  if (!run.ok) return 1;
  runUntil(700, nullptr);
  if (!taskLive(SLOT_BATTLE_CONTROLLER)) {
    std::printf("battle: not reached\n");
    return 1;
  }
  measure("battle", run.backend, PHASE_FRAMES);
  return 0;
}

// Runs this program again on the phase given, waiting for it; its status.
int runPhaseInChild(const char* self, const char* phase, const std::string& dir) {
  std::fflush(stdout);
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(phase), const_cast<char*>(dir.c_str()),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return 1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--battle") {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return runBattle(argv[2]);
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("skipped: no display (run under a virtual one, e.g. xvfb-run -s '-screen 0 1024x768x24')\n");
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  const platform::ScratchDir scratch("nv-gl-bench");
  if (!bench::copyDataSet(scratch)) return 1;
  const std::string& dir = scratch.path();

  // Frames count from start-up: the title until 630, then a new game, the
  // welcome paged through, the field from 720 on, and the field menu from
  // 1340 (Shift in 1330).
  const uint32_t titleStart = 20, fieldStart = 720, menuStart = 1340;
  std::string keys =
      "630 Return\n635 Down\n640 Return\n665 Return\n670 Return\n680 Return\n685 Return\n1330 Shift\n";
  platform::KeyScript script;
  std::string error;
  if (!platform::parseKeyScript(keys, &script, &error)) return 1;

  int status = 0;
  {
    TimedGame run(dir, script, shot::SCRIPTED_SEED);
    TimingBackend& backend = run.backend;
    if (!run.ok) {
      status = 1;
    } else {
      std::printf("OpenGL in a real window on %s, %u frames each\n", display, PHASE_FRAMES);
      runUntil(titleStart, nullptr);
      if (taskLive(SLOT_TITLE_SCREEN)) measure("title", backend, PHASE_FRAMES);
      runUntil(fieldStart, nullptr);
      if (taskLive(SLOT_FIELD_VIEW) && !taskLive(SLOT_EVENT_RUNNER)) measure("field", backend, PHASE_FRAMES);
      else std::printf("field: not reached\n"), status = 1;
      runUntil(menuStart, nullptr);
      if (taskLive(SLOT_FIELD_MENU)) measure("field menu", backend, PHASE_FRAMES);
      else std::printf("field menu: not reached\n"), status = 1;
    }
  }
  if (status == 0) status = runPhaseInChild(argv[0], "--battle", dir);
  return status;
}
