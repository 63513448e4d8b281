/*
 * Replaces the current map behind a full-screen fade, run as tasks whose state function changes
 * from fading out to fading in. At full overlay the old field's tasks are killed and the new map
 * is loaded; a warp then also builds party, field view and camera, while a reload does not. The
 * other tasks stay frozen during the fade-in and are released when it ends. Instant warps do the
 * same work in one update without a fade. If loading fails, every task is killed and the title
 * screen opens, so the states must return at once.
 */
#include "field/map_change.h"

#include "core/shell.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "state/party.h"

namespace {

constexpr float FADE_TILE_RECT[4] = {3, 500, 35, 532};
constexpr float FADE_TILE_SIZE = 32.0f;
// 20 x 32 and 15 x 32 cover a screen of 640 x 480.
constexpr int FADE_COLUMNS = 20, FADE_ROWS = 15;

// Stands in for the spawn entry until it is filled in; a warp with an object then enters the map
// without one.
void noFieldEnemy(float, float, float, float, int32_t, int32_t, int32_t) {}

WarpWork* warpWork(TaskSlot* slot) { return taskWork<WarpWork>(slot); }
MapReloadWork* reloadWork(TaskSlot* slot) { return taskWork<MapReloadWork>(slot); }

// The play-through cannot go on without its map: back to the title.
void abandonMap() {
  showMessageBox(NO_DATA_FILE_TEXT, "");
  // Must come before the title screen opens, or the title's own tasks would be killed too. The
  // calling map change dies here as well.
  killAllTasks();
  g_fieldHooks.startTitleScreen();
}

// Freezes everything but the map change itself, the camera, the field view
// and the extra group (0: none).
void freezeAllBut(uint32_t ownGroup, uint32_t extraGroup) {
  // Everything is stopped first and the exceptions are set running afterwards; the other way round
  // they would be stopped again.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  setGroupTaskFlags(ownGroup, TASK_FLAGS_RUN_BOTH);
  setGroupTaskFlags(GROUP_CAMERA, TASK_FLAGS_RUN_BOTH);
  setGroupTaskFlags(GROUP_FIELD_VIEW, TASK_FLAGS_RUN_BOTH);
  if (extraGroup) setGroupTaskFlags(extraGroup, TASK_FLAGS_RUN_BOTH);
}

// Steps 1..5 of a map entry: clear the field, load, party, field view,
// camera, encounter countdown. 0 when the load failed (the title is open).
int loadAndBuildField(const WarpWork* w) {
  // The warp has to outlive this call, since its work area is read for the rest of the entry.
  killTasksBelow195();
  if (!loadMap(w->map)) {
    abandonMap();
    return 0;
  }
  float x = static_cast<float>(w->cellX), z = static_cast<float>(w->cellZ);
  // Must follow loadMap, because the conversion uses the size of the map just loaded.
  cellToWorld(&x, &z);
  const float y = w->drop == 0 ? WALKER_GROUND_Y : WARP_DROP_Y;
  spawnParty(x, y, z, static_cast<float>(w->heading), w->partyMode);
  createFieldViewTask();
  // The camera starts at ground height even when the party is dropped in from above.
  createCamera(x, WALKER_GROUND_Y, z, 270.0f, 60.0f, cameraFollowLeader);
  g_encounterCountdown = g_encounterInterval;
  return 1;
}

// Leaves the state unset; each starter chooses it after this call. Any nonzero drop is stored as
// WARP_DROP.
void fillWarp(WarpWork* w, int32_t cellX, int32_t drop, int32_t cellZ, int32_t heading,
              int32_t map, uint32_t instant, int32_t partyMode) {
  w->alive = 1;
  w->alpha = 0;
  w->instant = instant;
  w->partyMode = partyMode;
  w->map = map;
  w->cellX = cellX;
  w->cellZ = cellZ;
  w->drop = drop != 0 ? WARP_DROP : 0;
  w->heading = heading;
}

// One fade-out step of a warp; 1 when the overlay is full.
bool fadeOutStep(WarpWork* w) {
  w->alpha += WARP_FADE_STEP;
  // Landing exactly on FADE_ALPHA_MAX does not count as full yet; the step that passes it does,
  // and is cut back to it.
  if (w->alpha < FADE_ALPHA_MAX + 1) return false;
  w->alpha = FADE_ALPHA_MAX;
  return true;
}

void fadeInStep(WarpWork* w) {
  w->alpha -= WARP_FADE_STEP;
  // An alpha of exactly 0 waits one more step. Only then does the warp end and the frozen field
  // run again.
  if (w->alpha >= 0) return;
  w->alpha = 0;
  w->alive = 0;
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
}

}  // namespace

MapChangeHooks g_mapChangeHooks = defaultMapChangeHooks();

MapChangeHooks defaultMapChangeHooks() { return MapChangeHooks{noFieldEnemy}; }

// An index out of range becomes map 0, not the nearest valid one.
int32_t clampMapIndex(int32_t map) { return map >= 0 && map < MAP_COUNT ? map : 0; }

int startWarp(int32_t cellX, int32_t drop, int32_t cellZ, int32_t heading, int32_t map,
              uint32_t instant, int32_t partyMode) {
  TaskSlot* slot = takeTaskSlot(SLOT_WARP);
  if (!slot) return 0;
  startTask(slot, GROUP_WARP, runWarp, drawWarp);
  WarpWork* w = warpWork(slot);
  fillWarp(w, cellX, drop, cellZ, heading, map, instant, partyMode);
  w->state = instant ? warpInstant : warpFadeOut;
  return 1;
}

