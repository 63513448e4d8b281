// soak: random play on the headless harness for a given time.
//
//   soak [--keys <script> [--keys-until <frame>]] [--save <file>] [--seed <n>]
//        [--frames <n>] [--save-out <file>] <data dir> <seconds>
//
// Boots the game with the data files of <data dir> on the test backends and
// presses random keys (held for random spans, so that menus, walking and
// battles all get their turn) until <seconds> of wall time have passed, or
// <n> frames from start-up have run when --frames is given.
// Quit is never chosen on the title: a confirm key is dropped while its
// cursor rests there. Play starts on the title, after the key script's last
// frame when --keys is given (or after frame <frame> of it with
// --keys-until), or from the save file (loaded as file 0) when --save is
// given. --save-out writes the play-through as a save file at the end (a way
// to make the starting save of a later soak).
//
// Random play keeps to where it started: each time it comes back to the
// title (a lost battle, the field menu's quit, the ending) the driver loads
// the state it started from again, and plays on from there. That state is the
// save given with --save, or one the driver takes itself where the key script
// ended, once the party stands on its cells (also where the game forbids
// saving, whose ban the driver puts back after each load). Random play that
// starts on the title has no such state and plays on from the title.
//
// A watchdog ends the run when one frame takes over a second of wall time
// or when the picture and the running screens stay the same for
// FROZEN_FRAMES frames of random keys. Prints the frames, the maps reached,
// the frames of random play on each map and the screens reached; exit 0 on a
// clean run, 1 on a fault, 2 on bad arguments or a start that cannot be made.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "frontend/save_file.h"
#include "frontend/title.h"
#include "harness/harness.h"
#include "platform/testing/key_script.h"
#include "platform/testing/scratch.h"

