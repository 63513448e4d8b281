/*
 * Turns a spent encounter countdown into a battle, behind four quads that spiral to the middle of
 * the screen. The walkers' hook leads to tryRandomEncounter, which refills the countdown, stops
 * the running tasks and starts the transition as a task of its own. Each update of that task turns
 * the quads and pulls them in until the end distance clears alive. The update then frees the slot
 * and, unless noBattle is set, hides the tasks and calls the battle hook.
 */
#include "field/encounter.h"

#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr float UI_SHEET_SIZE = 2048.0f;
// The black square of the interface sheet that fills each quad.
constexpr float QUAD_TEXELS[8] = {3.0f, 500.0f, 35.0f, 500.0f, 35.0f, 532.0f, 3.0f, 532.0f};
constexpr float CORNER_OFFSETS[4] = {45.0f, -45.0f, -135.0f, -225.0f};

EncounterEffectWork* effectWork(TaskSlot* slot) { return taskWork<EncounterEffectWork>(slot); }

bool slotInUse(int slot) { return g_taskPool && g_taskPool[slot].inUse != 0; }

// The point at a bearing (y grows downward, so 90 points down the screen).
void screenPointAt(float* outX, float* outY, float x, float y, float angle, float distance) {
  polarOffset(outX, outY, x, y, angle, distance);
}

void placeQuadCentre(const EncounterEffectWork* w, EncounterQuad* q) {
  screenPointAt(&q->x, &q->y, w->centreX, w->centreY, q->angle, q->distance);
}

// 1 when the cell under the point carries an event number or lies off the map.
bool isEventCellOrOffMap(float x, float z) {
  int32_t i = cellIndexAt(x, z);
  // Without an event map every cell counts as an event cell, so no battle starts.
  if (i < 0 || !g_mapEventCells) return true;
  return g_mapEventCells[i] != 0;
}

}  // namespace

int tryRandomEncounter(float x, float z) {
  if (g_encounterCountdown > 0) return 0;
  if (isEventCellOrOffMap(x, z) || slotInUse(SLOT_FIELD_MENU) || slotInUse(SLOT_EVENT_RUNNER))
    return 0;
  g_encounterCountdown = g_encounterInterval;
  // The stop has to come before the start: afterwards it would reach the transition's own task too
  // and the spiral would not run.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  startEncounterEffect(0);
  return 1;
}

int startEncounterEffect(uint32_t noBattle) {
  TaskSlot* slot = takeTaskSlot(SLOT_ENCOUNTER_TRANSITION);
  if (!slot) return 0;
  startTask(slot, GROUP_ENCOUNTER_TRANSITION, updateEncounterEffect, drawEncounterEffect);
  EncounterEffectWork* w = effectWork(slot);
  w->alive = 1;
  w->noBattle = noBattle;
  w->centreX = ENCOUNTER_CENTRE_X;
  w->centreY = ENCOUNTER_CENTRE_Y;
  for (int q = 0; q < ENCOUNTER_QUAD_COUNT; ++q) {
    EncounterQuad* quad = &w->quads[q];
    quad->angle = 90.0f * static_cast<float>(q);
    quad->distance = ENCOUNTER_START_DISTANCE;
    placeQuadCentre(w, quad);
    placeEncounterQuadCorners(quad);
  }
  w->state = spiralEncounterQuads;
  requestSound(SOUND_END, 0);
  return 1;
}

int isEncounterEffectLive() { return slotInUse(SLOT_ENCOUNTER_TRANSITION) ? 1 : 0; }

void updateEncounterEffect(TaskSlot* slot) {
  EncounterEffectWork* w = effectWork(slot);
  if (w->state) w->state(w);
  if (w->alive != 0) return;
  slot->inUse = 0;
  if (w->noBattle == 0) {
    setAllTaskFlags(TASK_FLAGS_STOP_DRAW);
    g_fieldHooks.startBattle(0);
  }
}

void drawEncounterEffect(TaskSlot* slot) {
  EncounterEffectWork* w = effectWork(slot);
  for (const EncounterQuad& q : w->quads) drawEncounterQuad(&q);
}

void placeEncounterQuadCorners(EncounterQuad* quad) {
  for (int k = 0; k < 4; ++k) {
    // angle has already grown by 10 for each earlier corner. From 0 the bearings come out as 135,
    // 55, -25 and -105, the last two wrapped to 335 and 255, and angle ends at 40. One correction
    // is enough, as a stays between -135 and 495.
    float a = quad->angle + 90.0f + CORNER_OFFSETS[k];
    if (a >= 360.0f)
      a -= 360.0f;
    else if (a < 0.0f)
      a += 360.0f;
    screenPointAt(&quad->corners[2 * k], &quad->corners[2 * k + 1], quad->x, quad->y, a,
                  ENCOUNTER_CORNER_RADIUS);
    quad->angle += 10.0f;
    if (quad->angle >= 360.0f) quad->angle -= 360.0f;
  }
}

// Centres are placed before the distance shrinks: from 640 in steps of 32, the 19th update places
// the quads at 64, lowers the distance to 32 and ends the effect. The corner pass also turns each
// centre's bearing by 40 per update, which bends the path into a spiral.
void spiralEncounterQuads(EncounterEffectWork* work) {
  for (EncounterQuad& q : work->quads) placeQuadCentre(work, &q);
  for (EncounterQuad& q : work->quads) placeEncounterQuadCorners(&q);
  for (EncounterQuad& q : work->quads) {
    q.distance -= ENCOUNTER_DISTANCE_STEP;
    if (q.distance <= ENCOUNTER_END_DISTANCE) {
      q.distance = ENCOUNTER_END_DISTANCE;
      work->alive = 0;
    }
  }
}

void drawEncounterQuad(const EncounterQuad* quad) {
  drawScreenQuad(quad->corners, QUAD_TEXELS, UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
}

void registerEncounterHooks() { g_walkerHooks.tryRandomEncounter = tryRandomEncounter; }
