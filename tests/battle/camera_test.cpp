// The battle camera: pan steps, following the acting unit, the zoom that
// holds the unit, and the battle camera option.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle_camera.h"
#include "battle/battle_menu.h"
#include "battle/battle_test_util.h"
#include "battle/turn_flow.h"
#include "core/settings.h"
#include "field/grid.h"

namespace {

using battletest::BattleTest;
using battletest::unitsOfSide;

// Each pass moves the target once and measures the step as the drop in distance to the goal at the
// origin. From 5.05 nine steps of 0.5 lead to 0.55, then steps of 0.1 lead to 0.15, and the next
// call snaps exactly onto the goal.
TEST(BattleCameraPan, StepsAreHalfAUnitFarOffATenthNearAndSnapAtTheEnd) {
  for (float start : {5.0f, 5.05f, 0.7f, 0.2f}) {
    SCOPED_TRACE(start);
    float x = start, z = 0.0f;
    int steps = 0;
    for (;;) {
      const float before = std::hypot(x, z);
      const uint32_t arrived = moveCameraTarget(&x, &z, 0.0f, 0.0f);
      const float step = before - std::hypot(x, z);
      if (arrived) {
        EXPECT_LE(before, 0.2f);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(z, 0.0f);
        break;
      }
      EXPECT_NEAR(step, before <= 1.0f ? 0.1f : 0.5f, 0.01f) << before;
      // Ends the test if the target never arrives; without it the endless loop would hang the
      // whole run.
      ASSERT_LT(++steps, 100);
    }
  }
}

class BattleCamera : public BattleTest {
 protected:
  // The option is a global that outlives a test, so 1 is put back here even when a failed
  // assertion leaves the body early.
  void TearDown() override { g_battleOption = 1; }
  // Runs to the first party unit's command menu.
  BattleUnit* reachPartyMenu() {
    // Gives up after 2000 passes and returns null, which callers must check before they use the
    // unit.
    for (int i = 0; i < 2000; ++i) {
      if (messageOpen()) closeMessages();
      for (BattleUnit* u : unitsOfSide(SIDE_PARTY))
        if (u->state == runCommandMenu) return u;
      // Monsters' turns pass at once.
      for (BattleUnit* m : unitsOfSide(SIDE_MONSTERS))
        if (m->state != holdUnitIdle && m->state != awaitUnitTurn) m->state = holdUnitIdle;
      frames(1);
    }
    return nullptr;
  }
  static bool messageOpen() { return battletest::messageOpen(); }
};

TEST_F(BattleCamera, ThePanEndsOnTheActingUnitAndTheZoomHoldsItThirtyFrames) {
  startRandomBattle();
  BattleUnit* u = reachPartyMenu();
  ASSERT_NE(u, nullptr);
  BattleState* b = battle();
  // Exact comparison is right here because the pan ends by snapping onto the unit, not by coming
  // close to it.
  EXPECT_EQ(b->cameraTarget[0], u->position.x);
  EXPECT_EQ(b->cameraTarget[2], u->position.z);
  EXPECT_EQ(b->eye[1], 60.0f);
  // The eye stays 20 units from the target along 270.
  EXPECT_NEAR(b->eye[2], b->cameraTarget[2] - 20.0f, 0.01f);
  press(KEY_RETURN);  // attack: the target choice zooms
  ASSERT_EQ(u->state, chooseAttackTarget);
  const int slot = unitSlotIndex(u);
  int held = 0;
  // While the zoom runs the unit's own task is switched off, so the loop counts frames until
  // updateOn is set again. The limit of 100 keeps a stuck zoom from hanging the test.
  while (g_taskPool[slot].updateOn == 0 && held < 100) {
    frames(1);
    ++held;
  }
  EXPECT_EQ(b->eye[1], 90.0f);
  EXPECT_GE(held, 28);
  EXPECT_LE(held, 30);
  press(KEY_ESCAPE);  // back to the menu: the zoom returns
  EXPECT_EQ(u->state, runCommandMenu);
  ASSERT_TRUE(runUntil([&] { return b->eye[1] == 60.0f && g_taskPool[slot].updateOn == 1; }, 40));
}

TEST_F(BattleCamera, WithTheOptionOffTheTargetStaysAtTheCentre) {
  g_battleOption = 0;
  startRandomBattle();
  BattleUnit* u = reachPartyMenu();
  ASSERT_NE(u, nullptr);
  BattleState* b = battle();
  EXPECT_EQ(b->cameraTarget[0], 0.0f);
  EXPECT_EQ(b->cameraTarget[2], 0.0f);
  press(KEY_RETURN);
  // Five frames are enough for a zoom to show, had one begun: the eye would have left 60 and the
  // unit's task would be off.
  frames(5);
  EXPECT_EQ(b->eye[1], 60.0f);
  EXPECT_EQ(g_taskPool[unitSlotIndex(u)].updateOn, 1u);
}

TEST_F(BattleCamera, DuringAnEscapeOrASwapTheCameraDoesNotFollow) {
  setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
  ASSERT_EQ(startBattle(0), 1u);
  BattleState* b = battle();
  // The acting unit is set by hand and no frame runs, so only the two flags changed below can
  // alter the answer.
  b->currentUnit = unitsOfSide(SIDE_PARTY)[0];
  EXPECT_EQ(shouldFollowUnit(b), 1);
  b->escaping = 1;
  EXPECT_EQ(shouldFollowUnit(b), 0);
  b->escaping = 0;
  for (uint32_t phase : {SWAP_LEAVING, SWAP_ARRIVING}) {
    b->swapPhase = phase;
    EXPECT_EQ(shouldFollowUnit(b), 0);
  }
}

}  // namespace
