/*
 * Keeps all tasks in one zero-filled block of slots and runs their callbacks in slot order. A task
 * begins in two steps: a take function finds and clears a slot, then startTask marks it live. The
 * flag functions pause or resume live tasks, and the kill functions end them by clearing inUse
 * alone. createTaskPool must succeed before any slot is touched, since most functions here use
 * g_taskPool unchecked.
 */
#include "core/task_pool.h"

#include <cstring>

#include "core/util.h"

TaskSlot* g_taskPool = nullptr;

int createTaskPool() {
  g_taskPool = static_cast<TaskSlot*>(allocMemory(sizeof(TaskSlot) * TASK_SLOT_COUNT));
  if (!g_taskPool) return 0;
  clearTaskPool();
  return 1;
}

void clearTaskPool() {
  if (g_taskPool) std::memset(static_cast<void*>(g_taskPool), 0, sizeof(TaskSlot) * TASK_SLOT_COUNT);
}

void destroyTaskPool() {
  freeMemory(g_taskPool);
  g_taskPool = nullptr;
}

TaskSlot* takeTaskSlot(int slot) {
  TaskSlot* s = &g_taskPool[slot];
  if (s->inUse) return nullptr;
  // Killing a task leaves its old bytes behind, so they are wiped here. The slot still counts as
  // free until startTask, and a second take before that would return the same one.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  return s;
}

TaskSlot* takeFreeTaskSlot(int low, int high) {
  if (low < 0 || high > TASK_SLOT_COUNT - 1) return nullptr;
  // high is exclusive: 40 and 90 search slots 40 to 89.
  for (int i = low; i < high; ++i)
    if (!g_taskPool[i].inUse) return takeTaskSlot(i);
  return nullptr;
}

void startTask(TaskSlot* slot, uint32_t group, TaskFn update, TaskFn draw) {
  slot->inUse = 1;
  slot->updateOn = 1;
  slot->drawOn = 1;
  slot->group = group;
  slot->update = update;
  slot->draw = draw;
}

int taskSlotIndex(const TaskSlot* slot) { return static_cast<int>(slot - g_taskPool); }

// Both passes test a slot when they reach it, so tasks created, freed or
// switched by an earlier callback of the same pass are seen as they are now.
void updateAllTasks() {
  // A task started in a higher slot during this pass is updated in the same pass; one started in a
  // lower slot waits for the next.
  for (int i = 0; i < TASK_SLOT_COUNT; ++i) {
    TaskSlot* s = &g_taskPool[i];
    if (s->inUse && s->updateOn && s->update) s->update(s);
  }
}

void drawAllTasks() {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i) {
    TaskSlot* s = &g_taskPool[i];
    if (s->inUse && s->drawOn && s->draw) s->draw(s);
  }
}

static void applyFlagMode(TaskSlot* s, uint32_t mode) {
  switch (mode) {
    case TASK_FLAGS_STOP_UPDATE: s->updateOn = 0; break;
    case TASK_FLAGS_STOP_DRAW: s->drawOn = 0; break;
    case TASK_FLAGS_STOP_BOTH: s->updateOn = 0; s->drawOn = 0; break;
    case TASK_FLAGS_RUN_BOTH: s->updateOn = 1; s->drawOn = 1; break;
    default: break;
  }
}

void setAllTaskFlags(uint32_t mode) {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i)
    if (g_taskPool[i].inUse) applyFlagMode(&g_taskPool[i], mode);
}

void setGroupTaskFlags(uint32_t group, uint32_t mode) {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i)
    if (g_taskPool[i].inUse && g_taskPool[i].group == group) applyFlagMode(&g_taskPool[i], mode);
}

void killTaskGroup(uint32_t group) {
  // A callback that kills its own group still runs to its end, as only the flag changes.
  for (int i = 0; i < TASK_SLOT_COUNT; ++i)
    if (g_taskPool[i].inUse && g_taskPool[i].group == group) g_taskPool[i].inUse = 0;
}

void killAllTasks() {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i) g_taskPool[i].inUse = 0;
}

void killTasksBelow195() {
  // Slots 195 to 199 keep running.
  for (int i = 0; i < 195; ++i) g_taskPool[i].inUse = 0;
}

int taskGroupExists(uint32_t group) { return findTaskOfGroup(group) ? 1 : 0; }

TaskSlot* findTaskOfGroup(uint32_t group) {
  // With several tasks in the group, the lowest slot wins.
  for (int i = 0; i < TASK_SLOT_COUNT; ++i)
    if (g_taskPool[i].inUse && g_taskPool[i].group == group) return &g_taskPool[i];
  return nullptr;
}

void killTasksByTag(uint32_t tag) {
  for (int i = 0; i < TASK_SLOT_COUNT; ++i)
    if (g_taskPool[i].inUse && g_taskPool[i].tag == tag) g_taskPool[i].inUse = 0;
}
