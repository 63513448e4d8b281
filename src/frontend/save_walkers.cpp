#include "frontend/save_walkers.h"

#include "field/grid.h"
#include "field/map_data.h"

bool savedWalkersStandOnTheirMap(const SaveGame& game) {
  MapGrid grid;
  if (!readMapGrid(MAP_PACK_FILE, game.map, grid)) return true;
  for (const SavedWalker& w : game.walkers) {
    // A walker off the grid reads every cell around it as blocked and never
    // moves again; one in a wall or on water was not put there by play.
    const int32_t cell = cellIndexOnGrid(w.x, w.z, grid.width, grid.height);
    if (cell < 0 || grid.attributes[static_cast<size_t>(cell)] != CELL_FREE) return false;
  }
  return true;
}
