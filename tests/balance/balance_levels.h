// The intended-levels table (data/maps/levels.txt): the party, the gear it
// owns by level, and the level intended for each encounter kind and boss.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/records.h"

namespace balance {

// Every character starts at this level; none can be lower.
inline constexpr int32_t START_LEVEL = 20;

struct Gear {
  int32_t level;                // owned from this level on
  std::vector<uint32_t> items;  // weapon and armour ids
};

struct Intended {
  int32_t id;  // encounter kind 1..4 or monster id
  int32_t level;
};

struct LevelsFile {
  std::vector<int32_t> party;  // character ids in party order
  std::vector<Gear> gear;
  std::vector<Intended> areas;
  std::vector<Intended> bosses;
};

// Reads the table; false with the line and what is wrong in `error`.
bool parseLevels(const std::string& text, LevelsFile* out, std::string* error);

// Levels and ranges separated by commas, "20-25,30" (each START_LEVEL..
// LEVEL_MAX, a range low to high); false otherwise.
bool parseLevelList(const std::string& text, std::vector<int32_t>* out);

// The intended level of a kind or boss, or 0 when the table has none.
int32_t intendedLevel(const LevelsFile& levels, bool boss, int32_t id);

// Puts on the member the strongest weapon and armour it can equip of its own
// and of all the gear owned by the level (ties keep what it wears).
void wearBestGear(CharacterRecord& member, const LevelsFile& levels, int32_t level);

}  // namespace balance
