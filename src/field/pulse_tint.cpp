/*
 * Keeps a white tint swelling and fading over the whole screen while a changed encounter interval
 * is in force. Starting sets the interval and creates the task, whose two states pass the level up
 * and down between them; stopping ends the task and the sound and restores the map's interval.
 */
#include "field/pulse_tint.h"

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr float PULSE_TILE_RECT[4] = {1483.0f, 231.0f, 1515.0f, 263.0f};
constexpr int PULSE_TILE_SIZE = 32;
constexpr int PULSE_COLUMNS = 20, PULSE_ROWS = 15;  // 640 x 480

}  // namespace

void startPulseTintWith(int32_t interval) {
  g_encounterInterval = interval;
  g_encounterCountdown = interval;
  // With a tint already running this does nothing, so the pulse goes on undisturbed under the new
  // interval.
  createPulseTask();
}

void stopPulseTintTask() {
  killTaskGroup(GROUP_PULSE_TINT);
  stopSound(SOUND_ALARM);
  g_encounterInterval = g_encounterIntervalDefault;
  g_encounterCountdown = g_encounterInterval;
}

int createPulseTask() {
  TaskSlot* slot = takeTaskSlot(SLOT_PULSE_TINT);
  if (!slot) return 0;
  startTask(slot, GROUP_PULSE_TINT, updatePulseTint, drawPulseTint);
  PulseWork* w = taskWork<PulseWork>(slot);
  w->alive = 1;
  w->level = 0;
  w->state = pulseUpState;
  return 1;
}

void updatePulseTint(TaskSlot* slot) {
  runStateTask<PulseWork>(slot);
  if (!slot->inUse) stopSound(SOUND_ALARM);
}

void drawPulseTint(TaskSlot* slot) {
  const PulseWork* w = taskWork<PulseWork>(slot);
  // The level goes into the top byte as alpha, so 100 gives 0x64FFFFFF.
  const uint32_t tint = (static_cast<uint32_t>(w->level) << 24) | 0xFFFFFFu;
  for (int row = 0; row < PULSE_ROWS; ++row)
    for (int column = 0; column < PULSE_COLUMNS; ++column)
      drawImage(static_cast<float>(PULSE_TILE_SIZE * column),
                static_cast<float>(PULSE_TILE_SIZE * row), PULSE_TILE_RECT, UI_SHEET_SIZE,
                UI_SHEET_SIZE, tint, g_uiAtlas);
}

// Each end level is shown twice: the turn happens on the frame that passes it.
void pulseUpState(PulseWork* work) {
  work->level += 1;
  requestSound(SOUND_ALARM, 1);
  // A rise takes 101 updates and so does a fall, which makes a full pulse 202.
  if (work->level > PULSE_LEVEL_MAX) {
    work->level = PULSE_LEVEL_MAX;
    work->state = pulseDownState;
  }
}

void pulseDownState(PulseWork* work) {
  work->level -= 1;
  requestSound(SOUND_ALARM, 1);
  // Level -1 must not reach the drawing, where its alpha byte would be 255, a solid white screen.
  if (work->level < 0) {
    work->level = 0;
    work->state = pulseUpState;
  }
}
