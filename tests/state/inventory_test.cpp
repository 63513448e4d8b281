// Inventory operations, money and item effects.
#include "state/inventory.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "sound/sound.h"
#include "state/party.h"

namespace {

// Lists of expected contents must be in ascending slot order, because usedSlots() reports them
// that way.
struct Stack {
  int32_t slot;
  uint32_t itemId;
  int32_t count;
};

// Fills every slot with `filler` (one each) or empties it, then puts the
// given stacks in place.
void setInventory(const std::vector<Stack>& stacks, uint32_t filler = ITEM_NONE) {
  // The inventory is global and keeps what an earlier test left in it, so every slot is written
  // before the stacks overwrite theirs. A stack's slot number is used as an index without a check.
  for (InventorySlot& s : g_inventory)
    s = filler == ITEM_NONE ? InventorySlot{ITEM_NONE, 0} : InventorySlot{filler, 1};
  for (const Stack& s : stacks) g_inventory[s.slot] = {s.itemId, s.count};
}

// Goes by the id alone: a count left over under ITEM_NONE does not show here and is caught by the
// validity check at the end of expectSlots().
std::vector<Stack> usedSlots() {
  std::vector<Stack> out;
  for (int32_t i = 0; i < INVENTORY_SIZE; ++i)
    if (g_inventory[i].itemId != ITEM_NONE)
      out.push_back({i, g_inventory[i].itemId, g_inventory[i].count});
  return out;
}

void expectSlots(const std::vector<Stack>& want, const char* what) {
  const std::vector<Stack> got = usedSlots();
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].slot, want[i].slot) << what;
    EXPECT_EQ(got[i].itemId, want[i].itemId) << what << " slot " << want[i].slot;
    EXPECT_EQ(got[i].count, want[i].count) << what << " slot " << want[i].slot;
  }
  for (const InventorySlot& s : g_inventory) EXPECT_TRUE(isValidInventorySlot(s)) << what;
}

constexpr uint32_t HERB = 0;     // heals 100 HP
constexpr uint32_t MP_HERB = 2;  // restores 100 MP
constexpr uint32_t RAPIER = 10;  // weapon, mask 1
constexpr uint32_t LONGSWORD = 11;
constexpr uint32_t WOOD_STAFF = 13;  // weapon, mask 2
constexpr uint32_t IRON_MAIL = 21;   // armour, mask 1
// Serves as filler too: with one key in each slot no slot is empty, and herbs find room only in
// herb stacks.
constexpr uint32_t KEY = 27;

}  // namespace

// The search prefers a stack of the same id below 99, then the first empty slot, and gives -1 when
// there is neither. A herb stack of 98 in slot 5 therefore wins over the empty slot 0.
TEST(Inventory, FindSlot) {
  struct Case {
    const char* what;
    std::vector<Stack> stacks;
    uint32_t filler;
    int32_t slot;
  };
  const Case cases[] = {
      {"a stack below 99 after a full one", {{2, HERB, 99}, {6, HERB, 5}}, ITEM_NONE, 6},
      {"only a full stack: the first empty slot", {{0, KEY, 1}, {2, HERB, 99}}, ITEM_NONE, 1},
      {"a stack of another id is no room", {{0, MP_HERB, 1}}, ITEM_NONE, 1},
      {"a stack beats an earlier empty slot", {{5, HERB, 98}}, ITEM_NONE, 5},
      {"full inventory", {{3, HERB, 99}}, KEY, -1},
      {"full inventory with room in a stack", {{3, HERB, 98}}, KEY, 3},
  };
  for (const Case& c : cases) {
    setInventory(c.stacks, c.filler);
    EXPECT_EQ(findInventorySlot(HERB), c.slot) << c.what;
  }
}

