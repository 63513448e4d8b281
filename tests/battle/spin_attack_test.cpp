// The spin attack: 36 shots fanned over a full turn from the model's edge,
// each hit unit reacting once with the sum of its hits and the action
// ending; with the camera option on it fires only once the camera stands at
// its zoomed height, and ends, for a party spinner chosen from the menu and
// for a boss; a spinner the camera does not follow does not wait.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/battle_actions_util.h"
#include "battle/battle_camera.h"
#include "battle/enemy_tactics.h"
#include "battle/magic.h"
#include "battle/melee.h"
#include "battle/projectile.h"
#include "battle/spell_visuals.h"
#include "battle/spin_attack.h"
#include "battle/turn_flow.h"
#include "core/settings.h"
#include "core/util.h"
#include "render/camera.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::ScopedModelSize;
using battletest::tasksOfGroup;
using battletest::unitsOfSide;

std::vector<ProjectileState*> shots() {
  std::vector<ProjectileState*> out;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (g_taskPool[s].inUse && g_taskPool[s].group == GROUP_BATTLE_PROJECTILE)
      out.push_back(taskWork<ProjectileState>(&g_taskPool[s]));
  return out;
}

class SpinAttack : public BattleActionTest {
 protected:
  void SetUp() override {
    BattleActionTest::SetUp();
    battletest::setBattleView();
  }
  void TearDown() override { g_battleOption = 1; }
};

TEST_F(SpinAttack, ThirtySixShotsFanOutOverAFullTurnFromTheModelsEdge) {
  const ScopedModelSize size(g_monsterTable[11].modelId, 1.5f, 3.0f);
  g_battleOption = 0;
  BattleUnit* spinner = placeMonster(11, 1, 1);
  spinner->heading = 270.0f;
  spinAttack(spinner);
  ASSERT_EQ(spinner->state, spinFire);
  for (int i = 0; i < SPIN_SHOTS; ++i) {
    ASSERT_EQ(spinner->state, spinFire) << i;
    spinFire(spinner);
  }
  EXPECT_EQ(spinner->state, spinWaitEffects);
  EXPECT_EQ(spinner->heading, 270.0f);
  const std::vector<ProjectileState*> s = shots();
  ASSERT_EQ(s.size(), static_cast<size_t>(SPIN_SHOTS));
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    const float before = std::fmod(270.0f + 10.0f * static_cast<float>(i), 360.0f);  // fired from
    EXPECT_EQ(s[i]->heading, std::fmod(before + 10.0f, 360.0f));
    EXPECT_NEAR(s[i]->position.x, 1.0f + 1.5f * std::cos(before * 3.14f / 180.0f), 1e-4f);
    EXPECT_NEAR(s[i]->position.z, 1.0f + 1.5f * std::sin(before * 3.14f / 180.0f), 1e-4f);
    EXPECT_EQ(s[i]->position.y, UNIT_GROUND_Y + 3.0f);
    EXPECT_EQ(s[i]->targetSide, SIDE_PARTY);
    EXPECT_EQ(s[i]->power, spinner->record.attack);
  }
}

