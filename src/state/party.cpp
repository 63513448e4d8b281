/*
 * Holds the state of a play-through and puts it back to its starting values. resetStartState and
 * resetNewGameState share the gold, encounter, party, inventory and roster resets; the first also
 * zeroes the party and battle counts, the second the event flags. setUpParty fills the party from
 * the character table, and resetAfterPartySetUp renews gold, items and roster.
 */
#include "state/party.h"

#include <cstring>

#include "core/shell.h"
#include "state/inventory.h"

CharacterRecord g_partyTable[PARTY_MAX];
int32_t g_partyCount;
RosterEntry g_monsterRoster[ROSTER_MAX];
int32_t g_rosterCount;
CharacterRecord g_monsterTeam[MONSTER_TEAM_MAX];
int32_t g_monsterTeamCount;
int32_t g_gold;
uint32_t g_eventFlags[EVENT_FLAG_COUNT];
int32_t g_currentMap;
int32_t g_encounterKind;
int32_t g_encounterInterval;
int32_t g_encounterIntervalDefault;
int32_t g_encounterCountdown;
int32_t g_encounterPaused;
int32_t g_saveAllowed;
int32_t g_battleMonsterCount;

void clearParty() { std::memset(g_partyTable, 0, sizeof g_partyTable); }

void resetMonsterRoster() {
  std::memset(g_monsterTeam, 0, sizeof g_monsterTeam);
  std::memset(g_monsterRoster, 0, sizeof g_monsterRoster);
  g_rosterCount = 0;
  for (int32_t i = 0; i < ROSTER_MAX; ++i) {
    g_monsterRoster[i].inUse = 0;
    g_monsterRoster[i].chosen = 0;
    // Needed after the memset, which leaves 0 in every record, while an entry's index must match
    // its rosterIndex.
    g_monsterRoster[i].record.rosterIndex = static_cast<uint32_t>(i);
  }
}

int32_t countRosterMonsters() {
  int32_t n = 0;
  for (const RosterEntry& e : g_monsterRoster)
    if (e.inUse != 0) ++n;
  return n;
}

int32_t isRosterFull() { return countRosterMonsters() == ROSTER_MAX ? 1 : 0; }

namespace {

void resetEncounterValues() {
  g_encounterKind = 0;
  g_encounterPaused = 0;
  // The default, the interval and the countdown start equal, so the countdown begins with a full
  // interval.
  g_encounterIntervalDefault = START_ENCOUNTER_INTERVAL;
  g_encounterInterval = START_ENCOUNTER_INTERVAL;
  g_encounterCountdown = START_ENCOUNTER_INTERVAL;
}

}  // namespace

void resetStartState() {
  g_partyCount = 0;
  g_battleMonsterCount = 0;
  g_currentMap = 0;
  resetEncounterValues();
  g_gold = START_GOLD;
  g_saveAllowed = 1;
  clearParty();
  resetInventory();
  resetMonsterRoster();
}

void resetNewGameState() {
  g_saveAllowed = 1;
  std::memset(g_eventFlags, 0, sizeof g_eventFlags);
  clearParty();
  g_currentMap = 0;
  g_gold = START_GOLD;
  resetEncounterValues();
  clearParty();
  resetInventory();
  resetMonsterRoster();
}

int32_t setUpParty(const int32_t* slots, const int32_t* ids, int32_t count) {
  if (count < 0 || count > PARTY_MAX) return 0;
  bool taken[PARTY_MAX] = {};
  // All input is checked before anything is written. Slots that are distinct and below count fill
  // 0..count-1 without a gap; slots {0, 0} fail on taken.
  for (int32_t i = 0; i < count; ++i) {
    if (slots[i] < 0 || slots[i] >= count || taken[slots[i]]) return 0;
    if (ids[i] < 0 || ids[i] >= static_cast<int32_t>(CHARACTER_COUNT)) return 0;
    taken[slots[i]] = true;
  }
  clearParty();
  g_partyCount = count;
  // Slots {1, 0} with ids {4, 2} put character 4 second and character 2 in the lead.
  for (int32_t i = 0; i < count; ++i)
    copyCharacterRecord(g_partyTable[slots[i]], g_characterTable[static_cast<size_t>(ids[i])]);
  return 1;
}

void resetAfterPartySetUp() {
  g_gold = START_GOLD;
  resetInventory();
  resetMonsterRoster();
}

void registerStateHooks(ShellHooks& hooks) { hooks.resetPlayState = resetStartState; }