// Room is summed over the stacks of the id. Two stacks hold at most 198: 99 + 95 + 10 = 204 is
// refused, while 99 + 89 + 10 = 198 just fits. With an empty slot the 50 herbs fit as well, 4 on
// the second stack and 46 in the new one.
TEST(Inventory, CanAddItem) {
  struct Case {
    const char* what;
    std::vector<Stack> stacks;
    uint32_t filler;
    uint32_t itemId;
    int32_t n;
    int32_t result;
  };
  const Case cases[] = {
      {"194 + 10 > 198, no empty slot", {{0, HERB, 99}, {1, HERB, 95}}, KEY, HERB, 10, 0},
      {"189 + 10 fits 198", {{0, HERB, 99}, {1, HERB, 89}}, KEY, HERB, 10, 1},
      {"no stack, no empty slot", {}, KEY, HERB, 1, 0},
      {"an empty slot takes what the stacks cannot",
       {{0, HERB, 99}, {1, HERB, 95}},
       ITEM_NONE,
       HERB,
       50,
       1},
      {"empty inventory", {}, ITEM_NONE, HERB, 99, 1},
      {"an id outside the table", {}, ITEM_NONE, ITEM_COUNT, 1, 0},
      {"no item", {}, ITEM_NONE, ITEM_NONE, 1, 0},
  };
  for (const Case& c : cases) {
    setInventory(c.stacks, c.filler);
    EXPECT_EQ(canAddItem(c.itemId, c.n), c.result) << c.what;
  }
}

// Adding 30 herbs: slot 3 takes 9, slot 5 takes 19, and the last 2 start a stack in slot 0,
// although that slot comes first. Adding 150 with no herb stack fills one slot to 99 and puts 51
// in the next empty one.
TEST(Inventory, AddItem) {
  struct Case {
    const char* what;
    std::vector<Stack> before;
    int32_t n;
    std::vector<Stack> after;
  };
  const Case cases[] = {
      {"tops up in slot order, the rest in the first empty slot",
       {{1, HERB, 99}, {3, HERB, 90}, {5, HERB, 80}},
       30,
       {{0, HERB, 2}, {1, HERB, 99}, {3, HERB, 99}, {5, HERB, 99}}},
      {"stacks of other ids stay", {{0, KEY, 1}, {1, HERB, 98}}, 1, {{0, KEY, 1}, {1, HERB, 99}}},
      {"a new stack", {{0, KEY, 1}}, 99, {{0, KEY, 1}, {1, HERB, 99}}},
      {"more than a stack holds spills into the next empty slot",
       {{0, KEY, 1}},
       150,
       {{0, KEY, 1}, {1, HERB, 99}, {2, HERB, 51}}},
      {"nothing to add", {{0, HERB, 3}}, 0, {{0, HERB, 3}}},
  };
  for (const Case& c : cases) {
    setInventory(c.before);
    addItem(HERB, c.n);
    expectSlots(c.after, c.what);
  }
  // With no empty slot what the stacks cannot hold is not stored.
  setInventory({{7, HERB, 97}}, KEY);
  // Two of the five fit on top of 97. The other three go nowhere, and slot 8 must keep its key.
  addItem(HERB, 5);
  EXPECT_EQ(g_inventory[7].count, 99);
  EXPECT_EQ(g_inventory[8].itemId, KEY);
  // An id outside the table never enters the inventory.
  setInventory({});
  addItem(ITEM_NONE, 3);
  addItem(ITEM_COUNT, 3);
  addToInventorySlot(0, ITEM_NONE);
  expectSlots({}, "no item");
}

// The two herb stacks carry different counts, 7 and 3, so the result shows which came first. They
// also stay separate: sorting does not merge stacks.
TEST(Inventory, SortIsStableWithEmptySlotsLast) {
  struct Case {
    const char* what;
    std::vector<Stack> before, after;
  };
  const Case cases[] = {
      {"ids ascending, equal ids in their old order, empties last",
       {{0, KEY, 1}, {2, HERB, 7}, {5, RAPIER, 1}, {9, HERB, 3}, {79, MP_HERB, 2}},
       {{0, HERB, 7}, {1, HERB, 3}, {2, MP_HERB, 2}, {3, RAPIER, 1}, {4, KEY, 1}}},
      {"the last slot moves to the front", {{79, HERB, 1}}, {{0, HERB, 1}}},
      {"already sorted", {{0, HERB, 1}, {1, KEY, 1}}, {{0, HERB, 1}, {1, KEY, 1}}},
  };
  for (const Case& c : cases) {
    setInventory(c.before);
    sortInventory();
    expectSlots(c.after, c.what);
  }
}