// Every unit hit reacts once, losing the sum of its hits; the spinner's own
// side is never hit; the action ends once the others are idle again.
TEST_F(SpinAttack, EachUnitHitReactsOnceWithTheSumOfItsHits) {
  const ScopedModelSize foes(g_characterTable[1].modelId, 1.9f, 2.0f);
  const ScopedModelSize own(g_monsterTable[11].modelId, 1.0f, 2.0f);
  g_battleOption = 0;
  BattleUnit* spinner = placeMonster(11, 1, 1);
  BattleUnit* ally = placeMonster(11, 1, 5);
  BattleUnit* near = placeCharacter(1, 5, 1);
  BattleUnit* far = placeCharacter(1, 1, -7);
  spinner->record.attack = 100;  // 100 against defence 80: 20 a hit
  spinAttack(spinner);
  int reactions[2] = {0, 0};
  bool reacting[2] = {false, false};
  const auto spinOver = [&] {
    BattleUnit* hit[2] = {near, far};
    for (int i = 0; i < 2; ++i) {
      const bool now = hit[i]->state == recoverFromHit;
      if (now && !reacting[i]) ++reactions[i];
      reacting[i] = now;
    }
    return spinner->state == holdUnitIdle;
  };
  ASSERT_TRUE(runUntil(spinOver, 600));
  EXPECT_EQ(reactions[0], 1);
  EXPECT_EQ(reactions[1], 1);
  EXPECT_EQ(ally->record.hp, ally->record.hpMax);
  for (BattleUnit* u : {near, far}) {
    const int32_t lost = u->record.hpMax - u->record.hp;
    EXPECT_GT(lost, 0);
    EXPECT_EQ(lost % 20, 0) << lost;
    EXPECT_EQ(u->pendingDamage, 0.0f);
    EXPECT_EQ(u->state, holdUnitIdle);
  }
  // The nearer unit spans more of the fan.
  EXPECT_GT(near->record.hpMax - near->record.hp, far->record.hpMax - far->record.hp);
  EXPECT_EQ(tasksOfGroup(GROUP_BATTLE_PROJECTILE), 0);
}

// Without a battle the camera never rises for the unit: it spins at once.
TEST_F(SpinAttack, ASpinnerTheCameraDoesNotFollowDoesNotWait) {
  g_battleOption = 1;
  BattleUnit* spinner = placeMonster(11, 1, 1);
  spinAttack(spinner);
  EXPECT_EQ(spinner->state, spinFire);
}

class SpinInBattle : public BattleActionTest {
 protected:
  void TearDown() override { g_battleOption = 1; }
  // Runs the spin to its end, checking that no shot is fired before the
  // camera stands at 90 and that the camera comes back down to 60.
  void runSpinToItsEnd(BattleUnit* spinner) {
    int shotsBeforeZoom = 0;
    const auto fired = [&] {
      if (battle()->eye[1] < BATTLE_ZOOM_EYE_HEIGHT) shotsBeforeZoom += tasksOfGroup(GROUP_BATTLE_PROJECTILE);
      return spinner->state == spinFire;
    };
    ASSERT_TRUE(runUntil(fired, 200)) << "the spin never fired";
    EXPECT_EQ(battle()->eye[1], BATTLE_ZOOM_EYE_HEIGHT);
    EXPECT_EQ(shotsBeforeZoom, 0);
    ASSERT_TRUE(runUntil([&] { return !spinner->alive || spinner->state == holdUnitIdle; }, 1500))
        << "the spin never ended";
    ASSERT_TRUE(runUntil([&] { return battle()->eye[1] == BATTLE_NORMAL_EYE_HEIGHT; }, 60));
  }
};

TEST_F(SpinInBattle, ChosenFromTheMenuItWaitsForTheCameraAndEnds) {
  setParty({1});
  g_partyTable[0].classId = 8;  // a spinning class: command 9 in its menu
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  chooseCommand(unit, COMMAND_SPIN, true);
  EXPECT_EQ(unit->state, spinAttack);
  EXPECT_LT(battle()->eye[1], BATTLE_ZOOM_EYE_HEIGHT);
  runSpinToItsEnd(unit);
}

// The boss's spin: the camera rises while it waits, and the spin ends.
TEST_F(SpinInBattle, ABossSpinEnds) {
  setParty({1, 3});
  startRandomBattle();
  std::vector<BattleUnit*> monsters = unitsOfSide(SIDE_MONSTERS);
  for (size_t i = 1; i < monsters.size(); ++i) monsters[i]->alive = 0;
  CharacterRecord boss;
  copyCharacterRecord(boss, g_monsterTable[12]);
  copyCharacterRecord(monsters[0]->record, boss);
  BattleUnit* b = monsters[0];
  setAutoBattle(1);  // the party's turns pass by themselves
  ASSERT_TRUE(runUntil([&] { return battle()->currentUnit == b && b->state == enemyTurnStart; }, 3000));
  b->state = spinAttack;
  runSpinToItsEnd(b);
}

}  // namespace
