// What the battle's display and camera know of each unit state: whether
// the unit overlays are drawn first, whether a choosing party unit shows
// every unit's gauges, whether the camera zooms in or belongs to the warp
// attack, and the state's own menu or prompt. Each part of the battle
// registers the rows of its states at start.
#pragma once

#include <cstdint>

#include "battle/units.h"

enum UnitStateViewFlags : uint32_t {
  VIEW_OVERLAYS = 1,  // drawUnitOverlays before the state's own drawing
  VIEW_CHOOSING = 2,  // a party unit in it shows every unit's overlays
  VIEW_ZOOM = 4,      // the camera zooms in while the acting unit is in it
  VIEW_WARP = 8,      // a warp-attack state: the camera stays centred
};

using UnitStateDraw = void (*)(const BattleUnit* unit);

struct UnitStateView {
  UnitStateFn state;
  uint32_t flags;
  UnitStateDraw draw;  // may be null
};

inline constexpr int UNIT_STATE_VIEW_MAX = 128;

// Adds or replaces the row of a state.
void registerUnitStateView(UnitStateFn state, uint32_t flags, UnitStateDraw draw);
// The row of a state, or null.
const UnitStateView* findUnitStateView(UnitStateFn state);
uint32_t unitStateHas(UnitStateFn state, uint32_t flag);
