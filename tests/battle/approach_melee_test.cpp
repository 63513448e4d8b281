// Approach paths over the arena's cells, melee damage, status and knockback.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/battle_test_util.h"
#include "battle/melee.h"
#include "battle/popups.h"
#include "sound/sound.h"

namespace {

using battletest::BattleTest;
using battletest::unitsOfSide;

// Bearings grow from +x toward +z and are not brought into 0 to 360: straight down -z gives 270,
// but down and to the right gives -45. A point measured against itself gives the same 270 as
// straight down, so callers get a usable heading even at distance zero.
TEST(ApproachGeometry, BearingsAndCompassSnapping) {
  EXPECT_FLOAT_EQ(bearingDegrees(0, 0, 1, 0), 0.0f);
  EXPECT_FLOAT_EQ(bearingDegrees(0, 0, 0, 1), 90.0f);
  EXPECT_FLOAT_EQ(bearingDegrees(0, 0, -1, 0), 180.0f);
  EXPECT_FLOAT_EQ(bearingDegrees(0, 0, 0, -1), 270.0f);
  EXPECT_FLOAT_EQ(bearingDegrees(2, 2, 2, 2), 270.0f);
  EXPECT_NEAR(bearingDegrees(0, 0, 1, -1), -45.0f, 1e-4f);
  struct Case {
    float bearing, want;
  };
  // A bearing halfway between two compass headings goes to the lower one: 22.5 gives 0 and 22.6
  // gives 45, just as 292.5 gives 270. The highest result is 315, which is what 350 gives.
  for (const Case& c : {Case{350, 315}, Case{22.5f, 0}, Case{22.6f, 45}, Case{292.5f, 270},
                        Case{300, 315}, Case{0, 0}, Case{180, 180}})
    EXPECT_EQ(snapHeadingToCompass(c.bearing), c.want) << c.bearing;
  // A diagonal step crosses a cell of 2 by 2, so it is 2.8284 long, kept to four decimals and
  // compared exactly. Headings below 0 or above 360 must work too, because bearings can be
  // negative.
  EXPECT_EQ(stepLengthForHeading(45), 2.8284f);
  EXPECT_EQ(stepLengthForHeading(-45), 2.8284f);
  EXPECT_EQ(stepLengthForHeading(360), 2.0f);
  EXPECT_EQ(stepLengthForHeading(405), 2.8284f);
  EXPECT_EQ(moveAllowanceFromSpeed(8.0f), 12.0f);
}

TEST(ApproachChoice, NearTiesGoToTheCheapestPath) {
  resetApproachPaths(0, 0, 10, 0);
  // Path 2 has the lowest cost of the four, but its 5.0 still to go is far outside the 0.1 band
  // around the nearest path, so its cost must not count.
  const float remaining[4] = {3.0f, 3.05f, 5.0f, 3.02f};
  const int32_t costs[4] = {8, 6, 2, 7};
  for (int p = 0; p < 4; ++p) {
    g_approachPaths.paths[p].remaining = remaining[p];
    g_approachPaths.paths[p].cost = costs[p];
  }
  // Sorting orders the ids and leaves the paths where they are, here 0, 3, 1, 2. The choice below
  // is a path's own number, not its rank: path 1 wins although it stands third in the list.
  sortPathsByDistance();
  EXPECT_EQ(g_approachPaths.pathIds[0], 0);
  EXPECT_EQ(g_approachPaths.pathIds[1], 3);
  pickCheapestNearPath();
  // 3.0, 3.02 and 3.05 lie within 0.1 of each other: the cost 6 wins.
  EXPECT_EQ(g_approachPaths.chosen, 1);
}

// Starts a real battle for its globals, then empties it, so that a test places its own units and
// calls their states by hand, one call standing for one frame.
class Approach : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    ASSERT_EQ(startBattle(0), 1u);
    battle()->state = nullptr;
    // Clearing the flag only marks the slot free, and no task gets to clean up. Pointers to the
    // battle's own units are stale from here on.
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) g_taskPool[s].inUse = 0;
    initArenaGrid();
  }
  // The record is a local copy, so tests may change a unit's HP or weapon without touching the
  // tables that later tests read.
  static BattleUnit* unitAtCell(uint32_t side, int column, int row) {
    float x = static_cast<float>(column), z = static_cast<float>(row);
    convertArenaCellToWorld(&x, &z);
    CharacterRecord r = side == SIDE_PARTY ? g_characterTable[1] : g_monsterTable[0];
    return spawnUnitGetWork(r, x, UNIT_GROUND_Y, z, 0.0f);
  }
  // Point 0 is where the unit stands, so a path of n steps gives n + 1 points. The loop relies on
  // approachPoint returning zero past the path's end.
  static std::vector<std::pair<float, float>> chosenPoints() {
    std::vector<std::pair<float, float>> out;
    float x, z;
    for (int i = 0; approachPoint(i, &x, &z); ++i) out.push_back({x, z});
    return out;
  }
};

