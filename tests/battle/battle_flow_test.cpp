#include <gtest/gtest.h>

#include "battle/battle_menu.h"
#include "battle/battle_test_util.h"
#include "battle/turn_flow.h"
#include "battle/battle_camera.h"
#include <cstdio>

namespace {

using battletest::BattleTest;
using battletest::battleRunning;
using battletest::messageOpen;

// A unit in the state whose task runs (the zoom holds the acting unit).
bool anyUnitIn(UnitStateFn state) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->state == state && g_taskPool[s].updateOn) return true;
  return false;
}

class BattleFlow : public BattleTest {
 protected:
  // Attacks the first target on every party turn until the battle ends.
  void fightToTheEnd() {
    for (int turn = 0; turn < 300 && battleRunning(); ++turn) {
      ASSERT_TRUE(runUntil(
          [] {
            return !battleRunning() || messageOpen() || anyUnitIn(runCommandMenu) ||
                   anyUnitIn(chooseAttackTarget);
          },
          3000));
      if (messageOpen()) {
        ASSERT_TRUE(closeMessages());
        frames(1);
        continue;
      }
      if (!battleRunning()) break;
      press(KEY_RETURN);
    }
  }
};

TEST_F(BattleFlow, AttackingEveryTurnWinsTheBattle) {
  g_gold = 100;
  startRandomBattle();
  fightToTheEnd();
  EXPECT_FALSE(battleRunning());
  EXPECT_GT(g_gold, 100);
}

}  // namespace
