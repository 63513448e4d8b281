/*
 * Checks the fixed pool of task slots: the order of a pass, the update and draw flags, and how
 * slots are taken, killed and looked up. Test tasks append their slot number to g_log, and a pass
 * visits slots in ascending order, so the log shows exactly which tasks ran. A task can also
 * change the pool during its own update, as set for its slot in g_actions. The pool is created
 * anew for each test.
 */
#include "core/task_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task_slots.h"

namespace {

// Each test task logs "<slot>" when it updates; what it does besides is set
// per slot by the test case.
std::vector<int> g_log;
// One change or several for a task to make during its update. The defaults mean no action, so a
// test names only the fields it needs. A slot or group uses -1 for none, since 0 is a possible
// slot number.
struct Action {
  int createSlot = -1;  // a task to create in this slot when updating
  int freeSlot = -1;    // a slot to free when updating
  int retakeSlot = -1;  // free and take again this slot
  int flagsMode = 0;    // setAllTaskFlags(mode) when updating
  int resumeGroup = -1; // setGroupTaskFlags(group, RUN_BOTH) when updating
  bool freeSelf = false;
};
Action g_actions[TASK_SLOT_COUNT];

// Declared ahead because spawn and logUpdate refer to each other.
void logUpdate(TaskSlot* s);

// Takes the slot and starts a logging task in it. ASSERT_NE needs a function returning void, and
// on failure it leaves only this helper, not the calling test.
void spawn(int slot, uint32_t group = 1) {
  TaskSlot* t = takeTaskSlot(slot);
  ASSERT_NE(t, nullptr);
  startTask(t, group, logUpdate, logUpdate);
}

void logUpdate(TaskSlot* s) {
  int me = taskSlotIndex(s);
  g_log.push_back(me);
  Action a = g_actions[me];
  // The action is copied and cleared before it is carried out. Otherwise a task that retakes its
  // own slot would find the same action again in the next pass.
  g_actions[me] = Action{};  // act once
  if (a.createSlot >= 0) spawn(a.createSlot);
  // Clearing inUse is all it takes to free a slot, and the pass has to cope with that happening
  // while it runs.
  if (a.freeSlot >= 0) g_taskPool[a.freeSlot].inUse = 0;
  if (a.retakeSlot >= 0) {
    g_taskPool[a.retakeSlot].inUse = 0;
    // Group 2 sets the new task apart from the one it replaces, which spawn puts in group 1 by
    // default.
    spawn(a.retakeSlot, 2);
  }
  // The flags for all tasks are set before those of one group, so a test can stop everything and
  // then let a single group go on.
  if (a.flagsMode) setAllTaskFlags(static_cast<uint32_t>(a.flagsMode));
  if (a.resumeGroup >= 0) setGroupTaskFlags(static_cast<uint32_t>(a.resumeGroup), TASK_FLAGS_RUN_BOTH);
  if (a.freeSelf) s->inUse = 0;
}

class TaskPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(createTaskPool(), 1);
    g_log.clear();
    for (Action& a : g_actions) a = Action{};
  }
  void TearDown() override { destroyTaskPool(); }
};

// One scenario run for two passes. The second pass shows what remains of a change made during the
// first.
struct PassCase {
  const char* name;
  std::vector<int> live;  // tasks live before the pass
  int actor;              // the task given the action
  Action action;
  std::vector<int> firstPass;
  std::vector<int> secondPass;
};