TEST_F(Approach, InTheOpenAPathSpendsItsAllowanceOnSixStraightSteps) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 2, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 15, 8);
  planApproachPaths(a, a->position.x, a->position.z, t->position.x, t->position.z);
  const auto points = chosenPoints();
  // The target is 13 columns or 26.0 away, so the allowance ends the path and not the target: six
  // steps cover only 12.0.
  ASSERT_EQ(points.size(), 7u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].first, a->position.x + 2.0f * static_cast<float>(i));
    EXPECT_EQ(points[i].second, a->position.z);
  }
  EXPECT_EQ(g_approachPaths.chosen, 0);

  // Diagonal steps cost three: four of them, the last with 3 left.
  BattleUnit* d = unitAtCell(SIDE_PARTY, 2, 2);
  BattleUnit* far = unitAtCell(SIDE_MONSTERS, 15, 15);
  planApproachPaths(d, d->position.x, d->position.z, far->position.x, far->position.z);
  // The start and four steps. Four diagonals at three each use up the same 12 that six straight
  // steps do at two each.
  EXPECT_EQ(chosenPoints().size(), 5u);
}

TEST_F(Approach, ABoxedInUnitPlansNoStepAndEndsWithoutASwing) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 8, 8);
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr)
      if (dc || dr) unitAtCell(SIDE_PARTY, 8 + dc, 8 + dr);
  // The monster stands six columns or 12.0 away, out of reach, and the eight neighbours are on the
  // unit's own side. The attack therefore finds no one to hit.
  a->target = unitAtCell(SIDE_MONSTERS, 14, 8);
  startPathApproach(a);
  EXPECT_EQ(chosenPoints().size(), 1u);
  // With no step possible the four paths stay equally far from the target, and the choice falls on
  // the first.
  EXPECT_EQ(g_approachPaths.chosen, 0);
  for (const ApproachPath& p : g_approachPaths.paths) EXPECT_EQ(p.remaining, g_approachPaths.paths[0].remaining);
  // The walk has no second point to go to, so its first call already hands over to the attack, and
  // the attack's first call ends the action.
  a->state(a);
  EXPECT_EQ(a->state, startMeleeAttack);
  a->state(a);
  EXPECT_EQ(a->state, finishUnitAction);
}

// Rows count downward in z, so path 0 goes round by row 7 and path 1 by row 9. Turning both the
// same way would leave one side of the obstacle untried.
TEST_F(Approach, ABlockedCellTurnsTheFirstTwoPathsEachTheirOwnWay) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 5, 8);
  unitAtCell(SIDE_PARTY, 6, 8);  // due east is taken
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 14, 8);
  planApproachPaths(a, a->position.x, a->position.z, t->position.x, t->position.z);
  // Each path's second point, whatever the order the choice left them in.
  const ApproachPath& p0 = g_approachPaths.paths[0];
  const ApproachPath& p1 = g_approachPaths.paths[1];
  EXPECT_EQ(p0.x[1], a->position.x + 2.0f);
  EXPECT_EQ(p0.z[1], a->position.z + 2.0f);  // 45: +x +z
  EXPECT_EQ(p1.x[1], a->position.x + 2.0f);
  EXPECT_EQ(p1.z[1], a->position.z - 2.0f);  // 315: +x -z
}

TEST_F(Approach, PlanningStopsWithinReachAndTheWalkStrikesThere) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 5, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 9, 8);
  a->target = t;
  startPathApproach(a);
  const auto points = chosenPoints();
  // Three steps leave 2.0 to go, within reach: planning stops there.
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.back().first, t->position.x - 2.0f);
  // The limit of 20 calls makes a walk that never reaches its swing fail the test instead of
  // hanging it.
  for (int i = 0; i < 20 && a->state != startMeleeSwing; ++i) a->state(a);
  EXPECT_EQ(a->state, startMeleeSwing);
  EXPECT_LE(std::fabs(a->position.x - t->position.x), MELEE_REACH);
  EXPECT_FLOAT_EQ(a->heading, 0.0f);
}

class Melee : public Approach {};

