// The state of a play-through that outlives a screen: the party with its
// count, the roster of captured monsters, the monster team chosen from it in
// battle, gold, event flags, the current map and the random-encounter
// values. Plain globals for the whole run; each is written by the subsystem
// that owns the action, and the save file stores them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/records.h"

struct ShellHooks;

inline constexpr int32_t PARTY_MAX = 4;
inline constexpr int32_t ROSTER_MAX = 10;
inline constexpr int32_t MONSTER_TEAM_MAX = 4;
inline constexpr int32_t GOLD_MAX = 9999999;
inline constexpr int32_t START_GOLD = 2000;
inline constexpr int32_t EVENT_FLAG_COUNT = 100;
// The encounter interval and countdown in force before a map sets its own.
inline constexpr int32_t START_ENCOUNTER_INTERVAL = 10;

// One roster place: 248 bytes, stored in save files.
struct RosterEntry {
  uint32_t inUse;   // 1 when the entry holds a monster
  uint32_t chosen;  // 1 while picked for the monster team
  CharacterRecord record;
};

static_assert(sizeof(RosterEntry) == 248);
static_assert(offsetof(RosterEntry, chosen) == 4);
static_assert(offsetof(RosterEntry, record) == 8);

// Entries 0..g_partyCount-1 are the members in party order; entry 0 leads.
extern CharacterRecord g_partyTable[PARTY_MAX];
extern int32_t g_partyCount;  // 0..4; 0 until the first party set-up
// A free entry may sit between used ones; an entry's index always equals
// the rosterIndex of its record.
extern RosterEntry g_monsterRoster[ROSTER_MAX];
extern int32_t g_rosterCount;  // set from countRosterMonsters by its callers
extern CharacterRecord g_monsterTeam[MONSTER_TEAM_MAX];
extern int32_t g_monsterTeamCount;
extern int32_t g_gold;  // 0..GOLD_MAX
extern uint32_t g_eventFlags[EVENT_FLAG_COUNT];
extern int32_t g_currentMap;
extern int32_t g_encounterKind;  // 0: no random battles
extern int32_t g_encounterInterval;
extern int32_t g_encounterIntervalDefault;
extern int32_t g_encounterCountdown;
extern int32_t g_encounterPaused;  // nonzero: the leader's steps do not count down
extern int32_t g_saveAllowed;
extern int32_t g_battleMonsterCount;

// Fills the four party entries with zero bytes; g_partyCount is kept.
void clearParty();
// Zeroes the monster team records and the roster, sets g_rosterCount to 0,
// then numbers each entry's record with the entry's index.
// g_monsterTeamCount is kept.
void resetMonsterRoster();
// The number of roster entries in use.
int32_t countRosterMonsters();
// 1 when every roster entry is in use, else 0.
int32_t isRosterFull();

// The values at the start of the program (the shell's resetPlayState).
void resetStartState();
// A new game's resets, in their order. The caller clears the map buffers and
// then loads map 0, whose first script sets up the party. g_partyCount,
// g_monsterTeamCount and g_battleMonsterCount keep their values.
void resetNewGameState();

// The party of a new scene (script command 1): clears the party, sets
// g_partyCount to count and copies character ids[i] into party entry
// slots[i]. The slots must be 0..count-1 in any order and the ids name
// characters (0..11); otherwise nothing changes and the result is 0.
int32_t setUpParty(const int32_t* slots, const int32_t* ids, int32_t count);
// What follows the party's placement in script command 1: gold back to
// START_GOLD, the starting inventory, an empty roster.
void resetAfterPartySetUp();

// Puts resetStartState into the shell's hooks.
void registerStateHooks(ShellHooks& hooks);
