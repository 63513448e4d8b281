/*
 * Checks two field effects: a screen tint that pulses while it shortens the encounter interval,
 * and a ball that waits, slides along a row or column and hurts a party walker it reaches. The
 * tests call the update functions directly on a task slot, so one call stands for one frame and
 * exact frame counts can be compared. Hits are read from the party records and from g_damageShown,
 * which recordDamage fills through the damage hook.
 */
#include <gtest/gtest.h>

#include <limits>

#include <vector>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "field/field_test_util.h"
#include "field/grid.h"
#include "field/pulse_tint.h"
#include "field/sliding_trap.h"
#include "field/walkers.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

using fieldtest::FieldTest;

class PulseTint : public FieldTest {};

TEST_F(PulseTint, BrightensFadesAndHoldsEachEndForTwoFrames) {
  ASSERT_EQ(createPulseTask(), 1);
  EXPECT_EQ(createPulseTask(), 0);  // one tint at a time
  TaskSlot* slot = &g_taskPool[SLOT_PULSE_TINT];
  EXPECT_EQ(slot->group, GROUP_PULSE_TINT);
  std::vector<int32_t> levels;
  // The level takes 100 updates to rise and 100 to fall, with one extra frame at each end: 100 + 1
  // + 100 + 1 = 202. Running 204 updates reaches the start of the second cycle.
  for (int f = 0; f < 204; ++f) {
    updatePulseTint(slot);
    levels.push_back(taskWork<PulseWork>(slot)->level);
  }
  EXPECT_EQ(g_soundRequests[SOUND_ALARM].requested, 1);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[99], 100);
  EXPECT_EQ(levels[100], 100);
  EXPECT_EQ(levels[101], 99);
  EXPECT_EQ(levels[199], 1);
  EXPECT_EQ(levels[200], 0);
  EXPECT_EQ(levels[201], 0);
  EXPECT_EQ(levels[202], 1);  // a full cycle is 202 frames
  EXPECT_TRUE(slot->inUse);
}

TEST_F(PulseTint, SetsTheIntervalOnceAndStoppingRestoresTheMaps) {
  g_encounterIntervalDefault = 30;
  startPulseTintWith(5);
  // A second start adds no second tint, but its interval of 7 replaces the 5 in both the interval
  // and the countdown.
  startPulseTintWith(7);
  EXPECT_EQ(g_encounterInterval, 7);
  EXPECT_EQ(g_encounterCountdown, 7);
  int tints = 0;
  for (int s = 0; s < TASK_SLOT_COUNT; ++s)
    tints += g_taskPool[s].inUse && g_taskPool[s].group == GROUP_PULSE_TINT ? 1 : 0;
  EXPECT_EQ(tints, 1);
  // A partly used countdown shows that stopping sets it back to the map's default of 30 instead of
  // letting it run on.
  g_encounterCountdown = 2;
  stopPulseTintTask();
  EXPECT_FALSE(g_taskPool[SLOT_PULSE_TINT].inUse);
  EXPECT_EQ(g_encounterInterval, 30);
  EXPECT_EQ(g_encounterCountdown, 30);
}

std::vector<int32_t> g_damageShown;
// Keeps the amount alone; the position and the last argument are ignored.
void recordDamage(const platform::Vec3&, int32_t amount, int32_t) { g_damageShown.push_back(amount); }

class SlidingTrap : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // 14 x 3 cells, open in the middle row.
    loadRows({"##############", "..............", "##############"});
    g_damageShown.clear();
    g_fieldHooks.showDamageNumber = recordDamage;
    g_partyCount = 4;
    for (CharacterRecord& m : g_partyTable) m.hp = 50;
  }
  // Removes recordDamage from the global hook table again.
  void TearDown() override { g_fieldHooks = defaultFieldHooks(); }

  // Party walker `index` standing on the centre of cell column, row 1.
  static WalkerWork* walkerAt(int32_t index, float column) {
    float x = column, z = 1.0f;
    cellToWorld(&x, &z);
    return spawnPartyWalker(x, 0.15f, z, 180.0f, index, 0, 1000 + index, nullptr);
  }
  // createSlidingTrap returns the work, but the update takes the slot, so the slot is found by
  // comparing work addresses.
  static TaskSlot* slotOf(const TrapWork* w) {
    for (int s = 0; s < TASK_SLOT_COUNT; ++s)
      if (taskWork<TrapWork>(&g_taskPool[s]) == w) return &g_taskPool[s];
    return nullptr;
  }
  // Updates the trap until its slot is free; the frames it took, or -1.
  static int runOut(TaskSlot* slot, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      updateSlidingTrap(slot);
      if (!slot->inUse) return f;
    }
    return -1;
  }
};