int startWarpWithObject(int32_t cellX, int32_t drop, int32_t cellZ, int32_t heading, int32_t map,
                        uint32_t instant, int32_t partyMode, const WarpObject& object) {
  // Takes the same slot as startWarp, so at most one warp of either kind is under way and a second
  // start returns 0.
  TaskSlot* slot = takeTaskSlot(SLOT_WARP);
  if (!slot) return 0;
  startTask(slot, GROUP_WARP, runWarpWithObject, drawWarpWithObject);
  WarpWork* w = warpWork(slot);
  fillWarp(w, cellX, drop, cellZ, heading, map, instant, partyMode);
  w->objectCellX = object.cellX;
  w->objectY = object.y;
  w->objectCellZ = object.cellZ;
  w->objectHeading = object.heading;
  w->objectModel = object.model;
  w->objectMode = object.mode;
  w->objectTag = object.tag;
  w->state = instant ? warpWithObjectInstant : warpWithObjectFadeOut;
  return 1;
}

int startMapReload(int32_t startAlpha, int32_t map) {
  TaskSlot* slot = takeTaskSlot(SLOT_MAP_RELOAD);
  if (!slot) return 0;
  startTask(slot, GROUP_MAP_RELOAD, runMapReload, drawMapReload);
  MapReloadWork* w = reloadWork(slot);
  w->alive = 1;
  w->map = map;
  // A start value above 0 begins the fade partway, for a screen that is already partly covered.
  w->alpha = startAlpha;
  w->state = reloadFadeOut;
  return 1;
}

void runWarp(TaskSlot* slot) { runStateTask<WarpWork>(slot); }

void runWarpWithObject(TaskSlot* slot) { runWarp(slot); }

void runMapReload(TaskSlot* slot) { runStateTask<MapReloadWork>(slot); }

void drawWarp(TaskSlot* slot) { drawFadeOverlay(warpWork(slot)->alpha); }
void drawWarpWithObject(TaskSlot* slot) { drawWarp(slot); }
void drawMapReload(TaskSlot* slot) { drawFadeOverlay(reloadWork(slot)->alpha); }

void warpFadeOut(WarpWork* w) {
  if (!fadeOutStep(w)) return;
  if (!enterMap(w)) return;  // the warp is gone with every other task
  w->state = warpFadeIn;
}

void warpInstant(WarpWork* w) {
  if (!enterMap(w)) return;
  // enterMap has just frozen the field, and with no fade-in to follow, it must be released here.
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  w->alive = 0;
}

void warpFadeIn(WarpWork* w) { fadeInStep(w); }

void warpWithObjectFadeOut(WarpWork* w) {
  if (!fadeOutStep(w)) return;
  if (!enterMapWithObject(w)) return;
  w->state = warpWithObjectFadeIn;
}

void warpWithObjectInstant(WarpWork* w) {
  if (!enterMapWithObject(w)) return;
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  w->alive = 0;
}

void warpWithObjectFadeIn(WarpWork* w) { fadeInStep(w); }

int enterMap(WarpWork* w) {
  if (!loadAndBuildField(w)) return 0;
  freezeAllBut(GROUP_WARP, 0);
  return 1;
}

int enterMapWithObject(WarpWork* w) {
  if (!loadAndBuildField(w)) return 0;
  float x = static_cast<float>(w->objectCellX), z = static_cast<float>(w->objectCellZ);
  cellToWorld(&x, &z);
  // The object is spawned after the load, which clears the old field, and before the freeze, so
  // that the group flags set next reach it. The tag is passed ahead of the mode.
  g_mapChangeHooks.spawnNpcWithMode(x, static_cast<float>(w->objectY), z,
                                    static_cast<float>(w->objectHeading), w->objectModel,
                                    w->objectTag, w->objectMode);
  // The whole map character group keeps running through the fade-in, not just the new object.
  freezeAllBut(GROUP_WARP, GROUP_MAP_CHARACTER);
  return 1;
}

void reloadFadeOut(MapReloadWork* w) {
  w->alpha += RELOAD_FADE_STEP;
  if (w->alpha < FADE_ALPHA_MAX) return;
  w->alpha = FADE_ALPHA_MAX;
  // Set before the load because a failed load kills this task, and its work area should not be
  // written after that.
  w->state = reloadFadeIn;
  killTasksBelow195();
  if (!loadMap(w->map)) {
    abandonMap();  // the reload is gone with every other task
    return;
  }
  freezeAllBut(GROUP_MAP_RELOAD, 0);
}

void reloadFadeIn(MapReloadWork* w) {
  w->alpha -= RELOAD_FADE_STEP;
  // Alpha may end below 0 here; drawFadeOverlay cuts it to 0.
  if (w->alpha > 0) return;
  w->alive = 0;
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
}

void drawFadeOverlay(int32_t alpha) {
  // Without this a slightly negative alpha would turn nearly opaque: -5 shifted into the top byte
  // leaves 0xFB.
  if (alpha < 0) alpha = 0;
  if (alpha > FADE_ALPHA_MAX) alpha = FADE_ALPHA_MAX;
  const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
  for (int row = 0; row < FADE_ROWS; ++row)
    for (int column = 0; column < FADE_COLUMNS; ++column)
      drawImage(FADE_TILE_SIZE * static_cast<float>(column), FADE_TILE_SIZE * static_cast<float>(row),
                FADE_TILE_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE, colour, g_uiAtlas);
}
