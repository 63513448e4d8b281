// The party's shared inventory of 80 slots, the two money operations and the
// effects of the consumable items on a member's record.
#pragma once

#include <cstdint>

#include "state/records.h"

inline constexpr int32_t INVENTORY_SIZE = 80;
inline constexpr int32_t ITEM_STACK_MAX = 99;

// An empty slot holds ITEM_NONE with count 0, a used one a count of
// 1..ITEM_STACK_MAX. Stored in save files as two u32 words in this order.
struct InventorySlot {
  uint32_t itemId;
  int32_t count;
};

static_assert(sizeof(InventorySlot) == 8);

// Several slots may hold the same id; the slot index is the display order of
// every item grid.
extern InventorySlot g_inventory[INVENTORY_SIZE];

// Empties every slot, then gives the four starting stacks.
void resetInventory();
