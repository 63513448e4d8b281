// fieldshot <data dir> <out.png> [map]: starts the game on the OpenGL
// backend (SDL's offscreen driver unless another is picked), loads a map of
// the data set's map pack, puts the four party walkers and the field camera
// on it, runs a few frames and saves the picture as a PNG.
#include <cstdio>
#include <cstdlib>

#include "core/shell.h"
#include "core/task_pool.h"
#include "field/field_view.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "gl_game.h"
#include "render/camera.h"
#include "state/party.h"

namespace {

// A cell nearest the middle rows of the map whose own cell and the three to
// its left are free: the party stands there in a row.
bool findPartyCells(int* col, int* row) {
  for (int k = 0; k < 2 * g_mapHeight; ++k) {
    int r = g_mapHeight / 2 + (k % 2 ? -(k + 1) / 2 : k / 2);
    if (r < 0 || r >= g_mapHeight) continue;
    for (int c = g_mapWidth / 2 + 2; c >= 3 && c < g_mapWidth; --c) {
      bool free = true;
      for (int i = 0; i < 4; ++i)
        if (g_cellAttr[r * g_mapWidth + c - i] != CELL_FREE) free = false;
      if (free) {
        *col = c;
        *row = r;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fieldshot <data dir> <out.png> [map]\n");
    return 2;
  }
  shot::GlGame game(argv[1]);
  if (!game.start()) {
    std::fprintf(stderr, "fieldshot: the game did not start\n");
    return 1;
  }

  // The title screen that start-up opened would cover the field.
  killAllTasks();
  g_currentMap = argc > 3 ? std::atoi(argv[3]) : 0;
  if (!loadMapFromPack(MAP_PACK_FILE)) {
    std::fprintf(stderr, "fieldshot: %s\n", MAP_LOAD_FAIL_TEXT);
    return 1;
  }
  const int32_t slots[PARTY_MAX] = {0, 1, 2, 3};
  const int32_t ids[PARTY_MAX] = {0, 1, 2, 3};
  setUpParty(slots, ids, PARTY_MAX);
  int col = 0, row = 0;
  if (!findPartyCells(&col, &row)) {
    std::fprintf(stderr, "fieldshot: no four free cells in a row\n");
    return 1;
  }
  WalkerWork* ahead = nullptr;
  float leaderX = 0, leaderZ = 0;
  for (int i = 0; i < WALKER_COUNT; ++i) {
    float x = static_cast<float>(col - i), z = static_cast<float>(row);
    cellToWorld(&x, &z);
    if (i == 0) leaderX = x, leaderZ = z;
    ahead = spawnPartyWalker(x, WALKER_GROUND_Y, z, 270.0f, i, SPAWN_WALK, WALKER_TAG_FIRST + i,
                             ahead);
  }
  createFieldViewTask();
  createCamera(leaderX, WALKER_GROUND_Y, leaderZ, 270.0f, 60.0f, cameraFollowLeader);

  // The first frame draws before the camera has set its view.
  uint32_t target = g_frameCounter + 12;
  while (g_frameCounter < target) pumpMessageLoop();
  if (!shot::saveBackBuffer(argv[2])) {
    std::fprintf(stderr, "fieldshot: the picture could not be read or written to %s\n", argv[2]);
    return 1;
  }
  std::printf("map %d: party at column %d, row %d -> %s\n", g_currentMap, col, row, argv[2]);
  return 0;
}
