// Whether a save file's party can stand where the file puts it: on the
// saved map's grid, on cells a walker can stand on.
#pragma once

#include "frontend/save_file.h"

// True when each of the four walkers stands inside the grid of the file's
// map and on a cell free by the passability rule (not blocked, not water).
// When the map pack cannot be read nothing is judged (true): the load
// reports the missing map itself. Reads only the pack; the running game is
// not touched.
bool savedWalkersStandOnTheirMap(const SaveGame& game);
