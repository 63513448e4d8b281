/*
 * Sets up a battle, runs it as one task and takes it down again. Random and scripted battles both
 * start from startBattleTask, place the party and the monsters, build the turn order, create the
 * arena and enter runBattleIntro. From then on updateBattle calls the current state function and
 * derives the camera from what it left behind. When a state clears alive, the same call frees the
 * slot, restores the field or goes to the title screen, and a script held in waitBattleEnd can go
 * on. registerBattleHooks ties all this to the field and event code and has to run before they can
 * start a battle.
 */
#include "battle/battle.h"

#include "battle/arena.h"
#include "battle/battle_camera.h"
#include "battle/battle_items.h"
#include "battle/battle_menu.h"
#include "state/clamped.h"
#include "battle/display.h"
#include "battle/escape.h"
#include "battle/guard_warp.h"
#include "battle/magic.h"
#include "battle/negotiate.h"
#include "battle/party_tactics.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "battle/spin_attack.h"
#include "battle/team_swap.h"
#include "battle/team_switch.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "event/event_commands.h"
#include "event/event_runner.h"
#include "event/event_text.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

constexpr uint32_t OP_SCRIPTED_BATTLE = 15;
constexpr uint32_t OP_EVENT_BATTLE = 44;
constexpr uint32_t OP_SCRIPT_SPARKLE = 37;
constexpr int RANDOM_ROWS = 4, RANDOM_COLUMNS = 3;
constexpr int CELL_ROWS = 5, CELL_COLUMNS = 12, CELL_FIRST = 3;
constexpr float PARTY_HEADING = 90.0f;
constexpr float MONSTER_HEADING = 270.0f;
// Column first, then row: a square of two by two cells, with the first member at x = -1, z = -3.
// The monsters' random rows 3 to 7 lie toward +z from here, so heading 90 faces them and 270 faces
// back.
constexpr int32_t PARTY_CELLS[PARTY_MAX][2] = {{8, 10}, {9, 10}, {9, 11}, {8, 11}};

BattleState* workOf(TaskSlot* slot) { return taskWork<BattleState>(slot); }

// The work both set-ups begin from.
BattleState* startBattleTask(TaskSlot* slot) {
  startTask(slot, GROUP_BATTLE_CONTROLLER, updateBattle, drawBattle);
  BattleState* b = workOf(slot);
  *b = BattleState{};
  b->alive = 1;
  polarOffset(&b->eye[0], &b->eye[2], 0.0f, 0.0f, BATTLE_CAMERA_HEADING, CAMERA_DISTANCE);
  b->eye[1] = BATTLE_START_EYE_HEIGHT;
  b->cameraHeading = BATTLE_CAMERA_HEADING;
  return b;
}

void spawnAtArenaCell(const CharacterRecord& record, int32_t column, int32_t row, float heading) {
  float x = static_cast<float>(column), z = static_cast<float>(row);
  convertArenaCellToWorld(&x, &z);
  spawnUnit(record, x, UNIT_GROUND_Y, z, heading);
}

// The number is unsigned, so a negative value in a script arrives as a huge one and also lands on
// cell 17.
int32_t clampCell(uint32_t v) {
  return v >= static_cast<uint32_t>(ARENA_SIZE) ? ARENA_SIZE - 1 : static_cast<int32_t>(v);
}

}  // namespace

// Still returns a battle that has cleared alive but not yet freed its slot. Use liveBattleState
// when an ending battle should count as none.
BattleState* battleState() {
  if (!g_taskPool) return nullptr;
  TaskSlot* s = &g_taskPool[SLOT_BATTLE_CONTROLLER];
  return s->inUse && s->group == GROUP_BATTLE_CONTROLLER ? workOf(s) : nullptr;
}

BattleState* liveBattleState() {
  BattleState* b = battleState();
  return b && b->alive ? b : nullptr;
}

// Kinds 1 to 4 map to rows 0 to 3. Anything lower uses the first row and anything higher the last,
// so the monster id built from the row stays within four rows of three.
int32_t randomMonsterRow(int32_t encounterKind) {
  const int32_t row = encounterKind - 1;
  return row < 0 ? 0 : row >= RANDOM_ROWS ? RANDOM_ROWS - 1 : row;
}

