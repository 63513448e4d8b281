// Summoned monsters and battle shots, driven directly as the boss's summon
// and the spin attack will drive them: summons on the four axes, a walled
// or occupied heading, no free slot, the rise and the cooldown; a shot's
// damage, the unit it hits, its linger, its end outside the view, a unit of
// no size, and a shot that found no slot.
#include <gtest/gtest.h>

#include "battle/battle_actions_util.h"
#include "battle/projectile.h"
#include "battle/spell_visuals.h"
#include "battle/summons.h"
#include "core/util.h"
#include "render/camera.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::ScopedModelSize;
using battletest::tasksOfGroup;
using battletest::unitsOfSide;

class Summons : public BattleActionTest {
 protected:
  // The units that rose out of the floor, in slot order.
  static std::vector<BattleUnit*> summoned() {
    std::vector<BattleUnit*> out;
    for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS))
      if (u->state == summonRise) out.push_back(u);
    return out;
  }
};

TEST_F(Summons, AFreeCentreGetsFourMonstersOnTheAxesNeverABoss) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    killAllTasks();
    seedRandom(seed);
    BattleUnit* boss = placeMonster(12, 1, 1);
    battletest::clearSounds();
    placeSummons(boss);
    EXPECT_EQ(boss->state, waitSummonsSettled);
    EXPECT_TRUE(battletest::soundRequested(SOUND_M_CALL));
    const auto s = summoned();
    ASSERT_EQ(s.size(), 4u);
    const float want[4][2] = {{5, 1}, {1, 5}, {-3, 1}, {1, -3}};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(s[i]->position.x, want[i][0], 0.01f) << i;
      EXPECT_NEAR(s[i]->position.z, want[i][1], 0.01f) << i;
      EXPECT_EQ(s[i]->position.y, SUMMON_START_Y);
      EXPECT_LT(s[i]->record.id, 12u);
      EXPECT_EQ(s[i]->record.side, SIDE_MONSTERS);
    }
  }
}

// East of x 13 lie the barred ring and then the grid's end; the points
// north are stood on: only west and south get a summon.
TEST_F(Summons, AHeadingWithNoFreePointGetsNone) {
  BattleUnit* boss = placeMonster(12, 13, 1);
  placeCharacter(1, 13, 5);
  placeCharacter(1, 13, 3);
  placeCharacter(1, 13, 7);
  placeSummons(boss);
  const auto s = summoned();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(s[0]->position.x, 9.0f, 0.01f);  // west at 4.0
  EXPECT_NEAR(s[1]->position.z, -3.0f, 0.01f);  // south at 4.0
  EXPECT_EQ(isSummonPointFree(17, 1), 0u);
  EXPECT_EQ(isSummonPointFree(19, 1), 0u);
  EXPECT_EQ(isSummonPointFree(13, 5), 0u);
  EXPECT_EQ(isSummonPointFree(9, 1), 0u);  // a summon stands there now
}

// The monster is drawn for each free point even when its spawn then finds
// no slot: the random sequence moves on all the same.
TEST_F(Summons, WithNoFreeSlotTheSummonerStillWaitsAndEnds) {
  BattleUnit* boss = placeMonster(12, 1, 1);
  battletest::fillSharedSlots();
  seedRandom(5);
  battletest::clearSounds();
  placeSummons(boss);
  const int after = randomBelow(1000);
  seedRandom(5);
  for (int i = 0; i < 4; ++i) randomBelow(SUMMON_POOL);
  EXPECT_EQ(after, randomBelow(1000));
  EXPECT_TRUE(summoned().empty());
  EXPECT_FALSE(battletest::soundRequested(SOUND_M_CALL));
  ASSERT_TRUE(runUntil([&] { return boss->state == holdUnitIdle; }, SUMMON_COOLDOWN_FRAMES + 5));
}

TEST_F(Summons, SummonsRiseSpinningAndTheSummonerWaitsThenCoolsDown) {
  BattleUnit* boss = placeMonster(12, 1, 1);
  g_rangeMap[0] = 3;
  placeSummons(boss);
  const auto s = summoned();
  ASSERT_EQ(s.size(), 4u);
  frames(1);
  EXPECT_EQ(s[0]->heading, 270.0f + 45.0f);
  int risen = 1;
  while (s[0]->state == summonRise && risen < 100) {
    frames(1);
    ++risen;
  }
  EXPECT_NEAR(risen, 62, 1);
  for (BattleUnit* u : s) {
    EXPECT_EQ(u->state, holdUnitIdle);
    EXPECT_EQ(u->position.y, UNIT_GROUND_Y);
    EXPECT_EQ(u->heading, 270.0f);
  }
  frames(1);
  EXPECT_EQ(boss->state, summonCooldown);
  frames(SUMMON_COOLDOWN_FRAMES - 1);
  EXPECT_EQ(boss->state, summonCooldown);
  frames(1);
  EXPECT_EQ(boss->state, holdUnitIdle);
  EXPECT_EQ(g_rangeMap[0], -1);
}

