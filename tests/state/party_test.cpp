// Party, roster, monster team and the progress values with their resets.
#include "state/party.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "harness/harness.h"
#include "harness/test_data.h"
#include "state/inventory.h"

namespace {

// Looks at raw bytes, so padding and fields that no test names count as well.
bool isZero(const void* p, size_t bytes) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < bytes; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Every value that the resets touch, set away from its reset value.
void scrambleState() {
  // Later tests depend on these exact values: monster record 1 in party slot 0 and the counts 3, 2
  // and 4 for party, team and battle are how they tell that something was left untouched.
  for (CharacterRecord& r : g_partyTable) r = g_monsterTable[1];
  for (RosterEntry& e : g_monsterRoster) e = {1, 1, g_monsterTable[2]};
  for (CharacterRecord& r : g_monsterTeam) r = g_monsterTable[3];
  for (InventorySlot& s : g_inventory) s = {10, 7};
  for (uint32_t& f : g_eventFlags) f = 1;
  g_partyCount = 3;
  g_rosterCount = 10;
  g_monsterTeamCount = 2;
  g_gold = 5;
  g_currentMap = 7;
  g_encounterKind = 2;
  g_encounterInterval = g_encounterIntervalDefault = g_encounterCountdown = 33;
  g_encounterPaused = 1;
  g_saveAllowed = 0;
  g_battleMonsterCount = 4;
}

void expectStartingInventory() {
  const InventorySlot start[] = {{0, 4}, {2, 4}, {4, 1}, {5, 1}};
  for (int32_t i = 0; i < INVENTORY_SIZE; ++i) {
    const InventorySlot want = i < 4 ? start[i] : InventorySlot{ITEM_NONE, 0};
    EXPECT_EQ(g_inventory[i].itemId, want.itemId) << "slot " << i;
    EXPECT_EQ(g_inventory[i].count, want.count) << "slot " << i;
  }
}

// The roster and team as resetMonsterRoster leaves them.
void expectClearedRoster() {
  EXPECT_TRUE(isZero(g_monsterTeam, sizeof g_monsterTeam));
  EXPECT_EQ(g_rosterCount, 0);
  for (int32_t i = 0; i < ROSTER_MAX; ++i) {
    // A cleared entry is not all zero: its record holds its own position in the roster. The
    // comparison covers the whole entry, so any other leftover byte fails.
    RosterEntry expected{};
    expected.record.rosterIndex = static_cast<uint32_t>(i);
    EXPECT_EQ(std::memcmp(&g_monsterRoster[i], &expected, sizeof expected), 0) << "entry " << i;
  }
}

void expectClearedPartyAndRoster() {
  EXPECT_TRUE(isZero(g_partyTable, sizeof g_partyTable));
  expectClearedRoster();
}

void expectStartEncounterValues() {
  EXPECT_EQ(g_encounterKind, 0);
  EXPECT_EQ(g_encounterPaused, 0);
  EXPECT_EQ(g_encounterIntervalDefault, 10);
  EXPECT_EQ(g_encounterInterval, 10);
  EXPECT_EQ(g_encounterCountdown, 10);
}

}  // namespace

// The team's records are zeroed but its count is not: g_monsterTeamCount keeps the 2 from
// scrambleState(). The party records are left alone too.
TEST(Roster, ResetNumbersEveryFreeEntry) {
  scrambleState();
  resetMonsterRoster();
  expectClearedRoster();
  EXPECT_FALSE(isZero(g_partyTable, sizeof g_partyTable));
  EXPECT_EQ(g_monsterTeamCount, 2);
}

// The test sets only the inUse words and not g_rosterCount, so both functions have to look at the
// entries themselves. The gap at entry 4 must give 9, which rules out a count that stops at the
// first free entry.
TEST(Roster, CountAndFullnessFollowTheInUseWords) {
  resetMonsterRoster();
  EXPECT_EQ(countRosterMonsters(), 0);
  EXPECT_EQ(isRosterFull(), 0);
  for (RosterEntry& e : g_monsterRoster) e.inUse = 1;
  g_monsterRoster[4].inUse = 0;  // a free entry between used ones
  EXPECT_EQ(countRosterMonsters(), 9);
  EXPECT_EQ(isRosterFull(), 0);
  g_monsterRoster[4].inUse = 7;  // any nonzero word counts as in use
  EXPECT_EQ(countRosterMonsters(), 10);
  EXPECT_EQ(isRosterFull(), 1);
}

// Clearing zeroes the records but leaves g_partyCount at 3; setting the count is a separate step.
TEST(Party, ClearTwiceLeavesTheSameZeroTable) {
  scrambleState();
  clearParty();
  EXPECT_TRUE(isZero(g_partyTable, sizeof g_partyTable));
  clearParty();
  EXPECT_TRUE(isZero(g_partyTable, sizeof g_partyTable));
  EXPECT_EQ(g_partyCount, 3);
}