TEST_F(Melee, DamageIsWeaponAndAttackAgainstDefenceGuardBonusAndArmour) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 8, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 9, 8);
  a->target = t;
  EXPECT_EQ(meleeDamage(a, t), 89.0f);  // 100 + 4 against 15 + 0
  // Enough HP to outlast the hit, so that the loss equals the full damage.
  const int32_t hp = t->record.hp = 200;
  applyMeleeDamage(a);
  EXPECT_EQ(t->record.hp, hp - 89);
  t->guardBonus = 10;
  t->defenceBonus = 5;
  EXPECT_EQ(meleeDamage(a, t), 74.0f);
  // However strong the defence, a hit does at least 10.
  t->guardBonus = 1000;
  EXPECT_EQ(meleeDamage(a, t), 10.0f);
  // Equipment ids outside the table (ITEM_NONE) add nothing.
  a->record.weaponId = ITEM_NONE;
  // With the bonuses back at zero, only the missing weapon separates this result from the first
  // one: 89 less its 4.
  t->guardBonus = t->defenceBonus = 0;
  EXPECT_EQ(meleeDamage(a, t), 85.0f);
  EXPECT_EQ(roundToInt(10.4f), 10);
  EXPECT_EQ(roundToInt(10.6f), 11);
  // Converting a float outside the int range, or a NaN, is undefined in C++, so roundToInt has to
  // catch both: too large gives the highest int and NaN gives 0.
  EXPECT_EQ(roundToInt(1e30f), 2147483647);
  EXPECT_EQ(roundToInt(std::nanf("")), 0);
}

// Every swing hits; the roll still makes its two draws, and a hit value
// below 1 (a save can hold one) bounds the second draw at 1.
TEST_F(Melee, TheHitRollDrawsTwiceAndNeverBelowOne) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 8, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 9, 8);
  for (float hitValue : {2.0f, 0.5f, 0.0f, -3.0f, std::nanf(""), 1e30f}) {
    SCOPED_TRACE(hitValue);
    a->record.meleeHitValue = hitValue;
    seedRandom(5);
    EXPECT_EQ(rollMeleeHit(a, t), 1u);
    const int after = randomNext();
    // Replays the same seed, drops two numbers and compares the third. A roll that drew once or
    // three times would leave the generator at another place, and everything random after it would
    // change.
    seedRandom(5);
    randomNext();
    randomNext();
    EXPECT_EQ(randomNext(), after);
  }
}

TEST_F(Melee, OnlyAMonstersWeaponBitsInflictAStatusOneTimeInSix) {
  struct Case {
    uint32_t weapon;
    uint32_t side;
    int poisonMin, poisonMax, paralysisMin, paralysisMax;
  };
  // One in six of 600 hits is 100 on average, and the band of 40 either side is over four standard
  // deviations wide. The last row gives the poisoning weapon to a party unit, which must never
  // inflict anything.
  const Case cases[] = {
      {18, SIDE_MONSTERS, 60, 140, 0, 0},
      {19, SIDE_MONSTERS, 0, 0, 60, 140},
      {15, SIDE_MONSTERS, 0, 0, 0, 0},
      {18, SIDE_PARTY, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    BattleUnit* a = unitAtCell(c.side, 8, 8);
    BattleUnit* t = unitAtCell(1 - c.side, 9, 8);
    a->record.weaponId = c.weapon;
    a->target = t;
    int poison = 0, paralysis = 0;
    seedRandom(99);
    for (int i = 0; i < 600; ++i) {
      // Status is cleared before each hit so that hits are counted one by one, and the HP is
      // refilled so that the target outlives all 600.
      t->record.status = 0;
      t->record.hp = 10000;
      t->position = platform::Vec3{t->position.x, UNIT_GROUND_Y, t->position.z};
      applyMeleeDamage(a);
      poison += (t->record.status & STATUS_POISON) ? 1 : 0;
      paralysis += (t->record.status & STATUS_PARALYSIS) ? 1 : 0;
      // Each hit can leave digits and a label behind. They are removed here because no frames run
      // that would let them expire, and their slots are limited.
      killTaskGroup(GROUP_DAMAGE_DIGIT);
      killTaskGroup(GROUP_RISING_LABEL);
    }
    EXPECT_GE(poison, c.poisonMin);
    EXPECT_LE(poison, c.poisonMax);
    EXPECT_GE(paralysis, c.paralysisMin);
    EXPECT_LE(paralysis, c.paralysisMax);
    // Frees both cells for the next case, which puts its units on the same spots.
    g_taskPool[unitSlotIndex(a)].inUse = 0;
    g_taskPool[unitSlotIndex(t)].inUse = 0;
  }
}

TEST_F(Melee, KnockbackTiltsByDirectionAndSlidesOnlyOntoAFreeInnerCell) {
  struct Case {
    int dc, dr;  // the target's cell from the attacker's
    float tiltX, tiltZ;
    bool slides;
  };
  // The column sets tiltZ and the row sets tiltX, each on its own, so a diagonal combines both:
  // {1, -1} gives 45 and 315.
  const Case cases[] = {
      {1, 0, 0, 315, true},   {1, -1, 45, 315, true}, {0, -1, 45, 0, true},
      {-1, -1, 45, 45, true}, {-1, 0, 0, 45, true},   {-1, 1, 315, 45, true},
      {0, 1, 315, 0, true},   {1, 1, 315, 315, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dc) + "," + std::to_string(c.dr));
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) g_taskPool[s].inUse = 0;
    BattleUnit* a = unitAtCell(SIDE_PARTY, 8, 8);
    BattleUnit* t = unitAtCell(SIDE_MONSTERS, 8 + c.dc, 8 + c.dr);
    a->target = t;
    const platform::Vec3 start = t->position;
    knockbackTarget(a);
    EXPECT_EQ(t->tiltX, c.tiltX);
    EXPECT_EQ(t->tiltZ, c.tiltZ);
    // The state tells the two outcomes apart right after the blow: knockTiltWait holds the target
    // in place, and otherwise it slides.
    EXPECT_EQ(t->state == knockTiltWait, !c.slides);
    for (int i = 0; i < 4; ++i) t->state(t);
    EXPECT_EQ(t->state, recoverFromHit);
    EXPECT_EQ(t->position.x, start.x + 2.0f * static_cast<float>(c.dc));
    // The slide goes one cell further along the line from attacker to target. The sign turns
    // because a higher row means a lower z.
    EXPECT_EQ(t->position.z, start.z - 2.0f * static_cast<float>(c.dr));
  }
}