TEST(Inventory, TakingTheLastOfAStackEmptiesTheSlot) {
  setInventory({{4, HERB, 2}, {5, KEY, 1}});
  consumeInventoryItem(4);
  expectSlots({{4, HERB, 1}, {5, KEY, 1}}, "one taken");
  consumeInventoryItem(4);
  clearInventorySlot(5);
  expectSlots({}, "both gone");
  // Both fields must be reset, because an empty slot with a count left over is not a valid slot.
  EXPECT_EQ(g_inventory[4].itemId, ITEM_NONE);
  EXPECT_EQ(g_inventory[4].count, 0);
  // Slot numbers outside the inventory change nothing.
  consumeInventoryItem(-1);
  clearInventorySlot(INVENTORY_SIZE);
  EXPECT_EQ(topUpInventoryEntry(INVENTORY_SIZE, 3), 3);
}

TEST(Inventory, EquipSwap) {
  CharacterRecord member = g_characterTable[1];  // mask 1: rapier and protector
  ASSERT_EQ(member.weaponId, RAPIER);

  // Done: the old weapon goes onto its stack, the new one is worn.
  setInventory({{0, RAPIER, 3}, {1, LONGSWORD, 1}});
  // Only the old weapon moves, taking the rapiers from 3 to 4. Removing the newly worn item from
  // the inventory is left to the caller, so the longsword is still in slot 1.
  EXPECT_EQ(equipItem(member, LONGSWORD), EQUIP_DONE);
  EXPECT_EQ(member.weaponId, LONGSWORD);
  expectSlots({{0, RAPIER, 4}, {1, LONGSWORD, 1}}, "swapped (the caller takes the new one)");

  // Not fit: a staff on a sword wearer changes nothing.
  const CharacterRecord before = member;
  EXPECT_EQ(equipItem(member, WOOD_STAFF), EQUIP_UNFIT);
  EXPECT_EQ(member.weaponId, before.weaponId);
  expectSlots({{0, RAPIER, 4}, {1, LONGSWORD, 1}}, "unfit");

  // No room: every slot in use and the old weapon has no stack below 99,
  // although taking the last iron mail from slot 5 would free a slot.
  member.armourId = 20;
  // Keys fill the other slots and the only stack of the old armour is at 99, so the piece taken
  // off would have nowhere to go. The swap must then fail as a whole, with the old armour still
  // worn.
  setInventory({{5, IRON_MAIL, 1}, {6, 20, 99}}, KEY);
  EXPECT_EQ(equipItem(member, IRON_MAIL), EQUIP_NO_ROOM);
  EXPECT_EQ(member.armourId, 20u);
  EXPECT_EQ(g_inventory[6].count, 99);

  // Nothing worn: the item is simply put on.
  member.armourId = ITEM_NONE;
  // The inventory is as full as before, but with no old piece to store that no longer matters.
  EXPECT_EQ(equipItem(member, IRON_MAIL), EQUIP_DONE);
  EXPECT_EQ(member.armourId, IRON_MAIL);
  EXPECT_EQ(equipItem(member, ITEM_COUNT), EQUIP_UNFIT);
}

// The INT_MAX rows test the arithmetic as well as the limits: 9999999 + INT_MAX does not fit in an
// int32_t, so a sum formed in that type before the comparison would overflow. 9999990 + 9 lands
// exactly on the cap.
TEST(Money, StaysWithinZeroAndTheCap) {
  struct Case {
    int32_t gold;
    void (*op)(int32_t);
    int32_t amount;
    int32_t result;
  };
  const Case cases[] = {
      {2000, spendGold, 500, 1500},    {100, spendGold, 101, 0},
      {0, spendGold, INT_MAX, 0},      {9999990, addGold, 9, 9999999},
      {9999990, addGold, 10, 9999999}, {9999999, addGold, INT_MAX, 9999999},
      {2000, addGold, 20, 2020},       {5, spendGold, 5, 0},
  };
  for (const Case& c : cases) {
    g_gold = c.gold;
    c.op(c.amount);
    EXPECT_EQ(g_gold, c.result) << c.gold << " and " << c.amount;
  }
}