// Gives 0 and changes nothing when the controller slot is taken.
uint32_t startBattle(uint32_t returnToMap) {
  TaskSlot* slot = takeTaskSlot(SLOT_BATTLE_CONTROLLER);
  if (!slot) return 0;
  BattleState* b = startBattleTask(slot);
  // One result in four lets the monsters begin.
  b->firstSide = randomBelow(4) == 0 ? SIDE_MONSTERS : SIDE_PARTY;
  // The list of free cells has to be filled before placement, which draws from it.
  initMonsterCells(b);
  placeRandomBattleUnits(b);
  buildTurnOrder(b, b->firstSide);
  createArenaViewTask();
  initArenaGrid();
  b->returnToMap = returnToMap;
  b->state = runBattleIntro;
  playMusic(MUSIC_BATTLE);
  return 1;
}

void startEventBattle(EventRunnerWork*) {
  // Done before the battle's own tasks are started, so that the stop applies to the field's tasks
  // and not to them.
  setAllTaskFlags(TASK_FLAGS_STOP_DRAW);
  startBattle(1);
}

void handleScriptedBattleOp(EventRunnerWork* runner) { startScriptedBattle(runner); }

// Differs from startBattle in that the party goes first, the monsters and their cells come from
// the script, and returnToMap is 0, so the walkers stay where the script left them.
void startScriptedBattle(EventRunnerWork* runner) {
  if (taskGroupExists(GROUP_BATTLE_CONTROLLER)) return;
  TaskSlot* slot = takeTaskSlot(SLOT_BATTLE_CONTROLLER);
  if (!slot) return;
  setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
  BattleState* b = startBattleTask(slot);
  b->firstSide = SIDE_PARTY;
  b->scripted = 1;
  stopAllEffects();
  placeScriptedBattleUnits(b, runner);
  buildTurnOrder(b, SIDE_PARTY);
  createArenaViewTask();
  initArenaGrid();
  b->returnToMap = 0;
  b->state = runBattleIntro;
  playMusic(MUSIC_BATTLE);
}

// The slot is freed only at the end of updateBattle, so the script resumes after the battle has
// been taken down, not merely decided.
void waitBattleEnd(EventRunnerWork* runner) {
  if (!g_taskPool[SLOT_BATTLE_CONTROLLER].inUse) runner->step = interpretStep;
}

void updateBattle(TaskSlot* slot) {
  BattleState* b = workOf(slot);
  if (b->state) b->state(b);
  // The eye is computed after the state has run, so a target or heading it changed shows in the
  // same frame.
  polarOffset(&b->eye[0], &b->eye[2], b->cameraTarget[0], b->cameraTarget[2], b->cameraHeading,
              CAMERA_DISTANCE);
  setViewAndProjection(platform::Vec3{b->cameraTarget[0], b->cameraTarget[1], b->cameraTarget[2]},
                       platform::Vec3{b->eye[0], b->eye[1], b->eye[2]});
  updateFrustumPlanes();
  if (b->alive != 0) return;

  // The work is still read below for returnToMap and gameOver, so no new task may take this slot
  // before those reads.
  slot->inUse = 0;
  killBattleGroups();
  if (b->returnToMap) returnPartyToMap();
  buildPassability();
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  // Nothing of the battle's view is drawn before the field camera sets its own.
  setViewAndProjection(platform::Vec3{0.0f, 100.0f, 0.0f}, platform::Vec3{0.0f, 100.0f, -0.1f});
  if (b->gameOver) {
    // Must come before the title screen starts, or the title's own task would be killed with the
    // rest.
    killAllTasks();
    if (g_fieldHooks.startTitleScreen) g_fieldHooks.startTitleScreen();
    playMusic(MUSIC_OPENING);
  } else {
    playMusic(MUSIC_FIELD);
  }
}

void drawBattle(TaskSlot* slot) {
  const BattleState* b = workOf(slot);
  drawBattleCounts();
  drawAutoBattleIcon(2, 50);
  drawOverlaysForBusyPartyUnit();
  // The pause choice takes the place of the acting unit's display, so the two are not drawn
  // together.
  if (b->state == runBattlePauseChoice)
    drawBattlePauseChoice(b);
  else
    drawActingUnitUi();
  drawBattleStatusPanels(b);
  if (!g_taskPool[SLOT_MESSAGE_WINDOW].inUse) drawBattleBottomBar();
}

