// soak: random play on the headless harness for a given time.
//
//   soak [--keys <script>] [--save <file>] [--seed <n>] [--frames <n>]
//        [--save-out <file>] <data dir> <seconds>
//
// Boots the game with the data files of <data dir> on the test backends and
// presses random keys (held for random spans, so that menus, walking and
// battles all get their turn) until <seconds> of wall time have passed, or
// <n> frames from start-up have run when --frames is given.
// Quit is never chosen on the title: a confirm key is dropped while its
// cursor rests there. Play starts on the title, after the key script's last
// frame when --keys is given, or from the save file (loaded as file 0) when
// --save is given. --save-out writes the play-through as a save file at the
// end (a way to make the starting save of a later soak).
//
// A watchdog ends the run when one frame takes over a second of wall time
// or when the picture and the running screens stay the same for
// FROZEN_FRAMES frames of random keys. Prints the frames, the maps and the
// screens reached; exit 0 on a clean run, 1 on a watchdog fault.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/map_data.h"
#include "frontend/save_file.h"
#include "frontend/title.h"
#include "harness/harness.h"
#include "platform/testing/key_script.h"

namespace {

constexpr uint32_t FROZEN_FRAMES = 36000;  // ten minutes of game time
constexpr auto FRAME_LIMIT = std::chrono::seconds(1);

std::string readFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *ok = static_cast<bool>(in) || in.eof();
  return s.str();
}

const char* groupName(uint32_t group) {
  switch (group) {
    case GROUP_TITLE_SCREEN: return "title";
    case GROUP_FIELD_VIEW: return "field";
    case GROUP_ARENA_VIEW: return "battle arena";
    case GROUP_BATTLE_CONTROLLER: return "battle";
    case GROUP_ENCOUNTER_TRANSITION: return "encounter";
    case GROUP_BOAT: return "boat";
    case GROUP_FIELD_MENU: return "field menu";
    case GROUP_OPTIONS_SCREEN: return "options";
    case GROUP_YES_NO_BOX: return "yes/no box";
    case GROUP_COMMAND_MENU: return "command menu";
    case GROUP_STATUS_SCREEN: return "status";
    case GROUP_MAGIC_MENU: return "magic menu";
    case GROUP_ITEM_MENU: return "item menu";
    case GROUP_PARTY_ORDER_MENU: return "party order";
    case GROUP_MONSTER_MENU: return "monster menu";
    case GROUP_ROSTER_SCREEN: return "roster";
    case GROUP_SAVE_LOAD_SCREEN: return "save/load";
    case GROUP_MODEL_GALLERY: return "model gallery";
    case GROUP_PICTURE_SCREEN: return "picture screen";
    case GROUP_SHOP: return "shop";
    case GROUP_INN: return "inn";
    case GROUP_MESSAGE_WINDOW: return "message window";
    case GROUP_ENDING_ROLL: return "ending roll";
    case GROUP_CODE_LOCK: return "code lock";
    case GROUP_EVENT_RUNNER: return "event";
    case GROUP_TREASURE_CHEST: return "treasure chest";
    case GROUP_SLIDING_TRAP: return "sliding trap";
    case GROUP_WARP: return "warp";
    case GROUP_MAP_RELOAD: return "map reload";
    case GROUP_ENCOUNTER_WARD: return "encounter ward";
    default: return nullptr;
  }
}

