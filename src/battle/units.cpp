/*
 * Keeps battle units as tasks in the shared slots and carries them from spawning to removal. A
 * unit runs one state function per update; startUnitTurn chooses the one that fits the side and
 * the phase of the battle, and finishUnitAction applies poison and brings the unit back to idle. A
 * unit out of hit points sinks, and the pointers others hold to it are cleared before its slot is
 * freed. Units work on a copy of their character record, so what happens to a party unit lasts
 * only if it is written back.
 */
#include "battle/units.h"

#include "battle/arena.h"
#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "state/clamped.h"
#include "battle/enemy_tactics.h"
#include "battle/escape.h"
#include "battle/party_tactics.h"
#include "battle/popups.h"
#include "battle/rewards.h"
#include "battle/team_swap.h"
#include "battle/turn_flow.h"
#include "core/keyboard.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

const MeshRecord* unitMesh(const BattleUnit* unit) {
  // Null for a model number outside the mesh table; drawUnit then draws nothing and
  // sinkAndRemoveUnit takes the height as 0.
  return unit->record.modelId < static_cast<uint32_t>(MESH_COUNT) ? &g_meshes[unit->record.modelId]
                                                                  : nullptr;
}

BattleUnit* setUpUnit(TaskSlot* slot, const CharacterRecord& record, float x, float y, float z,
                      float heading) {
  startTask(slot, UNIT_GROUP, updateUnit, drawUnit);
  BattleUnit* u = taskWork<BattleUnit>(slot);
  u->alive = 1;
  u->position = platform::Vec3{x, y, z};
  // With the waypoint on the spot where it stands, a new unit has no walk pending. The home and
  // the step heading are not set here but by the spawn functions that need them.
  u->waypoint = u->position;
  u->heading = heading;
  u->tiltX = u->tiltZ = 0.0f;
  copyCharacterRecord(u->record, record);
  u->command = u->waitFrames = u->yesNoCursor = u->footstepCounter = u->hitTimer = 0;
  u->guardBonus = u->defenceBonus = u->spellDefenceBonus = u->pendingDamage = 0.0f;
  clearUnitTarget(u);
  u->state = holdUnitIdle;
  return u;
}

}  // namespace

BattleUnit* unitInSlot(int slot) {
  if (!g_taskPool || slot < SLOT_SHARED_FIRST || slot >= SLOT_SHARED_END) return nullptr;
  TaskSlot* s = &g_taskPool[slot];
  // The shared slots hold other kinds of task too, so the group must match before the work memory
  // is read as a BattleUnit.
  if (!s->inUse || s->group != UNIT_GROUP) return nullptr;
  return taskWork<BattleUnit>(s);
}

int unitSlotIndex(const BattleUnit* unit) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (unitInSlot(s) == unit) return s;
  return -1;
}

uint32_t spawnUnit(const CharacterRecord& record, float x, float y, float z, float heading) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  BattleUnit* u = setUpUnit(slot, record, x, y, z, heading);
  // The range is checked first because converting a float that does not fit an int is undefined;
  // 90.5 becomes 90, while huge values and NaN become 0.
  u->stepHeading = heading > -1.0e6f && heading < 1.0e6f ? static_cast<int32_t>(heading) : 0;
  return 1;
}

BattleUnit* spawnUnitGetWork(const CharacterRecord& record, float x, float y, float z,
                             float heading) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  return slot ? setUpUnit(slot, record, x, y, z, heading) : nullptr;
}

uint32_t spawnUnitWithHome(const CharacterRecord& record, float x, float y, float z, float heading,
                           float homeX, float homeZ) {
  BattleUnit* u = spawnUnitGetWork(record, x, y, z, heading);
  if (!u) return 0;
  // Only the destination is stored; the unit stands at x, z until a state walks it home. The home
  // shares the spawn height.
  u->home = platform::Vec3{homeX, y, homeZ};
  return 1;
}

void updateUnit(TaskSlot* slot) {
  BattleUnit* u = taskWork<BattleUnit>(slot);
  if (u->state) u->state(u);
  if (u->alive == 0) {
    // Comes before the slot is released: a new unit could take the same slot, and an old pointer
    // would then silently mean the newcomer.
    forgetUnit(u);
    slot->inUse = 0;
  }
}

void drawUnit(TaskSlot* slot) {
  BattleUnit* u = taskWork<BattleUnit>(slot);
  // Units beyond the edge keep updating but stay unseen, so an arriving team appears as it steps
  // onto the arena.
  if (!isInsideArena(u->position.x, u->position.z)) return;
  const MeshRecord* mesh = unitMesh(u);
  if (!mesh) return;
  platform::Matrix world;
  buildWorldMatrixTilted(&world, u->position, &u->heading, u->tiltX, u->tiltZ);
  drawMesh(mesh, world);
}

void holdUnitIdle(BattleUnit* unit) {
  // Repeated on each idle update, which removes any small offset a walk has left.
  snapToCellCentre(&unit->position.x, &unit->position.z, static_cast<float>(ARENA_SIZE),
                   static_cast<float>(ARENA_SIZE));
}

void awaitUnitTurn(BattleUnit* unit) { unit->command = 0; }