// A party count above four (from a save) places four.
void placePartyUnits() {
  const int32_t count = g_partyCount > PARTY_MAX ? PARTY_MAX : g_partyCount;
  for (int32_t i = 0; i < count; ++i)
    spawnAtArenaCell(g_partyTable[i], PARTY_CELLS[i][0], PARTY_CELLS[i][1], PARTY_HEADING);
}

void placeRandomBattleUnits(BattleState* state) {
  placePartyUnits();
  // Gives 1 to BATTLE_MONSTERS_MAX, so a random battle is not without monsters.
  g_battleMonsterCount = randomBelow(BATTLE_MONSTERS_MAX) + 1;
  clearKindTally(&state->kindTally);
  for (int32_t& id : state->monsterIds) id = 0;
  const int32_t row = randomMonsterRow(g_encounterKind);
  for (int32_t i = 0; i < g_battleMonsterCount; ++i) {
    int32_t column, cellRow;
    if (!takeRandomCell(state, &column, &cellRow, &state->freeCellCount)) break;
    // Each encounter row owns three neighbouring ids: kind 2 is row 1, which gives 3, 4 or 5.
    const int32_t id = row * RANDOM_COLUMNS + randomBelow(RANDOM_COLUMNS);
    state->monsterIds[i] = id;
    spawnAtArenaCell(g_monsterTable[static_cast<size_t>(id)], column, cellRow, MONSTER_HEADING);
  }
}

// Ids outside the monster table are not placed (their place in the tally
// list holds -1); cells off the 18 x 18 arena are brought onto its edge.
void placeScriptedBattleUnits(BattleState* state, EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  uint32_t count = block ? readNumber(&runner->readPos, block) : 1;
  if (count < 1 || count > static_cast<uint32_t>(BATTLE_MONSTERS_MAX)) count = 1;
  g_battleMonsterCount = static_cast<int32_t>(count);
  clearKindTally(&state->kindTally);
  for (int32_t& id : state->monsterIds) id = 0;
  placePartyUnits();
  for (uint32_t i = 0; i < count; ++i) {
    // All three numbers are read before the id is checked, because skipping the cell of a bad id
    // would leave readPos in the middle of an entry and misread those after it.
    const uint32_t id = block ? readNumber(&runner->readPos, block) : MONSTER_COUNT;
    const uint32_t column = block ? readNumber(&runner->readPos, block) : 0;
    const uint32_t row = block ? readNumber(&runner->readPos, block) : 0;
    if (id >= MONSTER_COUNT) {
      state->monsterIds[i] = -1;
      continue;
    }
    state->monsterIds[i] = static_cast<int32_t>(id);
    spawnAtArenaCell(g_monsterTable[id], clampCell(column), clampCell(row), MONSTER_HEADING);
  }
  // The sums are taken from the spawned units, so this has to follow the placement.
  sumMonsterRewards(&state->goldWon, &state->expWon);
}

// Lists columns 3 to 14 of rows 3 to 7, sixty cells. All lie within the open rows and columns 2 to
// 15, and none touches the party's rows 10 and 11.
void initMonsterCells(BattleState* state) {
  for (int r = 0; r < CELL_ROWS; ++r)
    for (int c = 0; c < CELL_COLUMNS; ++c) {
      state->freeCellX[r * CELL_COLUMNS + c] = CELL_FIRST + c;
      state->freeCellZ[r * CELL_COLUMNS + c] = CELL_FIRST + r;
    }
  state->freeCellCount = MONSTER_CELL_COUNT;
}

// Closes the gap by moving later entries down, so a cell is not handed out twice: taking entry 57
// of 60 moves 58 and 59 down one and leaves 59. It refuses once fewer than two remain, so the last
// cell stays unused.
uint32_t takeRandomCell(BattleState* state, int32_t* column, int32_t* row, int32_t* count) {
  const int32_t n = *count > MONSTER_CELL_COUNT ? MONSTER_CELL_COUNT : *count;
  if (n < 2) return 0;
  const int32_t i = randomBelow(n);
  *column = state->freeCellX[i];
  *row = state->freeCellZ[i];
  for (int32_t j = i; j + 1 < n; ++j) {
    state->freeCellX[j] = state->freeCellX[j + 1];
    state->freeCellZ[j] = state->freeCellZ[j + 1];
  }
  *count = n - 1;
  return 1;
}

