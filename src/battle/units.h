// Battle units: every character or monster on the arena is a task in slots
// 40..89 (group 99) carrying its own copy of a record, its position and a
// state function run once a frame. Everything a unit does is a chain of
// states: it idles in holdUnitIdle, its turn starts in startUnitTurn, which
// installs the controlling state, and an action ends in finishUnitAction or
// holdUnitIdle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"
#include "state/records.h"

inline constexpr uint32_t UNIT_GROUP = 99;
inline constexpr int TARGET_CANDIDATES_MAX = 6;
inline constexpr float UNIT_GROUND_Y = 0.15f;
inline constexpr int32_t TURN_WAIT_FRAMES = 40;
inline constexpr int32_t SKIPPED_TURN_FRAMES = 60;
inline constexpr int32_t POISON_DAMAGE = 10;
// What a side-0 unit knocked out keeps.
inline constexpr int32_t KNOCKED_OUT_HP = 10;

struct BattleUnit;
using UnitStateFn = void (*)(BattleUnit*);

struct BattleUnit {
  uint32_t alive;
  platform::Vec3 position;  // y 0.15 when standing
  platform::Vec3 waypoint;  // next point of a path walk
  platform::Vec3 home;      // where a unit brought in by a team swap stands
  float heading;            // degrees: 0 +x, 90 +z, 180 -x, 270 -z
  float tiltX, tiltZ;       // hit reactions
  int32_t stepHeading;      // whole degrees of the current path step
  int32_t choiceCursor;
  int32_t command;  // BattleCommand chosen this turn
  float moveAllowance;
  float guardBonus;
  float defenceBonus;
  float spellDefenceBonus;
  int32_t waitFrames;
  int32_t yesNoCursor;
  int32_t stepsLeft;  // path walks: the index of the next path point
  int32_t subSteps;
  int32_t counter;
  int32_t footstepCounter;
  int32_t optionCursor;
  int32_t spell;
  int32_t hitTimer;
  UnitStateFn state;
  CharacterRecord record;  // the unit's own copy
  BattleUnit* target;
  BattleUnit* candidates[TARGET_CANDIDATES_MAX];
  float pendingDamage;
};
// The arena's lookups read the alive word and the position at the front.
static_assert(offsetof(BattleUnit, position) == 4);

// A record's picture as the four floats the draws take.
struct ImageRect {
  float v[4];
};
inline ImageRect imageRectOf(const TexelRect& r) { return ImageRect{{r.left, r.top, r.right, r.bottom}}; }

// The unit of a slot when it is a live battle unit, else null.
BattleUnit* unitInSlot(int slot);
// The slot holding a unit's work area, or -1.
int unitSlotIndex(const BattleUnit* unit);

// Spawns into the first free slot of 40..89; 0 / null when there is none.
uint32_t spawnUnit(const CharacterRecord& record, float x, float y, float z, float heading);
BattleUnit* spawnUnitGetWork(const CharacterRecord& record, float x, float y, float z,
                             float heading);
uint32_t spawnUnitWithHome(const CharacterRecord& record, float x, float y, float z, float heading,
                           float homeX, float homeZ);
void updateUnit(TaskSlot* slot);
void drawUnit(TaskSlot* slot);

// Unit states.
void holdUnitIdle(BattleUnit* unit);
void awaitUnitTurn(BattleUnit* unit);
void startUnitTurn(BattleUnit* unit);
void startPlayerTurn(BattleUnit* unit);
void waitSkippedTurn(BattleUnit* unit);
void finishUnitAction(BattleUnit* unit);
void waitAfterPoison(BattleUnit* unit);
void sinkAndRemoveUnit(BattleUnit* unit);

void clearUnitTarget(BattleUnit* unit);
void clearPendingDamage();
uint32_t canUnitAct(const BattleUnit* unit);
// 1 while a damage digit or a rising label exists.
uint32_t isPopupShown();
uint32_t testTeamSwapPhase(uint32_t bit);
// Clears the unit's entry in the turn list while the battle runs: 1 when the
// battle was alive.
uint32_t removeFromTurnList(const BattleUnit* unit);
// A freed unit leaves every list that points at it: the turn list, the
// current unit, and every other unit's target and candidates, so a later
// task in the same slot inherits nothing.
void forgetUnit(const BattleUnit* unit);
void addBattleRewards(const CharacterRecord& record);
void clearMenuState();