TEST_F(TaskPoolTest, PassSemantics) {
  Action createAbove{.createSlot = 50};
  Action createBelow{.createSlot = 5};
  Action freeAbove{.freeSlot = 30};
  Action retakeAbove{.retakeSlot = 30};
  Action stopAll{.flagsMode = TASK_FLAGS_STOP_UPDATE};
  Action stopThenResume{.flagsMode = TASK_FLAGS_STOP_UPDATE, .resumeGroup = 1};
  Action freeSelf{.freeSelf = true};
  // The results follow from one ascending walk that looks at each slot as it reaches it. A task
  // created by slot 10 in slot 50 is still ahead and runs at once, giving 10, 50. One created in
  // slot 5 is already behind, so the first pass logs only 10 and the second 5, 10.
  const PassCase cases[] = {
      {"created above runs in the same pass", {10}, 10, createAbove, {10, 50}, {10, 50}},
      {"created below runs in the next pass", {10}, 10, createBelow, {10}, {5, 10}},
      {"created in own slot after freeing self runs next pass", {10}, 10,
       Action{.retakeSlot = 10}, {10}, {10}},
      {"freed above is skipped", {10, 30}, 10, freeAbove, {10}, {10}},
      {"freed and retaken above runs its new task", {10, 30}, 10, retakeAbove, {10, 30}, {10, 30}},
      {"stopping every update stops later slots at once", {10, 20, 30}, 20, stopAll, {10, 20}, {}},
      {"resuming a group lets its later slots run", {10, 20, 30}, 20, stopThenResume, {10, 20, 30},
       {10, 20, 30}},
      {"a task freeing itself does not stop the pass", {10, 20}, 10, freeSelf, {10, 20}, {20}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    for (int slot : c.live) spawn(slot);
    // Set after the spawns and used up in the first pass, so the second pass runs with no actions.
    g_actions[c.actor] = c.action;
    g_log.clear();
    updateAllTasks();
    EXPECT_EQ(g_log, c.firstPass);
    g_log.clear();
    updateAllTasks();
    EXPECT_EQ(g_log, c.secondPass);
  }
}

TEST_F(TaskPoolTest, FlagModes) {
  struct Case {
    uint32_t mode;
    uint32_t update, draw;
  };
  // The first three modes switch off update, draw or both. Values outside the named modes, such as
  // 0 and 5, leave a running task with both on.
  const Case cases[] = {{TASK_FLAGS_STOP_UPDATE, 0, 1},
                        {TASK_FLAGS_STOP_DRAW, 1, 0},
                        {TASK_FLAGS_STOP_BOTH, 0, 0},
                        {TASK_FLAGS_RUN_BOTH, 1, 1},
                        {0, 1, 1},
                        {5, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    killAllTasks();
    spawn(3, 7);
    spawn(4, 8);
    setGroupTaskFlags(7, c.mode);
    EXPECT_EQ(g_taskPool[3].updateOn, c.update);
    EXPECT_EQ(g_taskPool[3].drawOn, c.draw);
    EXPECT_EQ(g_taskPool[4].updateOn, 1u);  // other group untouched
    EXPECT_EQ(g_taskPool[4].drawOn, 1u);
  }
  // Run-both also switches on drawing that its creator had switched off, but
  // never touches free slots.
  killAllTasks();
  spawn(3);
  g_taskPool[3].drawOn = 0;
  g_taskPool[9].updateOn = 0;
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  EXPECT_EQ(g_taskPool[3].drawOn, 1u);
  EXPECT_EQ(g_taskPool[9].updateOn, 0u);
  EXPECT_EQ(g_taskPool[9].drawOn, 0u);
}

TEST_F(TaskPoolTest, TakingSlots) {
  // A fixed slot in use is refused; a range gives its lowest free slot and
  // never its exclusive bound.
  spawn(SLOT_CAMERA);
  EXPECT_EQ(takeTaskSlot(SLOT_CAMERA), nullptr);
  // Fills the shared range except for its last slot, so the next take has just one place to find.
  for (int i = SLOT_SHARED_FIRST; i < SLOT_SHARED_END - 1; ++i) spawn(i);
  TaskSlot* last = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(taskSlotIndex(last), SLOT_SHARED_END - 1);
  // Starting the task keeps the last slot occupied, and the range is then full.
  startTask(last, 1, logUpdate, logUpdate);
  EXPECT_EQ(takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END), nullptr);
  EXPECT_EQ(takeFreeTaskSlot(190, 200), nullptr);
  EXPECT_EQ(takeFreeTaskSlot(-1, 5), nullptr);
  EXPECT_EQ(taskSlotIndex(takeFreeTaskSlot(195, 199)), 195);
}

TEST_F(TaskPoolTest, FreedWorkAreaStaysUntilTakenAgain) {
  spawn(12);
  // Marks the first and last byte of the work area, so the checks below cover both ends of it.
  g_taskPool[12].work[0] = 0xAB;
  g_taskPool[12].work[TASK_WORK_SIZE - 1] = 0xCD;
  // Killing only marks the slot free and leaves its bytes readable. The next take clears the work
  // area and the callbacks, so a new task never starts with old data.
  killTaskGroup(1);
  EXPECT_EQ(g_taskPool[12].inUse, 0u);
  EXPECT_EQ(g_taskPool[12].work[0], 0xAB);
  TaskSlot* again = takeTaskSlot(12);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->work[0], 0);
  EXPECT_EQ(again->work[TASK_WORK_SIZE - 1], 0);
  EXPECT_EQ(again->update, nullptr);
}

TEST_F(TaskPoolTest, KillsAndLookups) {
  spawn(2, 5);
  spawn(9, 5);
  spawn(150, 6);
  spawn(194, 6);
  spawn(SLOT_WARP, GROUP_WARP);
  // Tags are independent of groups: the two tagged tasks belong to groups 5 and 6, and killing by
  // tag must leave slot 2 of group 5 alive.
  g_taskPool[9].tag = 1000;
  g_taskPool[150].tag = 1000;

  // Slots 2 and 9 are both in group 5, and the lookup gives the lower one.
  EXPECT_EQ(findTaskOfGroup(5), &g_taskPool[2]);
  EXPECT_EQ(taskGroupExists(6), 1);
  EXPECT_EQ(taskGroupExists(7), 0);
  EXPECT_EQ(findTaskOfGroup(7), nullptr);

  killTasksByTag(1000);
  EXPECT_EQ(g_taskPool[9].inUse, 0u);
  EXPECT_EQ(g_taskPool[150].inUse, 0u);
  EXPECT_EQ(g_taskPool[2].inUse, 1u);

  killTasksBelow195();
  // Slot 194 is the highest one this kill reaches. The warp task lies above the limit and goes on
  // running.
  EXPECT_EQ(g_taskPool[194].inUse, 0u);
  EXPECT_EQ(g_taskPool[SLOT_WARP].inUse, 1u);
  updateAllTasks();
  EXPECT_EQ(g_log, std::vector<int>{SLOT_WARP});

  killAllTasks();
  EXPECT_EQ(findTaskOfGroup(GROUP_WARP), nullptr);
}

TEST_F(TaskPoolTest, DrawPassHonoursDrawFlag) {
  spawn(1);
  spawn(2);
  g_taskPool[1].drawOn = 0;
  g_taskPool[2].updateOn = 0;
  drawAllTasks();
  // spawn passes logUpdate as the draw callback too, so the log records draws here. Slot 2 draws
  // although its update is off, because the two flags are independent.
  EXPECT_EQ(g_log, std::vector<int>{2});
}

}  // namespace
