// Guard and the warp attack: the guard's bonus and its end at the unit's
// next turn, the guard banner's time, the cells beside a foe (walls, units,
// the arena's edge, a surrounded foe), the return to an inner cell, and
// warp attacks played through the command menu.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "battle/battle_actions_util.h"
#include "battle/guard_warp.h"
#include "battle/melee.h"
#include "battle/turn_flow.h"
#include "core/util.h"
#include "render/message_window.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::setKeys;
using battletest::unitsOfSide;

using Guard = BattleActionTest;
using WarpAttack = BattleActionTest;

// The bonus is a third of the unit's own defence, here 80 / 3 = 26.67, and it comes off every hit
// until startUnitTurn clears it.
TEST_F(Guard, AThirdOfTheDefenceIsAddedToEveryMeleeHitUntilTheNextTurn) {
  BattleUnit* guard = placeCharacter(1, -1, -3);
  BattleUnit* foe = placeMonster(11, 1, -3);
  guard->record.defence = 80;
  foe->target = guard;
  const float before = meleeDamage(foe, guard);
  startGuard(guard);
  EXPECT_FLOAT_EQ(guard->guardBonus, 80.0f / 3.0f);
  EXPECT_EQ(guard->state, showGuardMessage);
  // Damage never falls below 10, so the expectation needs the same floor: a hit of 50 would drop
  // to 23.33, but a hit of 30 would stay at 10 instead of 3.33.
  EXPECT_FLOAT_EQ(meleeDamage(foe, guard), std::max(before - 80.0f / 3.0f, 10.0f));
  startUnitTurn(guard);
  EXPECT_EQ(guard->guardBonus, 0.0f);
  EXPECT_FLOAT_EQ(meleeDamage(foe, guard), before);
}

TEST_F(Guard, TheBannerEndsAfterSixtyFramesOrOnTheFirstConfirmKey) {
  BattleUnit* unit = placeCharacter(1, -1, -3);
  startGuard(unit);
  battletest::releaseKeys();
  // Runs one call fewer than the limit, so the banner must still be up afterwards and the next
  // call must be the one that ends it.
  for (int i = 1; i < GUARD_MESSAGE_FRAMES; ++i) showGuardMessage(unit);
  EXPECT_EQ(unit->state, showGuardMessage);
  showGuardMessage(unit);
  EXPECT_EQ(unit->state, finishUnitAction);
  for (int key : {KEY_RETURN, KEY_Z}) {
    startGuard(unit);
    // One call without a key comes first, so the key falls on a banner that is already showing.
    showGuardMessage(unit);
    setKeys({key});
    showGuardMessage(unit);
    EXPECT_EQ(unit->state, finishUnitAction) << key;
    EXPECT_EQ(unit->waitFrames, 0);
    battletest::releaseKeys();
  }
}

TEST_F(Guard, ChosenInBattleItHoldsUntilTheUnitsNextTurn) {
  setParty({1});
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  chooseCommand(unit, COMMAND_GUARD);
  ASSERT_EQ(unit->state, confirmGuard);
  // The prompt starts on no, so confirming at once refuses the guard. Further down the cursor is
  // moved to yes before the second confirm.
  press(KEY_RETURN);  // no
  EXPECT_EQ(unit->state, runCommandMenu);
  press(KEY_RETURN);  // the cursor is still on guard
  ASSERT_EQ(unit->state, confirmGuard);
  press(KEY_DOWN);
  press(KEY_RETURN);
  EXPECT_EQ(unit->state, showGuardMessage);
  EXPECT_FLOAT_EQ(unit->guardBonus, unit->record.defence / 3.0f);
  ASSERT_TRUE(runUntil([&] { return battle()->currentUnit != unit; }, 200));
  EXPECT_GT(unit->guardBonus, 0.0f);
  // The monsters act in between and may kill the only party unit, so both waits also end on its
  // death; otherwise a lost battle would look like a timeout. The bonus is checked only if the
  // unit lived.
  ASSERT_TRUE(runUntil([&] { return !unit->alive || battle()->currentUnit == unit; }, 6000));
  ASSERT_TRUE(runUntil([&] { return !unit->alive || unit->state == runCommandMenu; }, 400));
  if (unit->alive) {
    EXPECT_EQ(unit->guardBonus, 0.0f);
  }
}

