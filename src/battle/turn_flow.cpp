/*
 * Steps the battle through the functions stored in state->state. The intro raises the camera and
 * names the monsters, a unit is taken from the turn list, and the turn state runs until every unit
 * idles and no pop-up is left. The after-action check then advances a team swap or judges the
 * outcome, leading to the next unit or to finishBattleTask. The turn list is used up as turns are
 * handed out and refilled once empty. holdUnitIdle as a unit's state is the sign that its action
 * is over.
 */
#include "battle/turn_flow.h"

#include "battle/battle_camera.h"
#include "battle/display.h"
#include "battle/rewards.h"
#include "battle/team_swap.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr auto OPENING_LINE = glyphs::codesOf(U"敵が出てきた");
constexpr auto OPENING_MONSTERS_FIRST_LINE = glyphs::codesOf(U"先手を取られた");
constexpr auto BLANK_LINE = glyphs::codesOf(U"　");
// A tally line is put together as name, this suffix, the number, then the count suffix.
constexpr auto TALLY_NAME_SUFFIX = glyphs::codesOf(U"が");
constexpr auto TALLY_COUNT_SUFFIX = glyphs::codesOf(U"体出てきた");
constexpr auto VICTORY_LINE = glyphs::codesOf(U"敵をすべてやっつけたぞ！");
constexpr auto ESCAPE_LINE = glyphs::codesOf(U"なんとか逃げきれた！");
constexpr auto DEFEAT_LINE = glyphs::codesOf(U"パーティーは全滅した……");
constexpr auto DEFEAT_END_LINE = glyphs::codesOf(U"冒険はここまで");
static_assert(OPENING_LINE.size() == 6 && OPENING_MONSTERS_FIRST_LINE.size() == 7);
static_assert(TALLY_NAME_SUFFIX.size() == 1 && TALLY_COUNT_SUFFIX.size() == 5);
static_assert(VICTORY_LINE.size() == 12 && ESCAPE_LINE.size() == 10);
static_assert(DEFEAT_LINE.size() == 12 && DEFEAT_END_LINE.size() == 7);

constexpr float PAUSE_X = 2, PAUSE_Y = 120;
constexpr float PAUSE_TITLE[4] = {767, 202, 888, 222};
// The groups frozen by the pause. The battle's own task must stay outside this list, since it has
// to keep updating to read the pause box.
constexpr uint32_t BATTLE_GROUPS[] = {UNIT_GROUP, GROUP_SPELL_VISUAL, GROUP_BATTLE_PROJECTILE,
                                      GROUP_DAMAGE_DIGIT, GROUP_RISING_LABEL};

void queueBlankLines(MessageWindowWork* window) {
  queueMessageLine(window, BLANK_LINE);
  queueMessageLine(window, BLANK_LINE);
}

}  // namespace

MessageWindowWork* openBattleMessage() {
  return openMessageWindow(BATTLE_MESSAGE_Y, MESSAGE_CLOSE_BATTLE, MESSAGE_FRAME_BATTLE,
                           MESSAGE_TINT_TRANSLUCENT);
}

void runBattleIntro(BattleState* state) {
  // The camera rises one unit per frame: from 40 it takes 20 frames to reach 60. Everything below
  // the height test therefore runs once, on the last frame.
  state->eye[1] += 1.0f;
  if (state->eye[1] < BATTLE_NORMAL_EYE_HEIGHT) return;
  state->eye[1] = BATTLE_NORMAL_EYE_HEIGHT;
  MessageWindowWork* window = openBattleMessage();
  // The window may be null, in which case the text is skipped but the tally and the change of
  // state still happen.
  if (window) {
    if (state->firstSide == SIDE_MONSTERS)
      queueMessageLine(window, OPENING_MONSTERS_FIRST_LINE);
    else
      queueMessageLine(window, OPENING_LINE);
    queueBlankLines(window);
  }
  countMonsterKinds(&state->kindTally, state->monsterIds, g_battleMonsterCount);
  if (window) queueKindTallyLines(window, &state->kindTally);
  state->state = selectNextBattleUnit;
}

void selectNextBattleUnit(BattleState* state) {
  state->currentUnit = nullptr;
  for (BattleUnit*& entry : state->turnList) {
    if (!entry) continue;
    BattleUnit* unit = entry;
    // The entry is cleared as it is taken, so a unit gets one turn per filling of the list, and
    // units no longer alive are dropped without one.
    entry = nullptr;
    if (unit->alive == 0) continue;
    state->currentUnit = unit;
    // This state is not holdUnitIdle, so the unit counts as busy during the camera pan and the
    // after-action check cannot end its turn before it starts.
    unit->state = awaitUnitTurn;
    state->state = panToCurrentUnit;
    return;
  }
  // Reached when no entry gave a living unit. The state is left alone, so the next update searches
  // the refilled list.
  rebuildTurnList(state);
}

