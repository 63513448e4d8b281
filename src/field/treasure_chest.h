// Treasure chests: a task in slot 102 that gives money or one item, says so
// in the message window, and then takes the chest off the map: the tasks
// that draw its model (by their tag) are freed, its cell is freed and an
// event flag is set, so that the chest's placement record hides it from
// then on. A script starts it and waits until the slot is free.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

enum ChestMode : uint32_t {
  CHEST_GOLD = 0,
  CHEST_ITEM = 1,  // so is any other nonzero mode
};

inline constexpr float CHEST_MESSAGE_Y = 366.0f;

struct ChestWork;
using ChestState = void (*)(ChestWork*);

struct ChestWork {
  uint32_t alive;
  uint32_t mode;  // ChestMode
  uint32_t goldAmount;
  uint32_t itemId;
  uint32_t cellColumn, cellRow;  // the cell freed when the chest is taken
  uint32_t modelTag;             // tag of the tasks that draw the chest
  uint32_t flag;                 // set to 1 when the chest is taken
  ChestState state;
};

// Takes slot 102 (group 102) with a zero-filled work, alive and in
// chestOpenState; null while a chest task lives. The caller fills in the
// chest's numbers.
ChestWork* createChestTask();
// 1 while slot 102 holds a live task.
int isChestTaskLive();

void updateChest(TaskSlot* slot);
void drawChest(TaskSlot* slot);
void chestOpenState(ChestWork* work);
// Pays the money, shows the amount, and takes the chest.
void takeChestGold(ChestWork* work);
// Gives the item when it fits and takes the chest; otherwise says the
// inventory is full and leaves the chest where it is. An item id outside
// the item table gives nothing and ends the task.
void takeChestItem(ChestWork* work);
// Frees the cell, removes the model's tasks, sets the flag and ends the task.
void finishChest(ChestWork* work);
void endChestTask(ChestWork* work);
