// Map changes: the warp (slot 199) fades the screen out, clears the field,
// loads a map with its events, puts the party, the field view and the camera
// on it and fades back in; the reload (slot 198) loads a map the same way but
// builds nothing, leaving that to the map's own auto-run event. Both live in
// the top slots, which survive the clearing of the field. A map that cannot
// be loaded ends the play-through and goes back to the title.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr char NO_DATA_FILE_TEXT[] = "no data file";
// The walkers' height when a warp drops them in.
inline constexpr float WARP_DROP_Y = 60.0f;
inline constexpr int32_t WARP_DROP = 60;
inline constexpr int32_t WARP_FADE_STEP = 10;
inline constexpr int32_t RELOAD_FADE_STEP = 5;
inline constexpr int32_t FADE_ALPHA_MAX = 255;

struct WarpWork;
using WarpStateFn = void (*)(WarpWork*);

struct WarpWork {
  uint32_t alive;
  int32_t alpha;  // overlay opacity 0..255
  uint32_t instant;  // nonzero: no fades
  int32_t partyMode;  // spawn mode of the walkers
  int32_t map;
  int32_t cellX, cellZ;  // the leader's cell: column and row
  int32_t drop;  // WARP_DROP when the walkers start in the air, else 0
  int32_t heading;
  // The field enemy a warp with an object places.
  int32_t objectCellX, objectY, objectCellZ, objectHeading;
  int32_t objectMode, objectModel, objectTag;
  WarpStateFn state;
};

struct MapReloadWork;
using MapReloadStateFn = void (*)(MapReloadWork*);

struct MapReloadWork {
  uint32_t alive;
  int32_t map;
  int32_t alpha;
  MapReloadStateFn state;
};

// The field enemy placed by a warp with an object.
struct WarpObject {
  int32_t cellX, y, cellZ, heading;
  int32_t model, mode, tag;
};

// What the map change calls in the parts built on it. The default places
// no field enemy.
struct MapChangeHooks {
  void (*spawnNpcWithMode)(float x, float y, float z, float heading, int32_t model, int32_t tag,
                           int32_t mode);
};
extern MapChangeHooks g_mapChangeHooks;
MapChangeHooks defaultMapChangeHooks();

// A map number outside 0..MAP_COUNT - 1 becomes 0.
int32_t clampMapIndex(int32_t map);

// 1, or 0 when slot 199 is taken. A nonzero drop starts the walkers in the
// air; a nonzero instant changes the map in the first update, without fades.
int startWarp(int32_t cellX, int32_t drop, int32_t cellZ, int32_t heading, int32_t map,
              uint32_t instant, int32_t partyMode);
// As startWarp, and the field enemy is placed on the new map.
int startWarpWithObject(int32_t cellX, int32_t drop, int32_t cellZ, int32_t heading, int32_t map,
                        uint32_t instant, int32_t partyMode, const WarpObject& object);
// 1, or 0 when slot 198 is taken.
int startMapReload(int32_t startAlpha, int32_t map);

void runWarp(TaskSlot* slot);
void runWarpWithObject(TaskSlot* slot);
void runMapReload(TaskSlot* slot);
void drawWarp(TaskSlot* slot);
void drawWarpWithObject(TaskSlot* slot);
void drawMapReload(TaskSlot* slot);

// Warp states.
void warpFadeOut(WarpWork* work);
void warpInstant(WarpWork* work);
void warpFadeIn(WarpWork* work);
void warpWithObjectFadeOut(WarpWork* work);
void warpWithObjectInstant(WarpWork* work);
void warpWithObjectFadeIn(WarpWork* work);
// Reload states.
void reloadFadeOut(MapReloadWork* work);
void reloadFadeIn(MapReloadWork* work);

// Clears the field, loads the warp's map and builds the new field, frozen
// but for the warp, the camera and the field view. 1 when entered; 0 when
// the map could not be loaded: every task is then freed (the warp too) and
// the title opens, so the caller must not touch the work area again.
int enterMap(WarpWork* work);
// enterMap with the field enemy, and map characters and field enemies run
// during the fade-in.
int enterMapWithObject(WarpWork* work);

// The full-screen fade: 20 x 15 tiles of 32 x 32 pixels, alpha clamped to
// 0..255.
void drawFadeOverlay(int32_t alpha);