void runBattleTurn(BattleState* state) {
  if (shouldFollowUnit(state))
    followCurrentUnit(state);
  else
    centreCameraTarget(state);
  handleBattleKeys(state);
}

// The keys count only while the turn goes on: a Shift on the frame of a
// victory must not replace the victory's end with the pause box.
void handleBattleKeys(BattleState* state) {
  if (!isAnyUnitBusy() && !isPopupShown()) checkAfterAction(state);
  if (state->state != runBattleTurn) return;
  if (keyPressed(KEY_A)) {
    // Read by startUnitTurn, so a unit already in its automatic turn finishes it and the menu
    // returns with the next party turn.
    setAutoBattle(0);
    requestSound(SOUND_TUM, 0);
  } else if (keyPressed(KEY_SHIFT)) {
    state->state = runBattlePauseChoice;
    setBattleGroupsFlag(TASK_FLAGS_STOP_UPDATE);
    requestSound(SOUND_PUYO, 0);
  }
}

void runBattlePauseChoice(BattleState* state) {
  // The cursor is copied out and back because menuCursorStep works on an unsigned value. Choice 0
  // resumes the battle, choice 1 leaves for the title screen.
  uint32_t cursor = static_cast<uint32_t>(state->pauseCursor);
  const uint32_t confirmed = menuCursorStep(&cursor, 2);
  state->pauseCursor = static_cast<int32_t>(cursor);
  if (!confirmed) return;
  if (state->pauseCursor == 0) {
    state->state = runBattleTurn;
    setBattleGroupsFlag(TASK_FLAGS_RUN_BOTH);
  } else {
    // Tasks are killed before the title starts; the other way round, the title's own tasks would
    // be killed too.
    killAllTasks();
    if (g_fieldHooks.startTitleScreen) g_fieldHooks.startTitleScreen();
  }
}

void finishBattleTask(BattleState* state) { state->alive = 0; }

void continueBattle(BattleState* state) { state->state = selectNextBattleUnit; }

void startEnemyPhase(BattleState* state) {
  // Stored as well as used, because rebuildTurnList reads it for later rounds. Party turns still
  // waiting in the old list are dropped.
  state->firstSide = SIDE_MONSTERS;
  buildTurnOrder(state, SIDE_MONSTERS);
  state->state = selectNextBattleUnit;
}

void clearTurnList(BattleState* state) {
  for (BattleUnit*& entry : state->turnList) entry = nullptr;
}

int32_t appendUnitsOfSide(BattleState* state, uint32_t side, int32_t index) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != side) continue;
    if (index < 0) index = 0;
    state->turnList[index] = u;
    // A returned TURN_LIST_MAX - 1 can mean that the last entry is free or already filled, so the
    // result is a place to write, not a count.
    if (index < TURN_LIST_MAX - 1) ++index;
  }
  return index;
}

void listUnitsOfSide(BattleState* state, uint32_t side) {
  clearTurnList(state);
  appendUnitsOfSide(state, side, 0);
}

void buildTurnOrder(BattleState* state, uint32_t firstSide) {
  clearTurnList(state);
  const int32_t next = appendUnitsOfSide(state, firstSide, 0);
  // Taking the other side as 1 - firstSide relies on the two sides being numbered 0 and 1.
  appendUnitsOfSide(state, 1 - firstSide, next);
}

void rebuildTurnList(BattleState* state) {
  // While escaping, the monsters get no turns: the list holds just the party units that still have
  // to walk off.
  if (state->escaping) {
    listUnitsOfSide(state, SIDE_PARTY);
    return;
  }
  buildTurnOrder(state, state->firstSide);
}

int32_t countUnitsOfSide(uint32_t side) {
  int32_t n = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->record.side == side) ++n;
  return n;
}

uint32_t isAnyUnitBusy() { return isOtherUnitBusy(nullptr); }

uint32_t isOtherUnitBusy(const BattleUnit* unit) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u != unit && u->state != holdUnitIdle) return 1;
  return 0;
}

uint32_t isAutoBattle() {
  const BattleState* b = battleState();
  return b ? b->autoBattle : 0;
}

uint32_t isEscaping() {
  const BattleState* b = battleState();
  return b ? b->escaping : 0;
}

void setAutoBattle(uint32_t on) {
  if (BattleState* b = battleState()) b->autoBattle = on;
}

void setBattleGroupsFlag(uint32_t mode) {
  for (uint32_t group : BATTLE_GROUPS) setGroupTaskFlags(group, mode);
}

