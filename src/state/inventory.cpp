/*
 * Keeps the party's item stacks and gold, and applies worn and used items to a member's record.
 * Adding takes two steps: canAddItem answers whether there is room, then addItem tops up stacks
 * and opens new ones. equipItem finds a place with findInventorySlot, changes the member through
 * tryEquip and only then stores the old item with addToInventorySlot. Item effects change the
 * member alone, so the caller removes the used item from its slot.
 */
#include "state/inventory.h"

#include <algorithm>

#include "sound/sound.h"
#include "state/clamped.h"
#include "state/party.h"

InventorySlot g_inventory[INVENTORY_SIZE];

namespace {

bool isSlotIndex(int32_t slot) { return slot >= 0 && slot < INVENTORY_SIZE; }
bool isEmpty(const InventorySlot& s) { return s.itemId == ITEM_NONE; }

}  // namespace

void resetInventory() {
  for (InventorySlot& s : g_inventory) s = {ITEM_NONE, 0};
  g_inventory[0] = {0, 4};
  g_inventory[1] = {2, 4};
  g_inventory[2] = {4, 1};
  g_inventory[3] = {5, 1};
}

bool isValidInventorySlot(const InventorySlot& slot) {
  if (slot.itemId == ITEM_NONE) return slot.count == 0;
  return slot.itemId < ITEM_COUNT && slot.count >= 1 && slot.count <= ITEM_STACK_MAX;
}

int32_t findInventorySlot(uint32_t itemId) {
  for (int32_t i = 0; i < INVENTORY_SIZE; ++i)
    if (g_inventory[i].itemId == itemId && g_inventory[i].count < ITEM_STACK_MAX) return i;
  for (int32_t i = 0; i < INVENTORY_SIZE; ++i)
    if (isEmpty(g_inventory[i])) return i;
  return -1;
}

void addToInventorySlot(int32_t slot, uint32_t itemId) {
  if (!isSlotIndex(slot) || itemId >= ITEM_COUNT) return;
  InventorySlot& s = g_inventory[slot];
  if (s.itemId == itemId) {
    ++s.count;
  } else if (isEmpty(s)) {
    s = {itemId, 1};
  }
}

void consumeInventoryItem(int32_t slot) {
  if (!isSlotIndex(slot)) return;
  InventorySlot& s = g_inventory[slot];
  --s.count;
  // Below 1 rather than equal to 0: an already empty slot goes to -1 and is set back to
  // (ITEM_NONE, 0).
  if (s.count < 1) s = {ITEM_NONE, 0};
}

void clearInventorySlot(int32_t slot) {
  if (isSlotIndex(slot)) g_inventory[slot] = {ITEM_NONE, 0};
}

// A plain exchange sort of neighbours: the order it gives equal ids is kept.
void sortInventory() {
  // ITEM_NONE is 9999, above every table id, so empty slots move to the end. The strict comparison
  // leaves equal ids unswapped.
  for (int32_t pass = 0; pass < INVENTORY_SIZE - 1; ++pass)
    for (int32_t i = 0; i < INVENTORY_SIZE - 1; ++i)
      if (static_cast<int32_t>(g_inventory[i].itemId) >
          static_cast<int32_t>(g_inventory[i + 1].itemId))
        std::swap(g_inventory[i], g_inventory[i + 1]);
}

// With a count of 97 and n of 5 the slot reaches 99 and 3 is returned. A bad index returns n
// whole, so the caller still knows what is unplaced.
int32_t topUpInventoryEntry(int32_t slot, int32_t n) {
  if (!isSlotIndex(slot)) return n;
  InventorySlot& s = g_inventory[slot];
  while (s.count < ITEM_STACK_MAX && n > 0) {
    ++s.count;
    --n;
  }
  return n;
}

int32_t canAddItem(uint32_t itemId, int32_t n) {
  if (itemId >= ITEM_COUNT) return 0;
  // Summed over the stacks of the id: 99 and 60 held give 159 against room for 198, so up to 39
  // more fit without an empty slot. 64 bits keep held + n from overflowing.
  int64_t held = 0;
  int64_t room = 0;
  bool anyEmpty = false;
  for (const InventorySlot& s : g_inventory) {
    if (s.itemId == itemId) {
      held += s.count;
      room += ITEM_STACK_MAX;
    }
    anyEmpty = anyEmpty || isEmpty(s);
  }
  if (held + n <= room) return 1;
  return anyEmpty ? 1 : 0;
}

