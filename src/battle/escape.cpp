/*
 * Takes the party off the arena once the player confirms, or hands the turn to the monsters when
 * the way is barred. confirmEscape leads to tryEscape, which tests the line of the party units and
 * then either installs failEscape or marks the battle as escaping, lists the other units' turns
 * and starts the acting unit's walk. The line test and the walking step take a heading, so
 * monsters use them as well.
 */
#include "battle/escape.h"

#include <cstdio>

#include "battle/arena.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/rewards.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/battle_camera.h"
#include "battle/units.h"
#include "core/settings.h"
#include "core/shell.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr auto ESCAPE_FAILED_LINE = glyphs::codesOf(U"にげられない！");
static_assert(ESCAPE_FAILED_LINE.size() == 7);
constexpr float PROMPT_X = 2, PROMPT_Y = 120;
constexpr float PROMPT_TITLE[4] = {1355, 477, 1434, 497};
constexpr int32_t FOOTSTEP_EVERY = 4;
// More probe points than any line across the arena has.
constexpr int PROBES_MAX = 64;

}  // namespace

uint32_t isEscapeForbidden() {
  const BattleState* b = liveBattleState();
  return b && b->scripted ? 1 : 0;
}

void confirmEscape(BattleUnit* unit) {
  if (!stepYesNoCursor(&unit->yesNoCursor)) return;
  // Cursor 0 is "no": the unit returns to its command menu and its turn is not spent.
  if (unit->yesNoCursor == 0) {
    unit->yesNoCursor = 0;
    unit->state = runCommandMenu;
    return;
  }
  tryEscape(unit);
}

void tryEscape(BattleUnit* unit) {
  bool blocked = false;
  int listed = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END && listed < PARTY_MAX; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != SIDE_PARTY) continue;
    ++listed;
    // A single blocked unit holds back the whole party.
    if (isEscapeLineBlocked(u, ESCAPE_HEADING)) blocked = true;
  }
  if (blocked) {
    unit->state = failEscape;
    if (MessageWindowWork* window = openBattleMessage()) queueMessageLine(window, ESCAPE_FAILED_LINE);
    requestSound(SOUND_ERROR, 0);
    return;
  }
  BattleState* b = liveBattleState();
  if (b) {
    b->escaping = 1;
    buildPartyTurnList(b, unit);
  }
  unit->state = walkOffEscaping;
  // Here the walk-off just installed is replaced: the battle pans to the unit first, and the unit
  // is held idle meanwhile.
  if (b && g_battleOption == 1) {
    b->state = panToCurrentUnit;
    unit->state = holdUnitIdle;
  }
}

// A fifth party unit cannot stand on the arena; should one ever be found,
// it is named in a message box and gets no turn.
void buildPartyTurnList(BattleState* battle, const BattleUnit* unit) {
  clearTurnList(battle);
  BattleUnit* listed[PARTY_MAX] = {};
  int count = 0, place = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != SIDE_PARTY) continue;
    if (count < PARTY_MAX) {
      if (u == unit) place = count;
      listed[count++] = u;
      continue;
    }
    ++count;
    char text[96];
    std::snprintf(text, sizeof text, "パーティーの数がPARTY_MAXを超えました %d", count);
    showMessageBox(text, "");
  }
  // The count ran on past the array only for the message; it must be cut back before it serves as
  // the modulus below, or the index could leave the array.
  if (count > PARTY_MAX) count = PARTY_MAX;
  int entry = 0;
  // Starting at k = 1 leaves out the acting unit, which is already leaving. With four units and
  // place 2 the order is 3, 0, 1; a lone unit leaves the list empty.
  for (int k = 1; k < count; ++k) battle->turnList[entry++] = listed[(place + k) % count];
}

uint32_t isEscapeLineBlocked(const BattleUnit* unit, float heading) {
  float x = unit->position.x, z = unit->position.z;
  for (int i = 0; i < PROBES_MAX; ++i) {
    if (!isInsideArena(x, z)) return 0;
    // The step comes before the test, so the unit's own position is not probed. A foe 1.0 straight
    // ahead is 1.0 from the first probe and blocks; one 1.5 straight behind is 3.5 away and does
    // not.
    stepAlongHeading(&x, &z, x, z, heading, ESCAPE_PROBE_STEP);
    if (isOtherSideUnitNear(x, z, unit, unit->record.side)) return 1;
  }
  return 0;
}

uint32_t isOtherSideUnitNear(float x, float z, const BattleUnit* unit, uint32_t side) {
  const platform::Vec3 p{x, UNIT_GROUND_Y, z};
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (u && u != unit && u->record.side != side && groundDistance(u->position, p) < ESCAPE_BLOCK_REACH)
      return 1;
  }
  return 0;
}

uint32_t stepWalkOff(BattleUnit* unit, float heading) {
  stepAlongHeading(&unit->position.x, &unit->position.z, unit->position.x, unit->position.z, heading,
                   WALK_OFF_STEP);
  unit->heading = heading;
  unit->counter += 1;
  // The counter runs 1, 2, 3 and returns to 0 on the fourth frame, which reinforcementWalkIn reads
  // as the end of a step.
  if (unit->counter > FOOTSTEP_EVERY - 1) {
    unit->counter = 0;
    requestSound(SOUND_WALK, 0);
  }
  return isInsideArena(unit->position.x, unit->position.z) ? 1 : 0;
}

void walkOffEscaping(BattleUnit* unit) {
  if (stepWalkOff(unit, ESCAPE_HEADING)) return;
  // The record is written back before the unit is dropped; walkOffFleeing skips this for a monster
  // that leaves.
  writeBackUnitRecord(unit->record);
  unit->alive = 0;
}

void walkOffFleeing(BattleUnit* unit) {
  if (stepWalkOff(unit, FLEE_HEADING)) return;
  unit->alive = 0;
}

void failEscape(BattleUnit* unit) {
  // The acting unit is put to rest before the enemy phase starts.
  unit->state = holdUnitIdle;
  if (BattleState* b = liveBattleState()) startEnemyPhase(b);
}

void drawEscapePrompt(const BattleUnit* unit) {
  drawBattleYesNo(PROMPT_X, PROMPT_Y, static_cast<uint32_t>(unit->yesNoCursor), PROMPT_TITLE);
}

void registerEscapeCommand() {
  g_commandStarts[COMMAND_ESCAPE] = [](BattleUnit* unit) {
    // A refusal returns without touching the unit's state, so only the sound marks it.
    if (isEscapeForbidden()) {
      requestSound(SOUND_FAIL, 0);
      return;
    }
    unit->yesNoCursor = 0;
    unit->state = confirmEscape;
  };
  registerUnitStateView(confirmEscape, VIEW_OVERLAYS | VIEW_CHOOSING, drawEscapePrompt);
  registerUnitStateView(failEscape, VIEW_CHOOSING, nullptr);
}