void startUnitTurn(BattleUnit* unit) {
  clearUnitTarget(unit);
  unit->command = 0;
  unit->waitFrames = TURN_WAIT_FRAMES;
  // Cleared at the unit's own next turn, so a guard holds through the turns of the others in
  // between.
  unit->guardBonus = 0.0f;
  clearPendingDamage();
  // The order decides when several conditions hold: monsters never reach the party tests, auto
  // battle goes before an escape, and an escape before a swap.
  if (unit->record.side != SIDE_PARTY)
    unit->state = enemyTurnStart;
  else if (isAutoBattle())
    unit->state = partyAutoTurn;
  else if (isEscaping())
    unit->state = walkOffEscaping;
  else if (testTeamSwapPhase(SWAP_LEAVING))
    unit->state = walkOffDown;
  else if (testTeamSwapPhase(SWAP_ARRIVING))
    unit->state = walkBackHome;
  else
    unit->state = startPlayerTurn;
}

void startPlayerTurn(BattleUnit* unit) {
  // A paralysed unit loses its turn after a short wait instead of getting the menu.
  if (canUnitAct(unit)) {
    clearMenuState();
    unit->state = runCommandMenu;
  } else {
    unit->waitFrames = SKIPPED_TURN_FRAMES;
    unit->state = waitSkippedTurn;
  }
}

void waitSkippedTurn(BattleUnit* unit) {
  unit->waitFrames -= 1;
  if (confirmKeyPressed() || unit->waitFrames <= 0) {
    unit->waitFrames = 0;
    // A skipped turn still ends in finishUnitAction, so poison also hurts a paralysed unit.
    unit->state = finishUnitAction;
  }
}

void finishUnitAction(BattleUnit* unit) {
  // Waits for the action's own numbers to vanish before the poison number is shown.
  if (isPopupShown()) return;
  if (unit->record.status & STATUS_POISON) {
    unit->record.hp = subtractClamped(unit->record.hp, POISON_DAMAGE);
    showDamageNumber(unit->position, static_cast<float>(POISON_DAMAGE), DIGIT_SET_DAMAGE);
    // Leads to idle without coming back through here, so poison strikes once per action.
    unit->state = waitAfterPoison;
    if (unit->record.hp < 1) {
      unit->record.hp = 0;
      unit->state = sinkAndRemoveUnit;
    }
    return;
  }
  unit->state = holdUnitIdle;
}

void waitAfterPoison(BattleUnit* unit) {
  if (!isPopupShown()) unit->state = holdUnitIdle;
}

void sinkAndRemoveUnit(BattleUnit* unit) {
  unit->position.y -= 0.5f;
  const MeshRecord* mesh = unitMesh(unit);
  const float height = mesh ? mesh->height : 0.0f;
  // The top must be more than 1 below the ground: a mesh of height 2 starting at y 0 still fails
  // at -3.0 and passes at -3.5, after seven updates.
  if (!(unit->position.y + height + 1.0f < 0.0f)) return;
  unit->alive = 0;
  removeFromTurnList(unit);
  if (unit->record.side == SIDE_PARTY) {
    // The fallen party unit's record is stored now, because updateUnit frees the slot as soon as
    // this state returns.
    unit->record.hp = KNOCKED_OUT_HP;
    unit->record.mp = 0;
    writeBackUnitRecord(unit->record);
  } else if (unit->record.side == SIDE_MONSTERS) {
    addBattleRewards(unit->record);
  }
}

void clearUnitTarget(BattleUnit* unit) {
  unit->target = nullptr;
  for (BattleUnit*& c : unit->candidates) c = nullptr;
}

void clearPendingDamage() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s)) u->pendingDamage = 0.0f;
}

uint32_t canUnitAct(const BattleUnit* unit) {
  return (unit->record.status & STATUS_PARALYSIS) == 0 ? 1 : 0;
}

uint32_t isPopupShown() {
  return taskGroupExists(GROUP_DAMAGE_DIGIT) || taskGroupExists(GROUP_RISING_LABEL) ? 1 : 0;
}

uint32_t testTeamSwapPhase(uint32_t bit) {
  const BattleState* b = battleState();
  // Phases are tested as bits, so a phase of 0 matches none, and outside a battle the answer is 0.
  return b && (b->swapPhase & bit) ? 1 : 0;
}

uint32_t removeFromTurnList(const BattleUnit* unit) {
  BattleState* b = liveBattleState();
  if (!b) return 0;
  uint32_t found = 0;
  for (BattleUnit*& entry : b->turnList)
    if (entry == unit) {
      // Entries are emptied without closing the gap, since selectNextBattleUnit passes over nulls.
      entry = nullptr;
      found = 1;
    }
  return found;
}

void forgetUnit(const BattleUnit* unit) {
  if (BattleState* b = battleState()) {
    for (BattleUnit*& entry : b->turnList)
      if (entry == unit) entry = nullptr;
    if (b->currentUnit == unit) b->currentUnit = nullptr;
  }
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* other = unitInSlot(s);
    if (!other || other == unit) continue;
    // Targets and candidates are plain pointers, so each remaining unit has to be searched for
    // them.
    if (other->target == unit) other->target = nullptr;
    for (BattleUnit*& c : other->candidates)
      if (c == unit) c = nullptr;
  }
}

void addBattleRewards(const CharacterRecord& record) {
  BattleState* b = liveBattleState();
  if (!b) return;
  b->goldWon = addCappedU32(b->goldWon, record.gold);
  // Negative experience counts as 0; converted directly, -1 would become 4294967295 and fill the
  // total at once.
  b->expWon = addCappedU32(b->expWon, record.experience < 0 ? 0u
                                                             : static_cast<uint32_t>(record.experience));
}

void clearMenuState() {
  g_commandCursor = 0;
  g_guardChoice = 0;
  g_targetCursor = TargetCursor{0, 0};
}