namespace {

constexpr uint32_t FROZEN_FRAMES = 36000;  // ten minutes of game time
// Frames the driver waits, with no key held, after the key script for the
// party to finish its step before it takes the starting save.
constexpr uint32_t SETTLE_FRAMES = 600;
// Progress lines (message boxes, loads) printed at most this many times.
constexpr uint32_t NOTE_LIMIT = 20;
// The save file the starting state is loaded from.
constexpr int32_t START_SAVE = 0;
constexpr auto FRAME_LIMIT = std::chrono::seconds(1);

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

bool onTheTitle() {
  const TaskSlot& slot = g_taskPool[SLOT_TITLE_SCREEN];
  return slot.inUse && slot.group == GROUP_TITLE_SCREEN;
}

// True while the title's cursor rests on its quit item.
bool titleCursorOnQuit() {
  if (!onTheTitle()) return false;
  const TitleWork* w = taskWork<TitleWork>(&g_taskPool[SLOT_TITLE_SCREEN]);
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
  uint32_t keysUntil = 0;  // 0: the whole script
};

// The state random play started from, as the bytes of a save file.
struct StartingPoint {
  std::vector<uint8_t> save;  // empty: random play started on the title
  bool takenHere = false;     // taken by the driver rather than given
  int32_t saveAllowed = 1;    // the permission a taken save does not hold
};

std::string saveFileNameOf(int32_t n) {
  char name[SAVE_NAME_SIZE];
  saveFileName(n, name);
  return name;
}

TaskSlot* partyWalkerSlot(int i) {
  TaskSlot* slot = &g_taskPool[SLOT_PARTY_WALKER_FIRST + i];
  return slot->inUse && slot->group == GROUP_PARTY_WALKER ? slot : nullptr;
}

// True when all four party walkers are on the field at their cells' centres:
// a save then puts them back exactly where they stood.
bool partyStandsOnItsCells() {
  for (int i = 0; i < WALKER_COUNT; ++i) {
    TaskSlot* slot = partyWalkerSlot(i);
    if (!slot) return false;
    const WalkerWork* w = taskWork<WalkerWork>(slot);
    float x = w->x, z = w->z;
    snapToCellCentre(&x, &z, static_cast<float>(g_mapWidth), static_cast<float>(g_mapHeight));
    if (x != w->x || z != w->z) return false;
  }
  return true;
}

// "map 9, the leader at (x, z)", or "the title" when there is no field.
std::string wherePlayIs() {
  TaskSlot* leader = partyWalkerSlot(0);
  if (!leader || onTheTitle()) return "the title";
  const WalkerWork* w = taskWork<WalkerWork>(leader);
  char text[96];
  std::snprintf(text, sizeof text, "map %d, the leader at (%.1f, %.1f)", static_cast<int>(g_currentMap),
                static_cast<double>(w->x), static_cast<double>(w->z));
  return text;
}

// The bytes of a save file of the play-through as it stands.
std::vector<uint8_t> playThroughAsSave() {
  SaveGame s{};
  captureSaveGame(s);
  return encodeSaveGame(s);
}

// The play-through as a save file, checked as the game would check it.
bool takeStartingPoint(harness::GameHarness& game, StartingPoint* start) {
  start->save = playThroughAsSave();
  start->takenHere = true;
  start->saveAllowed = g_saveAllowed;
  game.writeFile(saveFileNameOf(START_SAVE), start->save);
  SaveGame check{};
  return readSaveFile(START_SAVE, check);
}

// Replaces the running game with the starting state.
bool loadStartingPoint(harness::GameHarness& game, const StartingPoint& start) {
  // Random play may have saved over the file since.
  game.writeFile(saveFileNameOf(START_SAVE), start.save);
  if (tryLoadSaveFile(START_SAVE) != LOAD_DONE) return false;
  if (start.takenHere) g_saveAllowed = start.saveAllowed;
  return true;
}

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
    else if (a == "--keys-until" && hasValue) {
      o->keysUntil = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      if (o->keysUntil == 0) return false;
    }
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
                 "usage: soak [--keys <script> [--keys-until <frame>]] [--save <file>] [--seed <n>] "
                 "[--frames <n>] [--save-out <file>] <data dir> <seconds>\n");
    return 2;
  }
  harness::GameHarness game;
  for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::readFileBytes(opt.dataDir + "/" + name, &bytes, &error)) {
      std::fprintf(stderr, "soak: %s\n", error.c_str());
      return 2;
    }
    game.writeFile(name, bytes);
  }
  platform::KeyScript script;
  if (!opt.keys.empty()) {
    std::string error;
    if (!platform::readKeyScriptFile(opt.keys, &script, &error)) {
      std::fprintf(stderr, "soak: %s: %s\n", opt.keys.c_str(), error.c_str());
      return 2;
    }
    if (opt.keysUntil != 0) {
      // The script's keys up to that frame; random play starts after it.
      script.held.erase(script.held.upper_bound(opt.keysUntil), script.held.end());
      script.lastFrame = opt.keysUntil;
    }
  } else if (opt.keysUntil != 0) {
    std::fprintf(stderr, "soak: --keys-until needs --keys\n");
    return 2;
  }
  StartingPoint startingPoint;
  if (!opt.save.empty()) {
    std::string error;
    if (!platform::readFileBytes(opt.save, &startingPoint.save, &error)) {
      std::fprintf(stderr, "soak: %s\n", error.c_str());
      return 2;
    }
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
  std::map<int32_t, uint32_t> randomOnMap;   // map -> frames of random play there
  uint64_t lastSignature = 0;
  uint32_t sameFor = 0, messages = 0, battles = 0, loads = 0, titles = 0;
  int64_t longestNs = 0;
  uint32_t longestFrame = 0;
  bool inBattle = false, onTitle = false, loadPending = !startingPoint.save.empty();
  // Without a save, the driver takes its own where the key script ends.
  bool settling = opt.save.empty() && !opt.keys.empty();
  uint32_t settledFrames = 0;
  bool randomPlay = false;
  int status = 0;
  int64_t nextReport = start + int64_t{60} * 1000000000;

  while (nowNs() < end && (opt.frames == 0 || g_frameCounter < opt.frames)) {
    const uint32_t frame = g_frameCounter + 1;
    if (settling && frame > script.lastFrame) {
      if (onTheTitle()) {
        settling = false;  // no field to come back to: random play goes on from the title
      } else if (partyStandsOnItsCells()) {
        settling = false;
        if (!takeStartingPoint(game, &startingPoint)) {
          std::fprintf(stderr, "soak: the game refuses the play-through of frame %u as a save (%s)\n",
                       g_frameCounter, wherePlayIs().c_str());
          status = 2;
          break;
        }
      } else if (++settledFrames > SETTLE_FRAMES) {
        std::fprintf(stderr, "soak: the party does not stand on its cells by frame %u (%s)\n", g_frameCounter,
                     wherePlayIs().c_str());
        status = 2;
        break;
      }
    }
    if (loadPending && frame > script.lastFrame + 2) {
      loadPending = false;
      if (!loadStartingPoint(game, startingPoint)) {
        if (loads == 0 && !opt.save.empty())
          std::fprintf(stderr, "soak: %s was refused by the game\n", opt.save.c_str());
        else
          std::fprintf(stderr, "soak: FAULT: the game refused the starting save in frame %u\n", frame);
        status = 1;
        break;
      }
      ++loads;
      if (randomPlay && loads <= NOTE_LIMIT)
        std::printf("frame %u: back on the title; loaded the start again: %s\n", g_frameCounter,
                    wherePlayIs().c_str());
    }
    game.window.keysDown.clear();
    const bool randomFrame = frame > script.lastFrame && !loadPending && !settling;
    if (randomFrame && !randomPlay) {
      randomPlay = true;
      std::printf("soak: random play starts in frame %u on %s\n", frame, wherePlayIs().c_str());
    }
    if (frame <= script.lastFrame) {
      for (uint32_t code : platform::keysHeldInFrame(script, frame)) game.window.keysDown.insert(code);
    } else if (randomFrame) {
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
      if (messages < NOTE_LIMIT) std::printf("frame %u: message box: %s\n", g_frameCounter, m.text.c_str());
      ++messages;
    }
    game.window.messages.clear();
    // Each new device (the options screen makes one) makes every texture
    // anew; the records of released ones would pile up for the whole run.
    std::erase_if(game.graphics.textures, [](const platform::RecordedTexture& t) { return t.released; });
    std::erase_if(game.graphics.meshes, [](const platform::RecordedMesh& m) { return m.released; });
    if (!maps.count(g_currentMap) && g_taskPool[0].inUse) maps[g_currentMap] = g_frameCounter;
    if (randomFrame && g_taskPool[0].inUse) ++randomOnMap[g_currentMap];
    std::set<std::string> running;
    for (int s = 0; s < TASK_SLOT_COUNT; ++s)
      if (g_taskPool[s].inUse)
        if (const char* n = groupName(g_taskPool[s].group)) running.insert(n);
    for (const std::string& n : running) ++screens[n];
    const bool battleNow = battleState() != nullptr;
    if (battleNow && !inBattle) ++battles;
    inBattle = battleNow;
    const bool titleNow = running.count("title") != 0;
    if (titleNow && !onTitle) {
      ++titles;
      if (randomFrame && !startingPoint.save.empty()) loadPending = true;
    }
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
    const std::vector<uint8_t> bytes = playThroughAsSave();
    std::string error;
    if (!platform::writeFileBytes(opt.saveOut, bytes.data(), bytes.size(), &error)) {
      std::fprintf(stderr, "soak: %s\n", error.c_str());
      status = 1;
    }
  }

  std::printf("soak: %.0f s of play, %u frames, longest frame %.1f ms (frame %u)\n", static_cast<double>(nowNs() - start) / 1e9,
              g_frameCounter, static_cast<double>(longestNs) / 1e6, longestFrame);
  std::printf("soak: maps reached (first frame):");
  for (const auto& [m, f] : maps) std::printf(" %d (%u)", m, f);
  std::printf("\nsoak: random play on each map (frames):");
  for (const auto& [m, f] : randomOnMap) std::printf(" %d (%u)", m, f);
  std::printf("\nsoak: %u battles, %u returns to the title, %u loads, %u message boxes\n", battles, titles, loads,
              messages);
  std::printf("soak: screens reached (frames):");
  for (const auto& [n, f] : screens) std::printf(" %s (%u);", n.c_str(), f);
  std::printf("\nsoak: %s\n", status == 0 ? "no fault" : "FAULT");
  return status;
}