TEST_F(Melee, AtTheEdgeTheTargetTiltsAndHoldsButStaysOnItsCell) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 13, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 14, 8);  // x 11: the landing 13.8 is inside
  a->target = t;
  knockbackTarget(a);
  EXPECT_NE(t->state, knockTiltWait);
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) g_taskPool[s].inUse = 0;
  a = unitAtCell(SIDE_PARTY, 14, 8);
  // The landing is probed 2.8 ahead, further than the 2.0 the slide covers, and must lie inside
  // 14.
  t = unitAtCell(SIDE_MONSTERS, 15, 8);  // x 13: the landing 15.8 is outside
  a->target = t;
  const float x = t->position.x;
  t->record.hp = 0;
  knockbackTarget(a);
  EXPECT_EQ(t->state, knockTiltWait);
  EXPECT_EQ(t->tiltZ, 315.0f);
  for (int i = 0; i < 4; ++i) t->state(t);
  ASSERT_EQ(t->state, recoverFromHit);
  // Recovery takes 40 calls, and HP is looked at on the last: 39 calls leave the state unchanged
  // even with no HP.
  for (int i = 0; i < 39; ++i) t->state(t);
  EXPECT_EQ(t->state, recoverFromHit);
  t->state(t);
  EXPECT_EQ(t->state, sinkAndRemoveUnit);  // no HP left
  EXPECT_EQ(g_soundRequests[SOUND_HIMEI].requested, 1u);
  EXPECT_EQ(t->position.x, x);
  // A cell taken by another unit stops the slide too.
  BattleUnit* b = unitAtCell(SIDE_PARTY, 8, 8);
  BattleUnit* u = unitAtCell(SIDE_MONSTERS, 9, 8);
  unitAtCell(SIDE_MONSTERS, 10, 8);
  b->target = u;
  knockbackTarget(b);
  EXPECT_EQ(u->state, knockTiltWait);
}

TEST_F(Melee, ASwingTakesTwentyFramesAndEndsFacingWhereItBegan) {
  BattleUnit* a = unitAtCell(SIDE_PARTY, 8, 8);
  BattleUnit* t = unitAtCell(SIDE_MONSTERS, 9, 8);
  t->record.hp = 500;
  a->target = nullptr;
  a->state = startMeleeAttack;
  a->state(a);  // finds the foe in reach
  EXPECT_EQ(a->target, t);
  EXPECT_EQ(a->state, startMeleeSwing);
  // Read only after the foe is found, as this is the heading the swing starts from and must return
  // to.
  const float heading = a->heading;
  int frames = 0;
  while (a->state != finishUnitAction && frames < 40) {
    a->state(a);
    ++frames;
  }
  EXPECT_EQ(frames, 21);  // the swing's set-up, then 10 back and 10 forward
  EXPECT_FLOAT_EQ(a->heading, heading);
  // Exactly one hit of 89 lands in the whole swing, although its state runs on for 20 frames.
  EXPECT_EQ(t->record.hp, 500 - 89);
}

}  // namespace
