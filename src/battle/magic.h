// The spell command: a party unit picks one of the 16 spells from a grid of
// two pages at the bottom of the screen, passes the level and MP checks,
// picks one target or confirms a spell that reaches many, pays the MP and
// starts the spell's visual. Once the visuals and pop-ups are over the
// effect is applied: ally spells heal, cure or raise a defence; attack
// spells apply the damage their projectiles piled up on the targets.
//
// Tactics cast through the same path: set the unit's `spell` (and, for a
// one-target spell, its `target`), then call castSpell, which pays the MP,
// installs finishSpellEffect and starts the visual.
#pragma once

#include <cstdint>

#include "battle/battle_items.h"
#include "platform/math3d.h"
#include "state/spell_info.h"  // the grid's layout and drawSpellInfo

struct BattleUnit;
struct CharacterRecord;
struct SpellRecord;

inline constexpr int32_t SPELL_CELL_EMPTY = -1;

// The one spell menu of the battle, reset whenever it opens.
struct SpellMenu {
  PagedGridCursor cursor;
  uint32_t yesNo;  // the all-targets prompt
  int32_t cells[SPELL_CELL_COUNT];
};
extern SpellMenu g_spellMenu;

// The spell of an id, or null outside the table.
const SpellRecord* spellRecordOf(int32_t spellId);

// --- Entry points of casting (the command and the tactics) ---

// 1 when the unit's level reaches the spell's level needed and its MP the
// cost; 0 for an id outside the table.
uint32_t canCastSpell(const BattleUnit* unit, int32_t spellId);
// MP -= the spell's cost; a result below 1 becomes 0.
void spendSpellMp(CharacterRecord* record, int32_t spellId);
// Pays the MP of the unit's chosen spell, installs finishSpellEffect and
// starts the visual by the spell's effect id. A one-target spell reads the
// unit's target; a spell that reaches many chooses its units itself.
void castSpell(BattleUnit* caster);
// Unit state: waits out the visuals and pop-ups, applies the effect, then
// waits for the other units before the action ends.
void finishSpellEffect(BattleUnit* caster);
// Waits while another unit is busy (isOtherUnitBusy, turn_flow.h), then
// finishUnitAction.
void endTurnWhenUnitsIdle(BattleUnit* caster);
// Every unit with pending damage loses it (rounded) and reacts to the hit.
void applyPendingSpellDamage();
// The ally effect of the caster's chosen spell (ids 3..15).
void applySpellEffect(BattleUnit* caster);

// --- Effects ---
void healUnit(BattleUnit* unit, int32_t amount);
void cureStatusBits(BattleUnit* unit, uint32_t bits, const float* label);
void halveStat(const platform::Vec3& position, float* bonus, float stat, const float* label);

// --- The menu's states ---
void openSpellMenu(BattleUnit* unit);
void runSpellMenu(BattleUnit* unit);
void chooseSpellTarget(BattleUnit* unit);
void confirmSpellAllTargets(BattleUnit* unit);
void confirmSpellAllTargetsAlt(BattleUnit* unit);
int32_t handleSpellMenuKeys(SpellMenu* menu);
void chooseBattleSpell(BattleUnit* unit);
void chooseSpellTargets(BattleUnit* unit);
void chooseSpellKind3(BattleUnit* unit);

// --- Drawing ---
void drawSpellMenu(const BattleUnit* unit);
void drawBattleSpellGrid(const SpellMenu* menu, const BattleUnit* unit);
void drawSpellAllTargetsPrompt(const BattleUnit* unit);

// Command 1 and the display's rows of the spell states.
void registerSpellCommand();