void sumMonsterRewards(uint32_t* gold, uint32_t* experience) {
  uint32_t g = 0, e = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != SIDE_MONSTERS) continue;
    g = addCappedU32(g, u->record.gold);
    // Experience is signed; a negative value would turn into a huge one when converted, so it
    // counts as 0.
    e = addCappedU32(e, u->record.experience < 0 ? 0u : static_cast<uint32_t>(u->record.experience));
  }
  *gold = g;
  *experience = e;
}

void killBattleGroups() {
  killTaskGroup(UNIT_GROUP);
  killTaskGroup(GROUP_ARENA_VIEW);
}

// Puts the leader in the middle of its cell, drops any unfinished step and gathers the followers
// on the same spot, facing the same way. Without a leader nothing is touched, the camera included.
void returnPartyToMap() {
  WalkerWork* leader = partyWalkerInSlot(0);
  if (!leader) return;
  snapToCellCentre(&leader->x, &leader->z, static_cast<float>(g_mapWidth),
                   static_cast<float>(g_mapHeight));
  // Called once the position is final, so that the next step does not begin from the old one.
  markStepStart(leader);
  leader->savedFacing = leader->facing;
  leader->subStepsLeft = 0;
  leader->speed = WALK_SPEED;
  leader->state = leaderWalkState;
  for (int i = 1; i < WALKER_COUNT; ++i) {
    WalkerWork* w = partyWalkerInSlot(i);
    if (!w) continue;
    w->x = leader->x;
    w->y = leader->y;
    w->z = leader->z;
    markStepStart(w);
    w->subStepsLeft = 0;
    w->speed = WALK_SPEED;
    w->savedFacing = leader->facing;
    w->facing = leader->facing;
    w->state = followerWaitState;
  }
  // Frees the cells under the walkers. updateBattle calls buildPassability after this, and that
  // order should be kept.
  for (int i = 0; i < WALKER_COUNT; ++i)
    if (WalkerWork* w = partyWalkerInSlot(i)) setCellAttr(w->x, w->z, CELL_FREE);
  // Moves the camera's target straight to the leader, so the field view does not resume at the
  // place it had before the snap.
  TaskSlot* camera = &g_taskPool[SLOT_CAMERA];
  if (camera->inUse) {
    CameraWork* c = taskWork<CameraWork>(camera);
    platform::Vec3 p{c->targetX, c->targetY, c->targetZ};
    copyLeaderPosition(&p);
    c->targetX = p.x;
    c->targetY = p.y;
    c->targetZ = p.z;
  }
}

void registerBattleHooks() {
  g_fieldHooks.startBattle = [](uint32_t returnToMap) {
    return static_cast<int>(startBattle(returnToMap));
  };
  g_fieldHooks.showDamageNumber = [](const platform::Vec3& position, int32_t amount,
                                     int32_t kind) {
    // Kind 0 uses the damage digits and every other kind the recovery digits.
    showDamageNumber(position, static_cast<float>(amount),
                     kind == 0 ? DIGIT_SET_DAMAGE : DIGIT_SET_RECOVERY);
  };
  registerUnitTurnViews();
  registerCommandMenuViews();
  registerGuardAndWarpCommands();
  registerItemCommand();
  registerSpellCommand();
  registerNegotiateCommand();
  registerEscapeCommand();
  registerTeamSwitchCommand();
  registerTeamReturnCommand();
  registerAutoBattleCommand();
  registerSpinAttackCommand();
  // Both battle commands share waitBattleEnd, because they occupy the same controller slot.
  registerEventCommand(OP_SCRIPTED_BATTLE, handleScriptedBattleOp, waitBattleEnd);
  registerEventCommand(OP_EVENT_BATTLE, startEventBattle, waitBattleEnd);
  registerEventCommand(OP_SCRIPT_SPARKLE, scriptSparkle, nullptr);
}