uint64_t mix(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// What a player would see of the frame just drawn: the draws and the
// running screens.
uint64_t frameSignature(const platform::RecordingGraphics& g) {
  uint64_t h = 1469598103934665603ull;
  for (const platform::RecordedDraw& d : g.draws) {
    h = mix(h, &d.kind, sizeof d.kind);
    h = mix(h, &d.texture, sizeof d.texture);
    h = mix(h, &d.mesh, sizeof d.mesh);
    h = mix(h, &d.subset, sizeof d.subset);
    h = mix(h, d.screen, sizeof d.screen);
    h = mix(h, &d.worldMatrix, sizeof d.worldMatrix);
  }
  // The camera, as the device holds it at the end of the frame.
  if (const platform::RecordingDevice* dev = g.device())
    h = mix(h, &dev->transforms[1], sizeof dev->transforms[1]);
  for (int s = 0; s < TASK_SLOT_COUNT; ++s)
    if (g_taskPool[s].inUse) h = mix(h, &g_taskPool[s].group, sizeof g_taskPool[s].group);
  return h;
}

// Random keys: a set of keys held for a span of frames, then a short gap so
// that the next press is seen as new.
class RandomKeys {
 public:
  explicit RandomKeys(uint32_t seed) : rng_(seed) {}
  std::vector<int> next() {
    if (left_ == 0) choose();
    --left_;
    return left_ < gap_ ? std::vector<int>{} : held_;
  }

 private:
  int pick(std::initializer_list<std::pair<int, int>> weighted) {
    int total = 0;
    for (const auto& w : weighted) total += w.second;
    int r = std::uniform_int_distribution<int>(0, total - 1)(rng_);
    for (const auto& w : weighted) {
      if (r < w.second) return w.first;
      r -= w.second;
    }
    return weighted.begin()->first;
  }
  void choose() {
    held_.clear();
    const int kind = pick({{0, 55}, {1, 30}, {2, 15}});
    if (kind == 0) {  // walking or moving a cursor, sometimes at double speed
      held_.push_back(pick({{KEY_UP, 3}, {KEY_DOWN, 2}, {KEY_LEFT, 2}, {KEY_RIGHT, 2}}));
      if (std::uniform_int_distribution<int>(0, 3)(rng_) == 0) held_.push_back(KEY_A);
      left_ = std::uniform_int_distribution<uint32_t>(2, 48)(rng_);
    } else if (kind == 1) {  // confirming
      held_.push_back(pick({{KEY_RETURN, 3}, {KEY_Z, 1}}));
      left_ = std::uniform_int_distribution<uint32_t>(2, 6)(rng_);
    } else {  // backing out, menus and the rest of the keyboard
      held_.push_back(pick({{KEY_ESCAPE, 6}, {KEY_SHIFT, 5}, {KEY_SPACE, 1}, {KEY_CONTROL, 1},
                            {KEY_S, 1}, {KEY_D, 1}, {KEY_P, 1}}));
      left_ = std::uniform_int_distribution<uint32_t>(2, 6)(rng_);
    }
    gap_ = std::uniform_int_distribution<uint32_t>(1, 3)(rng_);
    left_ += gap_;
  }
  std::mt19937 rng_;
  std::vector<int> held_;
  uint32_t left_ = 0, gap_ = 0;
};

// True while the title's cursor rests on its quit item.
bool titleCursorOnQuit() {
  TaskSlot* slot = &g_taskPool[SLOT_TITLE_SCREEN];
  if (!slot->inUse || slot->group != GROUP_TITLE_SCREEN) return false;
  const TitleWork* w = taskWork<TitleWork>(slot);
  return w->column + TITLE_COLUMNS * w->row == TITLE_QUIT;
}

std::atomic<int64_t> g_frameStartNs{0};  // 0 between frames
std::atomic<bool> g_stop{false};
std::atomic<uint32_t> g_watchedFrame{0};
pthread_t g_mainThread;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Ends the run from the watchdog thread when a frame has run over the limit;
// the signal to the main thread makes the sanitizer print where it is.
void watchdog() {
  while (!g_stop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t start = g_frameStartNs.load();
    if (start && nowNs() - start > std::chrono::nanoseconds(FRAME_LIMIT).count()) {
      std::fprintf(stderr, "soak: FAULT: frame %u has run over one second (map %d)\n",
                   g_watchedFrame.load() + 1, g_currentMap);
      std::fflush(stderr);
      pthread_kill(g_mainThread, SIGABRT);
      std::this_thread::sleep_for(std::chrono::seconds(5));
      _exit(1);
    }
  }
}

struct Options {
  std::string keys, save, saveOut, dataDir;
  double seconds = 0;
  uint32_t seed = 1;
  uint32_t frames = 0;
};

bool parseArgs(int argc, char** argv, Options* o) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--keys" && hasValue) o->keys = argv[++i];
    else if (a == "--save" && hasValue) o->save = argv[++i];
    else if (a == "--save-out" && hasValue) o->saveOut = argv[++i];
    else if (a == "--seed" && hasValue) o->seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--frames" && hasValue) o->frames = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else rest.push_back(a);
  }
  if (rest.size() != 2) return false;
  o->dataDir = rest[0];
  o->seconds = std::atof(rest[1].c_str());
  return o->seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parseArgs(argc, argv, &opt)) {
    std::fprintf(stderr,
                 "usage: soak [--keys <script>] [--save <file>] [--seed <n>] [--frames <n>] "
                 "[--save-out <file>] <data dir> <seconds>\n");
    return 2;
  }
  harness::GameHarness game;
  for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
    bool ok = false;
    const std::string bytes = readFile(opt.dataDir + "/" + name, &ok);
    if (!ok || bytes.empty()) {
      std::fprintf(stderr, "soak: %s/%s cannot be read\n", opt.dataDir.c_str(), name);
      return 2;
    }
    game.writeFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  platform::KeyScript script;
  if (!opt.keys.empty()) {
    std::string error;
    if (!platform::readKeyScriptFile(opt.keys, &script, &error)) {
      std::fprintf(stderr, "soak: %s: %s\n", opt.keys.c_str(), error.c_str());
      return 2;
    }
  }
  if (!opt.save.empty()) {
    bool ok = false;
    const std::string bytes = readFile(opt.save, &ok);
    if (!ok) {
      std::fprintf(stderr, "soak: %s cannot be read\n", opt.save.c_str());
      return 2;
    }
    game.writeFile("save0.dat", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  if (game.boot() != 1) {
    std::fprintf(stderr, "soak: the game did not start\n");
    return 1;
  }

  g_mainThread = pthread_self();
  std::thread dog(watchdog);
  RandomKeys random(opt.seed);
  const int64_t start = nowNs();
  const int64_t end = start + static_cast<int64_t>(opt.seconds * 1e9);
  std::map<int32_t, uint32_t> maps;          // map -> first frame
  std::map<std::string, uint32_t> screens;   // screen -> frames it ran
  uint64_t lastSignature = 0;
  uint32_t sameFor = 0, messages = 0, battles = 0, loads = 0, titles = 0;
  int64_t longestNs = 0;
  uint32_t longestFrame = 0;
  bool inBattle = false, onTitle = false, loadPending = !opt.save.empty();
  int status = 0;
  int64_t nextReport = start + int64_t{60} * 1000000000;

  while (nowNs() < end && (opt.frames == 0 || g_frameCounter < opt.frames)) {
    const uint32_t frame = g_frameCounter + 1;
    if (loadPending && frame > script.lastFrame + 2) {
      loadPending = false;
      if (tryLoadSaveFile(0) != LOAD_DONE) {
        std::fprintf(stderr, "soak: %s was refused by the game\n", opt.save.c_str());
        status = 1;
        break;
      }
      ++loads;
    }
    game.window.keysDown.clear();
    if (frame <= script.lastFrame) {
      for (uint32_t code : platform::keysHeldInFrame(script, frame)) game.window.keysDown.insert(code);
    } else if (!loadPending) {
      const bool dropConfirm = titleCursorOnQuit();
      for (int k : random.next())
        if (!(dropConfirm && (k == KEY_RETURN || k == KEY_Z)))
          game.window.keysDown.insert(g_keys[k].virtualKey);
    }
    game.graphics.clearLog();
    if (game.audio.device()) game.audio.device()->calls.clear();

    g_watchedFrame = g_frameCounter;
    const int64_t t0 = nowNs();
    g_frameStartNs = t0;
    const uint32_t before = g_frameCounter;
    bool quit = false;
    while (g_frameCounter == before)
      if (!pumpMessageLoop()) {
        quit = true;
        break;
      }
    g_frameStartNs = 0;
    const int64_t took = nowNs() - t0;
    if (took > longestNs) {
      longestNs = took;
      longestFrame = g_frameCounter;
    }
    if (quit) {
      std::fprintf(stderr, "soak: FAULT: the game quit in frame %u\n", frame);
      status = 1;
      break;
    }

    for (const platform::RecordedMessage& m : game.window.messages) {
      if (messages < 20) std::printf("frame %u: message box: %s\n", g_frameCounter, m.text.c_str());
      ++messages;
    }
    game.window.messages.clear();
    // Each new device (the options screen makes one) makes every texture
    // anew; the records of released ones would pile up for the whole run.
    std::erase_if(game.graphics.textures, [](const platform::RecordedTexture& t) { return t.released; });
    std::erase_if(game.graphics.meshes, [](const platform::RecordedMesh& m) { return m.released; });
    if (!maps.count(g_currentMap) && g_taskPool[0].inUse) maps[g_currentMap] = g_frameCounter;
    std::set<std::string> running;
    for (int s = 0; s < TASK_SLOT_COUNT; ++s)
      if (g_taskPool[s].inUse)
        if (const char* n = groupName(g_taskPool[s].group)) running.insert(n);
    for (const std::string& n : running) ++screens[n];
    const bool battleNow = battleState() != nullptr;
    if (battleNow && !inBattle) ++battles;
    inBattle = battleNow;
    const bool titleNow = running.count("title") != 0;
    if (titleNow && !onTitle) ++titles;
    onTitle = titleNow;

    const uint64_t sig = frameSignature(game.graphics);
    sameFor = sig == lastSignature ? sameFor + 1 : 0;
    lastSignature = sig;
    if (sameFor >= FROZEN_FRAMES && frame > script.lastFrame) {
      std::fprintf(stderr, "soak: FAULT: the game has shown the same frame for %u frames (frame %u, map %d)\n",
                   sameFor, g_frameCounter, g_currentMap);
      status = 1;
      break;
    }
    if (nowNs() >= nextReport) {
      nextReport += int64_t{60} * 1000000000;
      std::printf("%.0f s: frame %u, map %d, %u battles, %zu maps reached\n", static_cast<double>(nowNs() - start) / 1e9,
                  g_frameCounter, g_currentMap, battles, maps.size());
      std::fflush(stdout);
    }
  }
  g_stop = true;
  dog.join();

  if (!opt.saveOut.empty() && status == 0) {
    SaveGame s{};
    captureSaveGame(s);
    const std::vector<uint8_t> bytes = encodeSaveGame(s);
    std::ofstream out(opt.saveOut, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "soak: %s cannot be written\n", opt.saveOut.c_str());
      status = 1;
    }
  }

  std::printf("soak: %.0f s of play, %u frames, longest frame %.1f ms (frame %u)\n", static_cast<double>(nowNs() - start) / 1e9,
              g_frameCounter, static_cast<double>(longestNs) / 1e6, longestFrame);
  std::printf("soak: maps reached (first frame):");
  for (const auto& [m, f] : maps) std::printf(" %d (%u)", m, f);
  std::printf("\nsoak: %u battles, %u returns to the title, %u loads, %u message boxes\n", battles, titles, loads,
              messages);
  std::printf("soak: screens reached (frames):");
  for (const auto& [n, f] : screens) std::printf(" %s (%u);", n.c_str(), f);
  std::printf("\nsoak: %s\n", status == 0 ? "no fault" : "FAULT");
  return status;
}