TEST_F(SlidingTrap, HitsTheLeaderInItsFifthSlideFrameAndSparesTheFollowers) {
  walkerAt(0, 7.0f);
  walkerAt(1, 8.0f);
  g_partyTable[0].hp = 7;
  TrapWork* trap = createSlidingTrap(1, 1, 0);
  ASSERT_NE(trap, nullptr);
  TaskSlot* slot = slotOf(trap);
  ASSERT_GE(taskSlotIndex(slot), SLOT_SHARED_FIRST);
  EXPECT_EQ(slot->group, GROUP_SLIDING_TRAP);
  EXPECT_EQ(trap->y, TRAP_HEIGHT);
  for (int f = 0; f < TRAP_WAIT_FRAMES; ++f) updateSlidingTrap(slot);
  EXPECT_EQ(trap->state, &trapSlideState);
  EXPECT_EQ(g_soundRequests[SOUND_SWING].requested, 1);
  // The ball covers one cell, 2.0 units, per slide frame. From column 1 to the leader in column 7
  // is 12.0, so four frames leave 4.0 and no hit yet.
  for (int f = 0; f < 4; ++f) updateSlidingTrap(slot);
  EXPECT_EQ(trap->shape, 0);
  updateSlidingTrap(slot);  // fifth slide frame: 2.0 from the leader
  EXPECT_EQ(trap->state, &trapEndState);
  EXPECT_EQ(trap->shape, 1);
  EXPECT_EQ(g_soundRequests[SOUND_BOM].requested, 1);
  // The record stops at 1 although 7 is less than the damage, while the number shown is still the
  // full TRAP_DAMAGE. The follower one cell further on loses nothing.
  EXPECT_EQ(g_partyTable[0].hp, 1);
  EXPECT_EQ(g_partyTable[1].hp, 50);
  EXPECT_EQ(g_damageShown, std::vector<int32_t>{TRAP_DAMAGE});
  EXPECT_EQ(runOut(slot), TRAP_END_FRAMES);
}

TEST_F(SlidingTrap, UnseenWalkerBeyondThePartyTakesTheHitOnItsRecord) {
  g_partyCount = 1;
  walkerAt(0, 0.0f);
  walkerAt(3, 5.0f);
  TrapWork* trap = createSlidingTrap(10, 1, 180);
  ASSERT_NE(trap, nullptr);
  // From column 10 to column 5 is 10.0 units, so the fourth slide frame brings the ball within 2.0
  // of walker 3. That walker is hit although g_partyCount is 1.
  EXPECT_EQ(runOut(slotOf(trap)), TRAP_WAIT_FRAMES + 4 + TRAP_END_FRAMES);
  EXPECT_EQ(g_partyTable[3].hp, 40);
  EXPECT_EQ(g_partyTable[0].hp, 50);
}

TEST_F(SlidingTrap, TheHitLeavesAtLeastOneHpAndNeverOverflows) {
  constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
  constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
  // Taking 10 from a value near the minimum would overflow, so those cases must come out as 1. At
  // the boundary 11 gives 1 and 12 gives 2.
  const int32_t cases[][2] = {{MIN, 1}, {MIN + 5, 1}, {-50, 1}, {0, 1}, {11, 1}, {12, 2}, {MAX, MAX - 10}};
  for (const auto& c : cases) {
    // Frees the previous case's walker, so that index 0 exists once.
    killAllTasks();
    walkerAt(0, 7.0f);
    g_partyTable[0].hp = c[0];
    TrapWork* trap = createSlidingTrap(1, 1, 0);
    ASSERT_NE(trap, nullptr);
    EXPECT_GT(runOut(slotOf(trap)), 0);
    EXPECT_EQ(g_partyTable[0].hp, c[1]) << c[0];
  }
}

TEST_F(SlidingTrap, MissingEveryoneItEndsOnceOffTheMap) {
  struct Case {
    uint32_t column, row;
    int32_t direction;
    int frames;  // wait + slide frames until the ball is off the map
  };
  // With one cell per frame, column 1 needs 13 frames to reach column 14, just past the right
  // edge. The vertical cases start in a row of blocks and one crosses another, so blocks do not
  // stop the ball. Leaving the map frees the slot without the end frames that follow a hit.
  for (const Case& c : {Case{1, 1, 0, 20 + 13}, Case{1, 1, 180, 20 + 2}, Case{5, 0, 90, 20 + 1},
                        Case{5, 0, 270, 20 + 3}}) {
    TrapWork* trap = createSlidingTrap(c.column, c.row, c.direction);
    ASSERT_NE(trap, nullptr) << c.direction;
    EXPECT_EQ(runOut(slotOf(trap)), c.frames) << c.direction;
  }
  for (const CharacterRecord& m : g_partyTable) EXPECT_EQ(m.hp, 50);
}

TEST_F(SlidingTrap, OffMapCellOrOffAxisDirectionCreatesNothing) {
  struct Case {
    uint32_t column, row;
    int32_t direction;
  };
  // Column 14 and row 3 are the first values past the 14 x 3 map, and 0xFFFFFFFF is -1 passed as
  // unsigned. A direction of 360 is refused and not treated as 0.
  for (const Case& c : {Case{14, 1, 0}, Case{0, 3, 0}, Case{0xFFFFFFFFu, 1, 0}, Case{1, 1, 45},
                        Case{1, 1, 360}}) {
    EXPECT_EQ(createSlidingTrap(c.column, c.row, c.direction), nullptr)
        << c.column << "," << c.row << " " << c.direction;
  }
  EXPECT_EQ(isSlidingTrapLive(), 0);
}

TEST_F(SlidingTrap, FullSharedSlotsCreateNothing) {
  // Marks the shared range as taken by hand; the end index is exclusive. The trap must then give
  // up and return null.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) g_taskPool[s].inUse = 1;
  EXPECT_EQ(createSlidingTrap(1, 1, 0), nullptr);
}

}  // namespace