TEST(PlayState, StartResets) {
  scrambleState();
  resetStartState();
  EXPECT_EQ(g_partyCount, 0);
  EXPECT_EQ(g_battleMonsterCount, 0);
  EXPECT_EQ(g_currentMap, 0);
  expectStartEncounterValues();
  EXPECT_EQ(g_gold, 2000);
  EXPECT_EQ(g_saveAllowed, 1);
  expectClearedPartyAndRoster();
  expectStartingInventory();
}

// Unlike resetStartState(), this reset leaves the party and battle counts as they were, although
// the party records are already zero. Until setUpParty() writes a new count, g_partyCount does not
// describe the table.
TEST(PlayState, NewGameKeepsTheCountsUntilThePartyIsSetUp) {
  scrambleState();
  resetNewGameState();
  EXPECT_EQ(g_saveAllowed, 1);
  EXPECT_TRUE(isZero(g_eventFlags, sizeof g_eventFlags));
  EXPECT_EQ(g_currentMap, 0);
  EXPECT_EQ(g_gold, 2000);
  expectStartEncounterValues();
  expectClearedPartyAndRoster();
  expectStartingInventory();
  EXPECT_EQ(g_partyCount, 3);
  EXPECT_EQ(g_monsterTeamCount, 2);
  EXPECT_EQ(g_battleMonsterCount, 4);
}

// The arrays are read in pairs: slots[i] receives character ids[i], so slot 1 gets character 9 and
// slot 0 gets character 1. Slot 3 is past the count and must come out zero, which shows that the
// old party is cleared as well.
TEST(PlayState, PartySetUpCopiesWholeRecordsIntoTheGivenSlots) {
  scrambleState();
  const int32_t slots[] = {1, 0, 2};
  const int32_t ids[] = {9, 1, 11};
  ASSERT_EQ(setUpParty(slots, ids, 3), 1);
  EXPECT_EQ(g_partyCount, 3);
  EXPECT_EQ(std::memcmp(&g_partyTable[0], &g_characterTable[1], sizeof(CharacterRecord)), 0);
  EXPECT_EQ(std::memcmp(&g_partyTable[1], &g_characterTable[9], sizeof(CharacterRecord)), 0);
  EXPECT_EQ(std::memcmp(&g_partyTable[2], &g_characterTable[11], sizeof(CharacterRecord)), 0);
  EXPECT_TRUE(isZero(&g_partyTable[3], sizeof(CharacterRecord)));
  resetAfterPartySetUp();
  EXPECT_EQ(g_gold, 2000);
  expectStartingInventory();
  EXPECT_EQ(g_rosterCount, 0);
  EXPECT_EQ(g_monsterRoster[9].record.rosterIndex, 9u);
}

// A set-up that would leave a zero record among the members, or copy from
// outside the character table, changes nothing.
TEST(PlayState, PartySetUpRefusesBadArguments) {
  struct Case {
    const char* what;
    std::vector<int32_t> slots, ids;
    int32_t count;
  };
  // The slots must be 0 to count - 1, each used once. With a count of 2, {0, 2} would leave slot 1
  // zero and {1, 1} would leave slot 0 zero, both inside the counted part of the party.
  const Case cases[] = {
      {"five members", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 5},
      {"negative count", {}, {}, -1},
      {"slot 4", {0, 4}, {0, 1}, 2},
      {"slot past the count", {0, 2}, {0, 1}, 2},
      {"slot twice", {1, 1}, {0, 1}, 2},
      {"negative slot", {-1}, {0}, 1},
      {"character 12", {0}, {12}, 1},
      {"negative character", {0}, {-1}, 1},
  };
  for (const Case& c : cases) {
    scrambleState();
    EXPECT_EQ(setUpParty(c.slots.data(), c.ids.data(), c.count), 0) << c.what;
    EXPECT_EQ(g_partyCount, 3) << c.what;
    // Slot 0 still holds the scrambled record, so the arguments must be checked before the party
    // is cleared or written.
    EXPECT_EQ(std::memcmp(&g_partyTable[0], &g_monsterTable[1], sizeof(CharacterRecord)), 0)
        << c.what;
  }
  // No members at all is a set-up: the party is cleared.
  ASSERT_EQ(setUpParty(nullptr, nullptr, 0), 1);
  EXPECT_EQ(g_partyCount, 0);
  EXPECT_TRUE(isZero(g_partyTable, sizeof g_partyTable));
}

// The shell resets the play state at start-up through its hook.
TEST(PlayState, GameStartsWithTheStartValues) {
  // With the state scrambled before the boot, the start values cannot be leftovers of an earlier
  // test.
  scrambleState();
  harness::GameHarness game;
  game.writeFile("data.dat", harness::buildMinimalGameArchive());
  ASSERT_EQ(game.boot(), 1);
  EXPECT_EQ(g_gold, 2000);
  EXPECT_EQ(g_partyCount, 0);
  expectStartingInventory();
  expectClearedPartyAndRoster();
}