// Neighbours of the foe at the centre cell (x 1, z -1), by heading.
float neighbourX(float dir) { return 1.0f + std::round(std::cos(dir * 3.14159265f / 180.0f)) * 2.0f; }
// Rounding the sine makes a diagonal step as long on each axis as a straight one: at 45 degrees
// 0.707 rounds to 1, so the cell is (3, 1), while 270 gives (1, -3).
float neighbourZ(float dir) { return -1.0f + std::round(std::sin(dir * 3.14159265f / 180.0f)) * 2.0f; }

// A cell outside the arena counts as taken just like an occupied one. At x -13 the headings 135,
// 180 and 225 would lead to x -15, so five remain; in the corner at (13, 13) only 180, 225 and 270
// stay inside.
TEST_F(WarpAttack, TheFreeCellsBesideAFoeDecideWhereTheAttackerAppears) {
  struct Case {
    const char* what;
    float foeX, foeZ;
    std::vector<float> occupied;  // headings of neighbours with a unit
    std::vector<float> free;      // the free headings, largest first
  };
  const std::vector<float> all = {0, 45, 90, 135, 180, 225, 270, 315};
  const Case cases[] = {
      {"all free", 1, -1, {}, {315, 270, 225, 180, 135, 90, 45, 0}},
      {"one free", 1, -1, {0, 45, 90, 135, 225, 270, 315}, {180}},
      {"surrounded by units", 1, -1, all, {}},
      {"at the west edge: only the inner side", -13, 1, {}, {315, 270, 90, 45, 0}},
      {"in the north-east corner", 13, 13, {}, {270, 225, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    killAllTasks();
    BattleUnit* foe = placeMonster(0, c.foeX, c.foeZ);
    // The helpers are written for a foe at (1, -1), so that centre is taken off again and the
    // foe's own position put in its place.
    for (float dir : c.occupied)
      placeCharacter(1, c.foeX - 1.0f + neighbourX(dir), c.foeZ + 1.0f + neighbourZ(dir));
    EXPECT_EQ(isUnitSurrounded(foe), c.free.empty() ? 1u : 0u);
    for (uint32_t seed : {1u, 2u, 3u, 77u}) {
      if (c.free.empty()) break;
      seedRandom(seed);
      // Repeats the single draw the function should make, then seeds again so that the function
      // sees the same number. The index counts from the largest heading down: with five free at
      // the west edge, a draw of 2 means 90. Changing the order of the scan would change every
      // pick.
      const size_t pick = static_cast<size_t>(randomBelow(static_cast<int>(c.free.size())));
      seedRandom(seed);
      EXPECT_EQ(pickFreeNeighbourHeading(foe), c.free[pick]) << "seed " << seed;
    }
    if (c.free.empty()) {
      // With nothing free the answer is -1, which cannot be mistaken for a heading because those
      // run from 0 to 315.
      EXPECT_EQ(pickFreeNeighbourHeading(foe), -1.0f);
    }
  }
}

// The attacker's own cell counts as taken: it has not vanished yet.
TEST_F(WarpAttack, AFoeSurroundedByTheAttackerAndOthersRefusesTheWarp) {
  BattleUnit* foe = placeMonster(0, 1, -1);
  BattleUnit* attacker = nullptr;
  for (float dir : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
    BattleUnit* u = placeCharacter(8, neighbourX(dir), neighbourZ(dir));
    // The first unit placed, at heading 0, becomes the attacker, so one of the eight cells around
    // the foe is its own.
    if (!attacker) attacker = u;
  }
  attacker->target = foe;
  // The refusal leaves the unit in the target choice, where the player can pick another foe, and
  // shows its message there.
  beginWarpAttack(attacker);
  EXPECT_EQ(attacker->state, chooseWarpAttackTarget);
  ASSERT_TRUE(battletest::messageOpen());
  const auto* w = taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW]);
  EXPECT_EQ(w->y, 120.0f);
}

// A foe that is walled in by the time the attacker appears costs the
// strike: no draw from an empty list, the message, and the way back.
TEST_F(WarpAttack, NoFreeCellWhenTheAttackerAppearsMeansNoStrike) {
  BattleUnit* foe = placeMonster(0, 1, -1);
  for (float dir : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f})
    placeCharacter(1, neighbourX(dir), neighbourZ(dir));
  // Placed far outside the arena, the attacker takes up none of the foe's neighbouring cells, so
  // the eight others alone wall the foe in.
  BattleUnit* attacker = placeCharacter(8, 100, 100);
  attacker->target = foe;
  const int32_t hp = foe->record.hp;
  appearBesideTarget(attacker);
  EXPECT_EQ(attacker->state, hideWarpAttackerAgain);
  EXPECT_EQ(attacker->counter, WARP_HIDE_FRAMES);
  EXPECT_TRUE(battletest::messageOpen());
  EXPECT_EQ(foe->record.hp, hp);
}