class Shots : public BattleActionTest {
 protected:
  void SetUp() override {
    BattleActionTest::SetUp();
    battletest::setBattleView();
  }
  static ProjectileState* shot() {
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (g_taskPool[s].inUse && g_taskPool[s].group == GROUP_BATTLE_PROJECTILE)
        return taskWork<ProjectileState>(&g_taskPool[s]);
    return nullptr;
  }
};

TEST_F(Shots, AHitAddsPowerLessDefenceAtLeastTen) {
  const ScopedModelSize size(g_monsterTable[0].modelId, 1.0f, 2.0f);
  struct Case {
    float power, defence, damage;
  };
  for (const Case& c : {Case{30, 12, 18}, Case{30, 25, 10}, Case{30, 20, 10}, Case{100, 15, 85}}) {
    SCOPED_TRACE(c.defence);
    killAllTasks();
    BattleUnit* foe = placeMonster(0, 5, 1);
    foe->record.defence = c.defence;
    ASSERT_EQ(spawnBattleProjectile(1, 1, 1, 0, 1, c.power, SHOT_SHAPE_FLYING, SIDE_MONSTERS), 1u);
    battletest::clearSounds();
    frames(3);  // x 4: 1.0 from the foe
    const ProjectileState* p = shot();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state, lingerProjectileAfterHit);
    EXPECT_EQ(p->shape, SHOT_SHAPE_HIT);
    EXPECT_EQ(foe->pendingDamage, c.damage);
    EXPECT_EQ(foe->record.hp, foe->record.hpMax);  // the spin attack applies it
  }
}

TEST_F(Shots, OfTwoUnitsInReachTheLowerSlotIsHitAndTheShotLingers) {
  const ScopedModelSize size(g_monsterTable[0].modelId, 3.0f, 2.0f);
  BattleUnit* lower = placeMonster(0, 5, 3);
  BattleUnit* higher = placeMonster(0, 5, 1);
  ASSERT_EQ(spawnBattleProjectile(-3, 1, 1, 0, 4, 30, SHOT_SHAPE_FLYING, SIDE_MONSTERS), 1u);
  frames(2);  // x 1 (both out of reach), then x 5 (both in reach)
  EXPECT_GT(lower->pendingDamage, 0.0f);
  EXPECT_EQ(higher->pendingDamage, 0.0f);
  const ProjectileState* p = shot();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->timer, SHOT_LINGER_FRAMES);
  const float x = p->position.x;
  frames(SHOT_LINGER_FRAMES - 1);
  ASSERT_EQ(shot(), p);
  EXPECT_EQ(p->position.x, x);
  frames(1);
  EXPECT_EQ(shot(), nullptr);
  EXPECT_EQ(lower->pendingDamage, 15.0f);  // hit once only: 30 less defence 15
}

TEST_F(Shots, ShotsPassTheirOwnSideAndUnitsOfNoSize) {
  const ScopedModelSize party(g_characterTable[1].modelId, 1.0f, 2.0f);
  const ScopedModelSize foe(g_monsterTable[0].modelId, 0.0f, 2.0f);
  BattleUnit* friendUnit = placeCharacter(1, 3, 1);
  BattleUnit* pointFoe = placeMonster(0, 5, 1);
  ASSERT_EQ(spawnBattleProjectile(1, 1, 1, 0, 1, 30, SHOT_SHAPE_FLYING, SIDE_MONSTERS), 1u);
  frames(6);  // through the friend and exactly over the foe
  EXPECT_EQ(friendUnit->pendingDamage, 0.0f);
  EXPECT_EQ(pointFoe->pendingDamage, 0.0f);
  const ProjectileState* p = shot();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->state, flyProjectile);
}

TEST_F(Shots, AShotThatHitsNothingEndsOutsideTheView) {
  ASSERT_EQ(spawnBattleProjectile(1, 1, 1, 180, 1, 30, SHOT_SHAPE_FLYING, SIDE_MONSTERS), 1u);
  int flown = 0;
  while (shot() && flown < 500) {
    frames(1);
    ++flown;
  }
  EXPECT_EQ(shot(), nullptr);
  EXPECT_GT(flown, 14);  // it left the arena first
  EXPECT_LT(flown, 200);
}

// A shot that found no slot leaves nothing behind for the spin attack to
// wait on.
TEST_F(Shots, WithNoFreeSlotNoShotIsMadeAndNothingIsLeftToWaitFor) {
  battletest::fillSharedSlots();
  EXPECT_EQ(spawnBattleProjectile(1, 1, 1, 0, 1, 30, SHOT_SHAPE_FLYING, SIDE_MONSTERS), 0u);
  EXPECT_EQ(tasksOfGroup(GROUP_BATTLE_PROJECTILE), 0);
  EXPECT_EQ(areEffectTasksAlive(), 0u);
}

}  // namespace
