// What the field calls in the parts above it: the event scripts (loading and
// placing a map's events, starting an event) and the title screen. Each of
// those fills in its own entries when the game is put together; the defaults
// load and place nothing, start no event, open no title, start no battle and
// show no damage number.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct FieldHooks {
  // 1 when the event texts of g_currentMap were read, 0 on failure.
  int (*loadEventTexts)(const char* fileName);
  void (*placeEventObjects)();
  // 1 when event n (1..24) started, 0 when refused.
  int (*startEvent)(int32_t eventNumber);
  // 1 when the title screen opened.
  int (*startTitleScreen)();
  // 1 when the battle task was created (0 when its slot is taken). Called
  // by the encounter transition once every task is hidden; until the battle
  // controller fills it in, no battle starts and the field comes back.
  int (*startBattle)(uint32_t returnToMap);
  // A damage number over a world point (kind 0: damage). Filled in by the
  // battle's pop-up numbers; until then nothing is shown.
  void (*showDamageNumber)(const platform::Vec3& position, int32_t amount, int32_t kind);
};

extern FieldHooks g_fieldHooks;
FieldHooks defaultFieldHooks();