void clearKindTally(KindTally* tally) {
  for (int i = 0; i < KIND_TALLY_SIZE; ++i) {
    // Index and id are equal after this, which lets countMonsterKinds use a monster id directly as
    // the index.
    tally->ids[i] = i;
    tally->counts[i] = 0;
  }
}

void countMonsterKinds(KindTally* tally, const int32_t* ids, int32_t count) {
  if (count > BATTLE_MONSTERS_MAX) count = BATTLE_MONSTERS_MAX;
  // Adds to the counts already there, so the tally must be cleared beforehand. From a cleared
  // tally, ids 3, 3, 5 give counts[3] = 2 and counts[5] = 1; ids outside the tally are skipped.
  for (int32_t i = 0; i < count; ++i)
    if (ids[i] >= 0 && ids[i] < KIND_TALLY_SIZE) tally->counts[ids[i]] += 1;
}

void queueKindTallyLines(MessageWindowWork* window, const KindTally* tally) {
  for (int i = 0; i < KIND_TALLY_SIZE; ++i) {
    if (tally->counts[i] <= 0) continue;
    const int32_t id = tally->ids[i];
    // The tally's size is separate from the monster table's, so the id is checked before it
    // indexes the table.
    if (id < 0 || id >= static_cast<int32_t>(MONSTER_COUNT)) continue;
    GlyphLine line{};
    appendGlyphs(&line, g_monsterTable[static_cast<size_t>(id)].nameGlyphs, NAME_GLYPH_COUNT);
    appendGlyphs(&line, TALLY_NAME_SUFFIX);
    appendNumberGlyphs(&line, tally->counts[i]);
    appendGlyphs(&line, TALLY_COUNT_SUFFIX);
    queueMessageLine(window, line);
  }
}

void checkAfterAction(BattleState* state) {
  // The outcome is not judged during a swap: side 0 empties as its units walk off, which would
  // otherwise be taken for a defeat.
  if (state->swapPhase == SWAP_LEAVING)
    continueTeamLeaving(state);
  else if (state->swapPhase == SWAP_ARRIVING)
    continueTeamArriving(state);
  else
    checkBattleOutcome(state);
}

void checkBattleOutcome(BattleState* state) {
  const int32_t s0 = countUnitsOfSide(SIDE_PARTY), s1 = countUnitsOfSide(SIDE_MONSTERS);
  // The party must still have a unit to win; if both sides are empty, the branches below treat it
  // as a lost team.
  if (s0 > 0 && s1 < 1)
    winBattle(state);
  else if (s0 > 0)
    continueBattle(state);
  else if (state->teamOnBoard == TEAM_MONSTERS)
    loseMonsterTeam(state);
  else
    loseCharacterTeam(state);
}

void winBattle(BattleState* state) {
  state->gameOver = 0;
  MessageWindowWork* window = openBattleMessage();
  if (window) {
    queueMessageLine(window, VICTORY_LINE);
    queueBlankLines(window);
  }
  awardBattleRewards(state);
  // Runs while the units still exist, since their records are copies and later battles would not
  // see the hit points and magic left.
  writeBackAllUnits();
  state->state = finishBattleTask;
}

void loseCharacterTeam(BattleState* state) {
  MessageWindowWork* window = openBattleMessage();
  // A finished escape also leaves side 0 empty, so this flag is what tells it from a defeat. A
  // defeat writes nothing back here, as sinkAndRemoveUnit has already stored each fallen unit.
  if (state->escaping) {
    writeBackAllUnits();
    if (window) queueMessageLine(window, ESCAPE_LINE);
  } else {
    state->gameOver = 1;
    if (window) {
      queueMessageLine(window, DEFEAT_LINE);
      queueBlankLines(window);
      queueMessageLine(window, DEFEAT_END_LINE);
    }
  }
  state->state = finishBattleTask;
}

void loseMonsterTeam(BattleState* state) {
  MessageWindowWork* window = openBattleMessage();
  if (state->escaping) {
    writeBackAllUnits();
    if (window) queueMessageLine(window, ESCAPE_LINE);
    state->state = finishBattleTask;
    return;
  }
  clearTurnList(state);
  bringInOtherTeam(state);
  // Listed after the spawn so the newcomers are in it, and for the party side alone so no monster
  // acts while they walk in.
  listUnitsOfSide(state, SIDE_PARTY);
  // startUnitTurn tests auto battle before the swap phase; left on, it would send the newcomers
  // into an automatic turn instead of to their home cells.
  state->autoBattle = 0;
  state->state = selectNextBattleUnit;
}

void drawBattlePauseChoice(const BattleState* state) {
  drawBattleYesNo(PAUSE_X, PAUSE_Y, static_cast<uint32_t>(state->pauseCursor), PAUSE_TITLE);
}
