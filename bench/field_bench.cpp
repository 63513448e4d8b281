// One frame of the field (draw, then update) on the recording graphics
// device: the field view, the four party walkers and the camera, on map 0,
// on the data set's largest map and on generated maps of 32 x 32 and
// 200 x 200 cells, the largest and the 200 x 200 one also with 20 map
// characters, half of them chasers. Prints the time per frame and its share
// of the 17 ms frame; then, from frames of map 0, 32 x 32 and 200 x 200 run
// in turn, the 200 x 200 map's cost against the other two.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "field/field_enemies.h"
#include "field/field_view.h"
#include "field/map_characters.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "frontend/game_setup.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_window.h"
#include "platform/testing/null_audio.h"
#include "platform/testing/recording_device.h"
#include "render/camera.h"
#include "state/party.h"
#include "writers.h"

namespace {

using bench::BenchGame;
using bench::FRAME_BUDGET_MS;
using bench::game;

// The map of the data set's pack with the most cells.
int largestDataMap() {
  int best = -1, bestCells = 0;
  for (int m = 0; m < MAP_COUNT; ++m) {
    g_currentMap = m;
    if (loadMapFromPack(MAP_PACK_FILE) && g_mapWidth * g_mapHeight > bestCells) {
      best = m;
      bestCells = g_mapWidth * g_mapHeight;
    }
  }
  return best;
}

// Floors, raised blocks and water in a fixed pattern, enclosed by blocks.
databuild::MapDef generatedMap(uint32_t w, uint32_t h) {
  databuild::MapDef m;
  m.width = w;
  m.height = h;
  m.encounterKind = 1;
  m.encounterInterval = 1000000;
  uint32_t state = 12345;
  for (uint32_t r = 0; r < h; ++r)
    for (uint32_t c = 0; c < w; ++c) {
      state = state * 214013u + 2531011u;
      uint32_t roll = (state >> 16) % 100;
      uint8_t code = roll < 60 ? 2 : roll < 75 ? 1 : roll < 85 ? 17 : roll < 92 ? 45 : 15;
      if (r == 0 || c == 0 || r == h - 1 || c == w - 1) code = 15;
      m.cells.push_back(code);
      m.events.push_back(0);
    }
  return m;
}

// The party, the field view and the camera on the loaded map, at the free
// cell nearest its middle.
void setUpField() {
  killAllTasks();
  int mid = (g_mapHeight / 2) * g_mapWidth + g_mapWidth / 2, at = mid;
  for (int i = 0; i < g_mapWidth * g_mapHeight; ++i) {
    int j = (mid + i) % (g_mapWidth * g_mapHeight);
    if (g_cellAttr[j] == CELL_FREE) {
      at = j;
      break;
    }
  }
  float x = static_cast<float>(at % g_mapWidth), z = static_cast<float>(at / g_mapWidth);
  cellToWorld(&x, &z);
  const int32_t slots[PARTY_MAX] = {0, 1, 2, 3}, ids[PARTY_MAX] = {0, 1, 2, 3};
  setUpParty(slots, ids, PARTY_MAX);
  spawnParty(x, WALKER_GROUND_Y, z, 270.0f, SPAWN_WALK);
  createFieldViewTask();
  createCamera(x, WALKER_GROUND_Y, z, 270.0f, 60.0f, cameraFollowLeader);
  renderFrame();
  updateFrame();
}

// Ten chasers and ten wandering field enemies on free cells spread over the
// map. Their event (99) never starts, so the chasers that reach the party
// stand by it trying again every frame.
void placeEnemies() {
  constexpr int COUNT = 20;
  constexpr int32_t NO_EVENT = 99;
  const int cells = g_mapWidth * g_mapHeight;
  for (int k = 0; k < COUNT; ++k) {
    for (int i = (k + 1) * cells / (COUNT + 1); i < cells; ++i) {
      if (g_cellAttr[i] != CELL_FREE) continue;
      float x = static_cast<float>(i % g_mapWidth), z = static_cast<float>(i / g_mapWidth);
      cellToWorld(&x, &z);
      if (k % 2 == 0)
        spawnNpcWithMode(x, 0.0f, z, 90.0f * static_cast<float>(k / 2 % 4), 15, NO_EVENT,
                         ENEMY_MODE_CHASE);
      else
        spawnNpc(x, WALKER_GROUND_Y, z, 270.0f, 16, NO_EVENT, NPC_FIELD_ENEMY);
      break;
    }
  }
}

// One field frame, drawn and updated; the draws it made.
size_t fieldFrame() {
  BenchGame& g = game();
  g.graphics.clearLog();
  renderFrame();
  updateFrame();
  return g.graphics.draws.size();
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void runFieldFrames(benchmark::State& state) {
  size_t draws = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) draws = fieldFrame();
  double ms = msSince(start) / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = ms;
  state.counters["share_of_17ms_%"] = 100.0 * ms / FRAME_BUDGET_MS;
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["cells"] = static_cast<double>(g_mapWidth * g_mapHeight);
}

// The field on map m of the data set; false when it does not load.
bool setUpDataMap(int m) {
  if (m < 0) return false;
  g_currentMap = m;
  if (!loadMapFromPack(MAP_PACK_FILE)) return false;
  setUpField();
  return true;
}

// The field on a generated map of side n; false when it does not load.
bool setUpGeneratedMap(uint32_t n) {
  databuild::Bytes pack = databuild::writeMapPack({generatedMap(n, n)});
  if (!game().files->writeWholeFile("generated.dat", pack.data(), pack.size())) {
    platform::reportFileProblem(*game().files, "generated.dat");
    return false;
  }
  g_currentMap = 0;
  if (!loadMapFromPack("generated.dat")) return false;
  setUpField();
  return true;
}

// The field on map m of the data set (the largest when m < 0), with or
// without the enemies.
void fieldFrameOnDataMap(benchmark::State& state, int m, bool enemies) {
  if (!game().ok) {
    state.SkipWithError("the game did not start on the data set");
    return;
  }
  if (m < 0) m = largestDataMap();
  if (!setUpDataMap(m)) {
    state.SkipWithError("the map does not load");
    return;
  }
  if (enemies) placeEnemies();
  state.SetLabel("map " + std::to_string(m) + ", " + std::to_string(g_mapWidth) + " x " +
                 std::to_string(g_mapHeight) + (enemies ? ", 20 map characters, 10 chasing" : ""));
  runFieldFrames(state);
}

// A generated map of side n, with or without the enemies: 200 is the
// largest a map can be; 32 is just larger than what the camera sees, so the
// two draw the same cells and should cost the same.
void fieldFrameGenerated(benchmark::State& state, uint32_t n, bool enemies) {
  if (!game().ok) {
    state.SkipWithError("the game did not start on the data set");
    return;
  }
  if (!setUpGeneratedMap(n)) {
    state.SkipWithError("the generated map did not load");
    return;
  }
  if (enemies) placeEnemies();
  state.SetLabel(std::to_string(n) + " x " + std::to_string(n) +
                 (enemies ? ", 20 map characters, 10 chasing" : ""));
  runFieldFrames(state);
}

void BM_FieldFrameMap0(benchmark::State& state) { fieldFrameOnDataMap(state, 0, false); }
void BM_FieldFrameLargestDataMap(benchmark::State& state) { fieldFrameOnDataMap(state, -1, false); }
void BM_FieldFrameLargestDataMapWithEnemies(benchmark::State& state) {
  fieldFrameOnDataMap(state, -1, true);
}
void BM_FieldFrameGenerated32x32(benchmark::State& state) { fieldFrameGenerated(state, 32, false); }
void BM_FieldFrameGenerated200x200(benchmark::State& state) {
  fieldFrameGenerated(state, 200, false);
}
void BM_FieldFrameGenerated200x200WithEnemies(benchmark::State& state) {
  fieldFrameGenerated(state, 200, true);
}

BENCHMARK(BM_FieldFrameMap0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameLargestDataMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameLargestDataMapWithEnemies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameGenerated32x32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameGenerated200x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFrameGenerated200x200WithEnemies)->Unit(benchmark::kMillisecond);

// Map 0, 32 x 32 and 200 x 200 in turn, blocks of frames each, so that the
// host's changing load falls on all three alike; the medians of the blocks'
// times per frame and the 200 x 200 map's against the others. Map 0 is
// smaller than what the camera sees and draws fewer cells; 32 x 32 is just
// larger, so it draws what 200 x 200 does.
void printPairedCosts() {
  constexpr int BLOCKS = 15, FRAMES = 300;
  const char* names[3] = {"map 0", "32 x 32", "200 x 200"};
  std::vector<double> times[3];
  size_t draws[3] = {};
  if (!game().ok) return;
  for (int b = 0; b < BLOCKS; ++b)
    for (int k = 0; k < 3; ++k) {
      if (!(k == 0 ? setUpDataMap(0) : setUpGeneratedMap(k == 1 ? 32 : 200))) return;
      auto start = std::chrono::steady_clock::now();
      for (int f = 0; f < FRAMES; ++f) draws[k] = fieldFrame();
      times[k].push_back(msSince(start) / FRAMES);
    }
  double median[3];
  for (int k = 0; k < 3; ++k) {
    std::sort(times[k].begin(), times[k].end());
    median[k] = times[k][BLOCKS / 2];
    std::printf("in turn, %-9s %.3f ms a frame (%.2f%% of 17 ms), %zu draws\n", names[k],
                median[k], 100.0 * median[k] / FRAME_BUDGET_MS, draws[k]);
  }
  for (int k = 0; k < 2; ++k)
    std::printf("200 x 200 against %s: %.2fx\n", names[k], median[2] / median[k]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printPairedCosts();
  return 0;
}