// Status works as bits: from 3, the antidote leaves 2 (bit 0 cleared) and the paralysis cure
// leaves 1 (bit 1 cleared). The sound follows the item and not the outcome, so MP medicine on
// classes 1 and 5 requests it though no value changes.
TEST(ItemEffects, ChangeTheMemberAndPlaySound10) {
  struct Case {
    const char* what;
    uint32_t itemId;
    uint32_t classId;
    int32_t hp, mp;
    uint32_t status;
    int32_t hpAfter, mpAfter;
    uint32_t statusAfter;
    bool sound;
  };
  // Members with hpMax 200 and mpMax 400.
  const Case cases[] = {
      {"herb", 0, 2, 50, 0, 3, 150, 0, 3, true},
      {"herb up to the maximum", 0, 2, 150, 0, 0, 200, 0, 0, true},
      {"big herb", 1, 2, 1, 0, 0, 200, 0, 0, true},
      {"MP herb on a caster", 2, 2, 10, 350, 0, 10, 400, 0, true},
      {"MP extract on class 7", 3, 7, 10, 0, 0, 10, 400, 0, true},
      {"MP herb on class 1 changes nothing", 2, 1, 10, 0, 0, 10, 0, 0, true},
      {"MP herb on class 5 changes nothing", 3, 5, 10, 0, 0, 10, 0, 0, true},
      {"antidote", 4, 1, 10, 0, 3, 10, 0, 2, true},
      {"paralysis cure", 5, 1, 10, 0, 3, 10, 0, 1, true},
      {"placeholder item", 6, 1, 10, 0, 3, 10, 0, 3, false},
      {"a weapon", RAPIER, 1, 10, 0, 3, 10, 0, 3, false},
  };
  for (const Case& c : cases) {
    CharacterRecord m = g_characterTable[8];
    m.hpMax = 200;
    m.mpMax = 400;
    m.classId = c.classId;
    m.hp = c.hp;
    m.mp = c.mp;
    m.status = c.status;
    // Requests stay in a global table, so one left from the case before would spoil the rows that
    // expect no sound.
    clearSoundRequests();
    applyItemEffect(m, c.itemId);
    EXPECT_EQ(m.hp, c.hpAfter) << c.what;
    EXPECT_EQ(m.mp, c.mpAfter) << c.what;
    EXPECT_EQ(m.status, c.statusAfter) << c.what;
    EXPECT_EQ(g_soundRequests[SOUND_MAHOU2].requested, c.sound ? 1u : 0u) << c.what;
  }
}

// The item menu's use: the effect, then one taken from the slot whatever
// changed.
TEST(ItemEffects, MpMedicineOnAFighterIsUsedUp) {
  CharacterRecord fighter = g_characterTable[1];
  ASSERT_EQ(fighter.classId, 1u);
  fighter.mp = 0;
  setInventory({{0, MP_HERB, 1}});
  clearSoundRequests();
  // The id has to be read from the slot before consumeInventoryItem() empties it.
  applyItemEffect(fighter, g_inventory[0].itemId);
  consumeInventoryItem(0);
  EXPECT_EQ(fighter.mp, 0);
  EXPECT_EQ(g_soundRequests[SOUND_MAHOU2].requested, 1u);
  expectSlots({}, "used up");
}

// Valid means ITEM_NONE with a count of 0, or an id from the table with a count of 1 to 99. The id
// 0xFFFFFFFF has to fail as well; read as a signed -1 it would pass a check against the upper
// bound alone.
TEST(Inventory, SlotValidation) {
  struct Case {
    InventorySlot slot;
    bool valid;
  };
  const Case cases[] = {
      {{ITEM_NONE, 0}, true},    {{ITEM_NONE, 1}, false},  {{0, 1}, true},
      {{33, 99}, true},          {{33, 100}, false},       {{0, 0}, false},
      {{0, -1}, false},          {{ITEM_COUNT, 1}, false}, {{ITEM_NONE - 1, 5}, false},
      {{0xFFFFFFFFu, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isValidInventorySlot(c.slot), c.valid) << c.slot.itemId << " x " << c.slot.count;
}
