/*
 * Places enemies on the map by script commands 38 and 39 or as the object a warp brings along,
 * then follows them as they wait, wake, chase and start an event by touch. An enemy's tag is the
 * number of the event it starts, and it is also how the commands find it. Script tests count
 * frames: one to enter the interpreter, then one for each command. Warp tests step the field
 * itself and read the started events from g_started, except where a test installs the real
 * startEvent.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event_test_util.h"
#include "field/field_enemies.h"
#include "field/map_change.h"
#include "field/map_characters.h"
#include "field/walkers.h"

namespace {

using eventtest::EventFieldTest;
using eventtest::EventTest;
using eventtest::g_started;

TaskSlot* enemySlot(int n = 0) {
  // Slots are searched in ascending order, and n drops only on a slot that passes the other tests.
  // With n = 1 the first map character is skipped and the second returned. Wanderers count too,
  // since they share the group.
  for (int s = SLOT_MAP_OBJECT_FIRST; s < SLOT_MAP_OBJECT_END; ++s)
    if (g_taskPool[s].inUse && g_taskPool[s].group == GROUP_MAP_CHARACTER && n-- == 0)
      return &g_taskPool[s];
  return nullptr;
}
// The n-th enemy's work; a blank one (tag -1, no state) when there is none.
WalkerWork* enemy(int n = 0) {
  static WalkerWork none;
  // The blank is shared by all calls, so it is reset each time; otherwise a write through an
  // earlier result would show up in a later one.
  none = WalkerWork{};
  none.tag = -1;
  TaskSlot* s = enemySlot(n);
  return s ? taskWork<WalkerWork>(s) : &none;
}
int meshDraws(const platform::RecordingGraphics& g) {
  int n = 0;
  for (const auto& d : g.draws) n += d.kind == platform::DrawKind::Mesh ? 1 : 0;
  return n;
}

// A party of one: its leader touches.
class EnemyCommands : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    g_partyCount = 1;
  }
};

TEST_F(EnemyCommands, ThirtyEightPlacesADormantEnemyAndThirtyNineWakesIt) {
  start("#38,22,2,3,2,180,#39,2,@");
  frames(2);
  TaskSlot* slot = enemySlot();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->update, updateTimedNpc);
  EXPECT_EQ(slot->draw, drawTimedNpc);
  EXPECT_EQ(slot->tag, 2u);
  const WalkerWork* w = taskWork<WalkerWork>(slot);
  float x = 3, z = 2;
  cellToWorld(&x, &z);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->z, z);
  EXPECT_EQ(w->y, 0.0f);
  EXPECT_EQ(w->modelId, 22);
  EXPECT_EQ(w->facing, 180.0f);
  EXPECT_EQ(w->heading, 180);
  EXPECT_EQ(w->timer, ENEMY_WAIT_FRAMES);
  EXPECT_EQ(w->state, npcNoBehaviour);
  frame();
  // Command 39 has just set this state. It takes the later frames for the enemy's own update to
  // move on to npcCountdown.
  EXPECT_EQ(w->state, startNpcCountdown);
  frames(3);
  EXPECT_FALSE(running());
  EXPECT_EQ(w->state, npcCountdown);
}

TEST_F(EnemyCommands, ThirtyEightOffTheMapOrWithEverySlotTakenPlacesNothing) {
  for (const char* cell : {"6,1", "1,5", "100,100"}) {
    SCOPED_TRACE(cell);
    g_eventFlags[4] = 0;
    // Flag 4 is set by the command after 38, so it shows that a refused placement still reads all
    // its arguments and lets the script go on. The four frames are the entry, command 38, command
    // 2 and the end.
    start(std::string("#38,22,2,") + cell + ",180,#2,4,@");
    frames(4);
    EXPECT_FALSE(running());
    EXPECT_EQ(enemySlot(), nullptr);
    EXPECT_EQ(g_eventFlags[4], 1u);
  }
  for (int i = 0; i < 20; ++i) ASSERT_NE(spawnDormantEnemy(0, 0, 0, 22, 9), nullptr);
  g_eventFlags[4] = 0;
  start("#38,22,2,1,1,180,#2,4,@");
  frames(4);
  EXPECT_EQ(g_eventFlags[4], 1u);
  // The script asks for tag 2, so twenty tags of 9 prove that no enemy already there was
  // overwritten.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(enemy(i)->tag, 9);
}

TEST_F(EnemyCommands, AModelOutsideTheSetDrawsNothingButItsTouchStartsItsEvent) {
  for (const char* model : {"30", "999999"}) {
    SCOPED_TRACE(model);
    killAllTasks();
    start(std::string("#38,") + model + ",2,2,2,0,@");
    frames(3);
    ASSERT_FALSE(running());
    ASSERT_NE(enemySlot(), nullptr);
    WalkerWork* w = enemy();
    h.graphics.clearLog();
    // Called directly on a cleared log, so that the count holds this enemy's draws and no others.
    drawTimedNpc(enemySlot());
    EXPECT_EQ(meshDraws(h.graphics), 0);
    // Chasing, with the leader on the next cell: event 2 starts.
    float x = 3, z = 2;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, 0.15f, z, 180.0f, SPAWN_IDLE), 1);
    setEvent(2, "#10,5,#99,");
    // Set by hand to skip the dormant state and the countdown. The enemy stands at (2, 2), right
    // beside the leader at (3, 2).
    w->state = fieldEnemyChase;
    frame();
    ASSERT_TRUE(running());
    // Event numbers start at 1 and eventIndex at 0, so event 2 has index 1.
    EXPECT_EQ(runner()->eventIndex, 1u);
  }
}

TEST_F(EnemyCommands, ThirtyFourWakesAndStopsEveryEnemyOfTheEvent) {
  start("#38,22,2,1,1,0,#38,22,3,2,1,0,#32,15,2,10,3,1,0,#38,22,2,4,1,0,"
        "#34,2,1,#34,2,0,@");
  frames(6);
  ASSERT_EQ(enemy(3)->tag, 2);
  // Frame six has run the first command 34. Entries 0 and 3 are enemies of event 2 and entry 2 is
  // the wanderer, which is woken as well; entry 1 belongs to event 3 and keeps its state.
  for (int i : {0, 2, 3}) EXPECT_EQ(enemy(i)->state, startNpcCountdown) << i;
  EXPECT_EQ(enemy(1)->state, npcNoBehaviour);
  EXPECT_EQ(enemySlot(2)->update, updateMapCharacter);  // the wanderer of command 32
  frame();
  for (int i : {0, 2, 3}) EXPECT_EQ(enemy(i)->state, idleWalkerState) << i;
  EXPECT_EQ(enemy(1)->state, npcNoBehaviour);
}

class EnemyArrival : public EventFieldTest {
 protected:
  void SetUp() override {
    EventFieldTest::SetUp();
    g_partyCount = 1;
  }
};

TEST_F(EnemyArrival, TheWarpsEnemyRunsUnderTheTimedUpdateAndNotOffTheMap) {
  struct Case {
    int32_t col, row;
    bool placed;
  };
  const Case cases[] = {{4, 3, true}, {7, 1, false}, {1, 6, false}, {100, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    loadEvents({".......", ".1....."}, "#99,@");
    const WarpObject object{c.col, 0, c.row, 90, 15, ENEMY_MODE_CHASE, 1};
    // With 1 as the sixth argument the warp is over within a single step. The fade-in test below
    // passes 0 and needs 52.
    ASSERT_EQ(startWarpWithObject(1, 0, 2, 90, 0, 1, SPAWN_WALK, object), 1);
    h.step(1);
    ASSERT_FALSE(g_taskPool[SLOT_WARP].inUse);
    // The party arrives in each case, also when the enemy's cell is off the map and the enemy is
    // left out.
    ASSERT_TRUE(g_taskPool[0].inUse);
    TaskSlot* slot = enemySlot();
    ASSERT_EQ(slot != nullptr, c.placed);
    if (!slot) continue;
    EXPECT_EQ(slot->update, updateTimedNpc);
    const WalkerWork* w = taskWork<WalkerWork>(slot);
    float x = 4, z = 3;
    cellToWorld(&x, &z);
    EXPECT_EQ(w->stepStartX, x);
    EXPECT_EQ(w->stepStartZ, z);
    EXPECT_EQ(w->modelId, 15);
    EXPECT_EQ(w->tag, 1);
  }
}

TEST_F(EnemyArrival, ALurkerOnTheArrivalCellAppearsOnlyAfterThePartyLeftAnd250Frames) {
  loadEvents({".......", ".1....."}, "#99,@");
  const WarpObject lurker{1, 0, 2, 0, 15, ENEMY_MODE_LURK, 1};
  ASSERT_EQ(startWarpWithObject(1, 0, 2, 0, 0, 1, SPAWN_WALK, lurker), 1);
  h.step(1);
  ASSERT_NE(enemySlot(), nullptr);
  WalkerWork* w = enemy();
  // Right to the wall, four cells on: the walkers unfold one cell at a
  // time, so the last leaves the arrival cell only with the leader's fourth
  // step.
  int f = 0;
  for (; f < 80 && w->state == enemyWaitStart; ++f) {
    h.holdKeysInFrame(g_frameCounter + 1, {KEY_RIGHT});
    h.step(1);
  }
  ASSERT_EQ(w->state, enemyWaitTimer);
  // A step takes 8 frames, so more than 24 means that the lurker was still waiting when the leader
  // had finished its third step.
  EXPECT_GT(f, 24);
  // One frame short of the full wait, to pin the change to the exact frame: still waiting and
  // undrawn here, chasing and drawn after one more step.
  for (int i = 0; i < ENEMY_WAIT_FRAMES - 1; ++i) h.step(1);
  EXPECT_EQ(w->state, enemyWaitTimer);
  h.graphics.clearLog();
  drawTimedNpc(enemySlot());
  EXPECT_EQ(meshDraws(h.graphics), 0);
  h.step(1);
  EXPECT_EQ(w->state, fieldEnemyChase);
  h.graphics.clearLog();
  drawTimedNpc(enemySlot());
  EXPECT_GT(meshDraws(h.graphics), 0);
  // It runs after the party and touches it.
  for (int i = 0; i < 40 && g_started.empty(); ++i) h.step(1);
  EXPECT_EQ(g_started, std::vector<int32_t>{1});
}

TEST_F(EnemyArrival, AnEnemyTouchingThePartyDuringTheFadeInStartsItsEventAfterIt) {
  // Started during the fade, the event would freeze the map change, which
  // would then keep the event's end from letting the field run again.
  loadEvents({".......", ".1....."}, "#23,1,#99,@");
  // Replaces the recording hook with the real function, because this test needs an event that
  // freezes and releases the field.
  g_fieldHooks.startEvent = startEvent;
  const WarpObject chaser{3, 0, 2, 180, 15, ENEMY_MODE_CHASE, 1};
  ASSERT_EQ(startWarpWithObject(2, 0, 2, 90, 0, 0, SPAWN_WALK, chaser), 1);
  int f = 0;
  for (; f < 80 && g_taskPool[SLOT_WARP].inUse; ++f) {
    h.step(1);
    ASSERT_FALSE(g_taskPool[SLOT_EVENT_RUNNER].inUse) << f;
  }
  EXPECT_EQ(f, 52);
  ASSERT_NE(enemySlot(), nullptr);
  h.step(1);
  EXPECT_TRUE(g_taskPool[SLOT_EVENT_RUNNER].inUse);
  // Entry, command 23 and command 99 take a frame each. Command 23 removes the tasks tagged 1,
  // which is why the enemy is gone afterwards.
  h.step(3);
  EXPECT_FALSE(g_taskPool[SLOT_EVENT_RUNNER].inUse);
  EXPECT_EQ(enemySlot(), nullptr);
  // All four walkers exist even for a party of one, and each must have been released.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_taskPool[i].updateOn, 1u) << i;
}

}  // namespace
