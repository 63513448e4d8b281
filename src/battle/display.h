// What the battle draws over the arena: the unit counts, the auto-battle
// icon, the bottom bar, the gauges and icons over the units, the status
// panels of side 0 while a command is chosen, and the menu or prompt of the
// acting unit's state.
#pragma once

#include <cstdint>

#include "battle/battle.h"
#include "state/records.h"

struct BattleUnit;

void drawBattleCounts();
void drawAutoBattleIcon(float x, float y);
void drawBattleBottomBar();
void drawOverlaysForBusyPartyUnit();
void drawActingUnitUi();
void drawUnitActionUi(const BattleUnit* unit);
void drawUnitOverlays();
void drawUnitOverlay(const BattleUnit* unit);
void drawHpGauge(uint32_t side, float x, float y, float length, int32_t value, int32_t maximum);
void drawMpGauge(float x, float y, float length, int32_t value, int32_t maximum);
void drawStatusIcons(float x, float y, uint32_t status);
void drawBuffIcons(float x, float y, float defenceBonus, float spellDefenceBonus);
void drawBattleStatusPanels(const BattleState* state);
void drawUnitStatusPanel(float x, float y, const CharacterRecord& record);
void drawPanelGauge(float x, float y, int32_t value, int32_t maximum);
uint32_t isCommandMenuOpen();
void drawCentredBanner();
void drawSkippedTurnBanner(const BattleUnit* unit);
// The acting unit's name in a banner window over the given label.
void drawUnitNameBanner(const BattleUnit* unit, const float* label);
// A frame of the interface sheet with its inside in the battle's
// translucent tint.
void drawTranslucentFrame(float x, float y, const float* rect);
// A two-choice prompt of the battle (no / yes) in the menu window at (x, y)
// with its title, the cursor on `cursor`.
void drawBattleYesNo(float x, float y, uint32_t cursor, const float* title);
// The same answers in a window of another frame.
void drawBattleYesNoIn(float x, float y, uint32_t cursor, const float* frame, const float* title);
// The display's rows of the unit protocol's own states.
void registerUnitTurnViews();
// 1 for the classes that show an MP gauge over their units.
uint32_t isMpClass(uint32_t classId);