void addItem(uint32_t itemId, int32_t n) {
  if (itemId >= ITEM_COUNT) return;
  for (int32_t i = 0; i < INVENTORY_SIZE && n > 0; ++i)
    if (g_inventory[i].itemId == itemId) n = topUpInventoryEntry(i, n);
  // What is left makes a new stack; more than a stack holds spills into the
  // next empty slots rather than overfilling one.
  for (int32_t i = 0; i < INVENTORY_SIZE && n > 0; ++i) {
    if (!isEmpty(g_inventory[i])) continue;
    // With one stack of 95 and n = 110, the first loop places 4; the 106 left become stacks of 99
    // and 7.
    const int32_t stack = std::min(n, ITEM_STACK_MAX);
    g_inventory[i] = {itemId, stack};
    n -= stack;
  }
}

int32_t tryEquip(CharacterRecord& member, uint32_t itemId) {
  if (itemId >= ITEM_COUNT) return 0;
  const ItemRecord& item = g_itemTable[itemId];
  if ((member.equipMask & item.equipMask) == 0) return 0;
  if (item.category == ITEM_WEAPON)
    member.weaponId = itemId;
  else if (item.category == ITEM_ARMOUR)
    member.armourId = itemId;
  return 1;
}

int32_t equipItem(CharacterRecord& member, uint32_t itemId) {
  if (itemId >= ITEM_COUNT) return EQUIP_UNFIT;
  const uint32_t worn =
      g_itemTable[itemId].category == ITEM_WEAPON ? member.weaponId : member.armourId;
  if (worn == ITEM_NONE) return tryEquip(member, itemId) ? EQUIP_DONE : EQUIP_UNFIT;
  // Looked up before tryEquip so that a full inventory leaves the member unchanged; worn was saved
  // above because tryEquip overwrites the id.
  const int32_t slot = findInventorySlot(worn);
  if (slot < 0) return EQUIP_NO_ROOM;
  if (!tryEquip(member, itemId)) return EQUIP_UNFIT;
  addToInventorySlot(slot, worn);
  return EQUIP_DONE;
}

namespace {

// Both callers widen to 64 bits first, so the sum cannot wrap before the clamp. Spending 500 with
// 300 held leaves 0, and the shortfall is not reported.
void setGold(int64_t gold) {
  g_gold = clampToRange(gold, 0, GOLD_MAX);
}

}  // namespace

void spendGold(int32_t amount) { setGold(static_cast<int64_t>(g_gold) - amount); }
void addGold(int32_t amount) { setGold(static_cast<int64_t>(g_gold) + amount); }

void applyItemEffect(CharacterRecord& member, uint32_t itemId) {
  switch (itemId) {
    case 0:
    case 1:
      healHpByItem(member, itemId);
      break;
    case 2:
    case 3:
      healMpByItem(member, itemId);
      break;
    case 4:
      curePoisonByItem(member);
      break;
    case 5:
      cureParalysisByItem(member);
      break;
    default:
      break;
  }
}

namespace {

// The built-in records of the other classes, 1, 5 and 8, have 0 MP.
bool usesMp(uint32_t classId) {
  return classId == 2 || classId == 3 || classId == 4 || classId == 6 || classId == 7;
}

}  // namespace

void healHpByItem(CharacterRecord& member, uint32_t itemId) {
  if (itemId < ITEM_COUNT) member.hp = raisedTo(member.hp, g_itemTable[itemId].power, member.hpMax);
  requestSound(SOUND_MAHOU2, 0);
}

void healMpByItem(CharacterRecord& member, uint32_t itemId) {
  if (itemId < ITEM_COUNT && usesMp(member.classId))
    member.mp = raisedTo(member.mp, g_itemTable[itemId].power, member.mpMax);
  requestSound(SOUND_MAHOU2, 0);
}

void curePoisonByItem(CharacterRecord& member) {
  // Clears one bit only: status 3 becomes 2, so paralysis stays.
  member.status &= ~STATUS_POISON;
  requestSound(SOUND_MAHOU2, 0);
}

void cureParalysisByItem(CharacterRecord& member) {
  member.status &= ~STATUS_PARALYSIS;
  requestSound(SOUND_MAHOU2, 0);
}
