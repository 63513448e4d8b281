// The map pack reader and the field built on what it reads. Input: one byte
// choosing the map (0..23, the last outside the pack's range), then the bytes
// of mappack.dat. A map that loads must agree with the grid the save check
// reads from the same pack; the party then stands on its first free cell and
// a few frames of the field run with keys from the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "booted_game.h"
#include "core/task_pool.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"

namespace {

constexpr int FRAMES = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzgame::Game* g = fuzzgame::bootedGame({fuzzgame::smallMap(1, 3)}, {""});
  g->files.writeWholeFile(MAP_PACK_FILE, data + 1, size - 1);
  killAllTasks();
  const int32_t map = data[0] % (MAP_COUNT + 1);
  const int loaded = loadMap(map);
  MapGrid grid;
  const int read = readMapGrid(MAP_PACK_FILE, map, grid);
  if (!loaded) {
    fuzzgame::forgetRecords(g);
    return 0;
  }
  // The loader and the grid reader judge a record alike (the event pack is the
  // game's own and always loads).
  if (!read || grid.width != g_mapWidth || grid.height != g_mapHeight) __builtin_trap();
  const int32_t cells = g_mapWidth * g_mapHeight;
  int32_t free = -1;
  for (int32_t i = 0; i < cells; ++i) {
    if (grid.attributes[static_cast<size_t>(i)] != g_cellAttr[i]) __builtin_trap();
    if (free < 0 && g_cellAttr[i] == CELL_FREE) free = i;
  }
  if (free >= 0) {
    float x = static_cast<float>(free % g_mapWidth), z = static_cast<float>(free / g_mapWidth);
    cellToWorld(&x, &z);
    if (spawnParty(x, WALKER_GROUND_Y, z, 90.0f, SPAWN_WALK) && createFieldViewTask() &&
        createCamera(x, WALKER_GROUND_Y, z, 270.0f, 60.0f, cameraFollowLeader)) {
      for (int frame = 0; frame < FRAMES; ++frame)
        if (!fuzzgame::runFrameWithKeys(g, data[(static_cast<size_t>(frame) * 13) % size])) return 0;
    }
  }
  fuzzgame::forgetRecords(g);
  return 0;
}
