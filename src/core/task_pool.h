// The task pool: 200 fixed slots, each a live game object with an update and
// a draw callback and a work area. The frame updates and draws the slots in
// slot order, so the slot plan (task_slots.h) is also the layering order.
#pragma once

#include <cstdint>
#include <type_traits>

inline constexpr int TASK_SLOT_COUNT = 200;
inline constexpr int TASK_WORK_SIZE = 2800;

struct TaskSlot;
using TaskFn = void (*)(TaskSlot*);

struct TaskSlot {
  uint32_t inUse;     // nonzero while the slot holds a live task
  uint32_t updateOn;  // nonzero: the update callback runs each frame
  uint32_t drawOn;    // nonzero: the draw callback runs each frame
  uint32_t group;     // group id of the task's kind
  uint32_t tag;       // creator's number (event number, walker tag)
  TaskFn update;
  TaskFn draw;
  alignas(8) unsigned char work[TASK_WORK_SIZE];
};

// The work area of a slot as the task's own struct. Freeing a slot keeps the
// bytes, so other tasks may still read a dead task's work.
template <class Work>
Work* taskWork(TaskSlot* slot) {
  static_assert(sizeof(Work) <= TASK_WORK_SIZE, "work area too large");
  static_assert(std::is_trivially_copyable_v<Work> && std::is_trivially_destructible_v<Work>,
                "work areas are plain data");
  static_assert(alignof(Work) <= 8, "work area over-aligned");
  return reinterpret_cast<Work*>(slot->work);
}

// One update of a task whose work holds `alive` and a `state` function taking
// the work: runs the state, then frees the slot once alive is 0. A state may
// put a new task into its own slot (kill all, open anew); that task's alive
// word then keeps the slot.
template <class Work>
void runStateTask(TaskSlot* slot) {
  Work* w = taskWork<Work>(slot);
  if (w->state) w->state(w);
  if (w->alive == 0) slot->inUse = 0;
}

enum TaskFlagMode : uint32_t {
  TASK_FLAGS_STOP_UPDATE = 1,
  TASK_FLAGS_STOP_DRAW = 2,
  TASK_FLAGS_STOP_BOTH = 3,
  TASK_FLAGS_RUN_BOTH = 4,
};

extern TaskSlot* g_taskPool;

int createTaskPool();
void clearTaskPool();
void destroyTaskPool();

// A fixed slot, zero-filled, or null when it is in use.
TaskSlot* takeTaskSlot(int slot);
// The lowest free slot of low .. high - 1, zero-filled, or null (also when
// low < 0 or high > 199).
TaskSlot* takeFreeTaskSlot(int low, int high);
// Marks a taken slot live with both flags on, its group and its callbacks.
void startTask(TaskSlot* slot, uint32_t group, TaskFn update, TaskFn draw);
// The number of a slot of the pool.
int taskSlotIndex(const TaskSlot* slot);

void updateAllTasks();
void drawAllTasks();
void setAllTaskFlags(uint32_t mode);
void setGroupTaskFlags(uint32_t group, uint32_t mode);
void killTaskGroup(uint32_t group);
void killAllTasks();
void killTasksBelow195();
int taskGroupExists(uint32_t group);
TaskSlot* findTaskOfGroup(uint32_t group);
void killTasksByTag(uint32_t tag);
