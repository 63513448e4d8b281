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

// Whether a slot read from outside (a save file) keeps the invariants: empty
// as (ITEM_NONE, 0), or an item of the table with a count of 1..99.
bool isValidInventorySlot(const InventorySlot& slot);

// The first slot holding the id with a count below 99, else the first empty
// slot, else -1.
int32_t findInventorySlot(uint32_t itemId);
// One more of the item in the slot: counted up when the slot holds the id,
// taken when the slot is empty, else nothing. Callers pick the slot with
// findInventorySlot (there is no test against 99).
void addToInventorySlot(int32_t slot, uint32_t itemId);
// One fewer; a slot whose count drops below 1 becomes empty.
void consumeInventoryItem(int32_t slot);
// Empties the slot whatever its count (discard).
void clearInventorySlot(int32_t slot);
// Ids ascending, empty slots last, stacks of one id in their old order.
void sortInventory();
// Adds one at a time while the count is below 99 and n is above 0; returns
// what is left of n.
int32_t topUpInventoryEntry(int32_t slot, int32_t n);
// 1 when n more of the item fit into the stacks of that id, or when some
// slot is empty; else 0.
int32_t canAddItem(uint32_t itemId, int32_t n);
// Tops up the stacks of the id in slot order, then puts what is left into
// the first empty slot; without one the rest is not stored. Callers ask
// canAddItem first.
void addItem(uint32_t itemId, int32_t n);

// Equip swap results.
inline constexpr int32_t EQUIP_DONE = 0;
inline constexpr int32_t EQUIP_NO_ROOM = 1;  // no slot for the item taken off
inline constexpr int32_t EQUIP_UNFIT = 2;    // the member cannot wear the item
// Puts the item on the member (as weapon or armour by its category) and the
// item taken off into the inventory. The caller takes one of the new item
// from its slot afterwards, so that slot does not count as room.
int32_t equipItem(CharacterRecord& member, uint32_t itemId);
// 0 when the member's and the item's equip masks share no bit; otherwise
// sets the weapon or the armour (by the item's category) and returns 1.
int32_t tryEquip(CharacterRecord& member, uint32_t itemId);

// Money stays within 0..GOLD_MAX.
void spendGold(int32_t amount);
void addGold(int32_t amount);

// The consumables' effects on a member; each requests sound 10. The caller
// takes the item from its slot whatever changed. Ids without an effect do
// nothing and play nothing.
void applyItemEffect(CharacterRecord& member, uint32_t itemId);
void healHpByItem(CharacterRecord& member, uint32_t itemId);
// Only members of classes 2, 3, 4, 6 and 7 use MP; others are unchanged.
void healMpByItem(CharacterRecord& member, uint32_t itemId);
void curePoisonByItem(CharacterRecord& member);
void cureParalysisByItem(CharacterRecord& member);