// A diagonal cell puts the attacker 2.0 off on both axes: 2.83 is in reach.
TEST_F(WarpAttack, ADiagonalCellIsInReach) {
  BattleUnit* foe = placeMonster(0, 1, -1);
  // Heading 45 is left out, so it is the only free cell and the result does not depend on the
  // random draw.
  for (float dir : {0.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f})
    placeCharacter(1, neighbourX(dir), neighbourZ(dir));
  BattleUnit* attacker = placeCharacter(8, 100, 100);
  attacker->target = foe;
  appearBesideTarget(attacker);
  EXPECT_EQ(attacker->position.x, 3.0f);
  EXPECT_EQ(attacker->position.z, 1.0f);
  EXPECT_EQ(attacker->state, swingWarpAttackBack);
}

TEST_F(WarpAttack, TheWayBackEndsOnAFreeInnerCellCentre) {
  std::set<std::pair<float, float>> taken;
  for (int i = 0; i < 40; ++i) {
    // The column moves on with every unit and the row with every fourth, which spreads 40
    // different cells from (-11, 11) to (-5, -7).
    const float x = -11.0f + 2.0f * static_cast<float>(i % 12), z = 11.0f - 2.0f * static_cast<float>(i / 4 % 12);
    // Only units that were really placed count as taken; placeCharacter can return null.
    if (placeCharacter(1, x, z)) taken.insert({x, z});
  }
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    seedRandom(seed);
    // 100 is no arena position, so a call that reports success without writing both values fails
    // the checks below.
    float x = 100, z = 100;
    ASSERT_EQ(pickRandomFreeArenaPosition(&x, &z), 1u);
    // Cell centres lie on odd coordinates, and a limit of 11 leaves out the outermost ring at 13.
    // Small odd numbers are exact as floats, so comparing the remainder with 1 is sound.
    EXPECT_TRUE(std::fmod(std::fabs(x), 2.0f) == 1.0f && std::fabs(x) <= 11.0f) << x;
    EXPECT_TRUE(std::fmod(std::fabs(z), 2.0f) == 1.0f && std::fabs(z) <= 11.0f) << z;
    EXPECT_EQ(taken.count({x, z}), 0u) << x << "," << z;
  }
}

TEST_F(WarpAttack, AWarpAttackStrikesTheFoeAndEndsOnAnInnerCell) {
  setParty({8});  // class 4: the warp attack is the first command
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->record.classId, 4u);
  chooseCommand(unit, COMMAND_WARP_ATTACK);
  ASSERT_NE(waitForState(chooseWarpAttackTarget), nullptr);
  BattleUnit* foe = unit->candidates[0];
  ASSERT_NE(foe, nullptr);
  const int32_t hp = foe->record.hp;
  press(KEY_RETURN);
  ASSERT_TRUE(runUntil([&] { return unit->state == startWarpAttack; }, 400));
  // The camera is back at its normal height and at the centre before the warp begins, although the
  // target choice came just before.
  EXPECT_EQ(battle()->eye[1], 60.0f);
  EXPECT_EQ(battle()->cameraTarget[0], 0.0f);
  ASSERT_TRUE(runUntil([&] { return unit->state == swingWarpAttackBack; }, 100));
  // A diagonal neighbour is 2.83 away, so 2.9 admits all eight cells but not one two cells off.
  EXPECT_LT(groundDistance(unit->position, foe->position), 2.9f);
  ASSERT_TRUE(runUntil([&] { return unit->state == hideWarpAttackerAgain; }, 400));
  EXPECT_LT(foe->record.hp, hp);
  // Both states are accepted because the wait may catch the unit either while it finishes its
  // action or once it is idle.
  ASSERT_TRUE(runUntil([&] { return unit->state == holdUnitIdle || unit->state == finishUnitAction; }, 200));
  EXPECT_LE(std::fabs(unit->position.x), 11.0f);
  EXPECT_LE(std::fabs(unit->position.z), 11.0f);
}

}  // namespace
