/*
 * Turns the text of the levels table into a LevelsFile and answers questions from it. Each line is
 * read as a keyword with whole numbers, checked against its range before it is stored, so later
 * lookups can index the item table without checking again. The gear step relies on this: it sorts
 * the parsed items by category and equip mask, then compares power.
 */
#include "balance/balance_levels.h"

#include <cstdlib>
#include <sstream>

#include "state/inventory.h"
#include "state/party.h"

namespace balance {

namespace {

// A whole number of the line within [low, high].
bool readNumber(std::istringstream& in, int32_t low, int32_t high, int32_t* out) {
  std::string word;
  // Six digits at most keep the conversion from overflowing: 4000000 has seven and is refused
  // here, before strtol. A refused word has still been taken from the stream.
  if (!(in >> word) || word.empty() || word.size() > 6) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Indexes the item table unchecked, so the id must already be in range; parseLine calls it only
// after readNumber has accepted the number.
bool isGearItem(int32_t id) {
  const int32_t category = g_itemTable[id].category;
  return category == ITEM_WEAPON || category == ITEM_ARMOUR;
}

bool parseLine(const std::string& line, LevelsFile* out, std::string* what) {
  std::istringstream in(line);
  std::string keyword;
  if (!(in >> keyword) || keyword[0] == '#') return true;
  const int32_t lastItem = static_cast<int32_t>(ITEM_COUNT) - 1;
  int32_t n = 0;
  if (keyword == "party") {
    std::vector<int32_t> ids;
    while (readNumber(in, 0, static_cast<int32_t>(CHARACTER_COUNT) - 1, &n)) ids.push_back(n);
    if (!in.eof() || ids.empty() || ids.size() > static_cast<size_t>(PARTY_MAX)) {
      *what = "party: 1 to 4 character ids 0..11";
      return false;
    }
    // A second party line replaces the first, while gear lines add up.
    out->party = ids;
    return true;
  }
  if (keyword == "gear") {
    Gear g{};
    if (!readNumber(in, START_LEVEL, LEVEL_MAX, &g.level)) {
      *what = "gear: a level 20..999 first";
      return false;
    }
    while (readNumber(in, 0, lastItem, &n) && isGearItem(n)) g.items.push_back(static_cast<uint32_t>(n));
    if (!in.eof() || g.items.empty()) {
      *what = "gear: weapon and armour ids after the level";
      return false;
    }
    out->gear.push_back(g);
    return true;
  }
  const bool area = keyword == "area";
  if (area || keyword == "boss") {
    Intended i{};
    const bool ok = area ? readNumber(in, 1, 4, &i.id)
                         : readNumber(in, 0, static_cast<int32_t>(MONSTER_COUNT) - 1, &i.id);
    std::string rest;
    // The last test tries to read one more word, so "area 1 20 3" is refused for its 3.
    if (!ok || !readNumber(in, START_LEVEL, LEVEL_MAX, &i.level) || (in >> rest)) {
      *what = area ? "area: a kind 1..4 and a level 20..999" : "boss: a monster id 0..14 and a level 20..999";
      return false;
    }
    // Areas and bosses are kept apart, so area 3 and boss 3 can both be given; only a repeat
    // within one list is an error.
    std::vector<Intended>& list = area ? out->areas : out->bosses;
    for (const Intended& e : list)
      if (e.id == i.id) {
        *what = keyword + " " + std::to_string(i.id) + " given twice";
        return false;
      }
    list.push_back(i);
    return true;
  }
  *what = "unknown word '" + keyword + "'";
  return false;
}

// The stronger of the two by power; a tie keeps the first.
uint32_t stronger(uint32_t worn, uint32_t candidate) {
  if (worn >= ITEM_COUNT) return candidate;
  return g_itemTable[candidate].power > g_itemTable[worn].power ? candidate : worn;
}

}  // namespace

bool parseLevels(const std::string& text, LevelsFile* out, std::string* error) {
  // Filled locally and copied at the end, so a failed parse leaves the caller's table as it was.
  LevelsFile f;
  std::istringstream lines(text);
  std::string line, what;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!parseLine(line, &f, &what)) {
      *error = "levels line " + std::to_string(number) + ": " + what;
      return false;
    }
  }
  if (f.party.empty()) {
    *error = "levels: no party line";
    return false;
  }
  *out = f;
  return true;
}

bool parseLevelList(const std::string& text, std::vector<int32_t>* out) {
  std::vector<int32_t> levels;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t dash = item.find('-');
    std::istringstream first(item.substr(0, dash));
    int32_t low = 0, high = 0;
    // Nothing but blanks may follow the number, which refuses "20 21".
    if (!readNumber(first, START_LEVEL, LEVEL_MAX, &low) || !(first >> std::ws).eof()) return false;
    high = low;
    if (dash != std::string::npos) {
      std::istringstream second(item.substr(dash + 1));
      // The low end is the minimum for the high end, so "23-20" fails. In "20-22-24" the second
      // part is "22-24", whose dash is no digit.
      if (!readNumber(second, low, LEVEL_MAX, &high) || !(second >> std::ws).eof()) return false;
    }
    for (int32_t l = low; l <= high; ++l) levels.push_back(l);
  }
  // getline yields no empty item after a final comma, so "20," needs its own test. Text without
  // items stops at the first half, before back() is called on an empty string.
  if (levels.empty() || text.back() == ',') return false;
  *out = levels;
  return true;
}

int32_t intendedLevel(const LevelsFile& levels, bool boss, int32_t id) {
  for (const Intended& i : boss ? levels.bosses : levels.areas)
    if (i.id == id) return i.level;
  // Cannot be mistaken for a parsed level, since those start at START_LEVEL.
  return 0;
}

void wearBestGear(CharacterRecord& member, const LevelsFile& levels, int32_t level) {
  uint32_t weapon = member.weaponId, armour = member.armourId;
  for (const Gear& g : levels.gear) {
    if (g.level > level) continue;
    for (uint32_t item : g.items) {
      if ((g_itemTable[item].equipMask & member.equipMask) == 0) continue;
      // Whatever is no weapon counts as armour, which holds because parseLine lets only these two
      // categories into the gear.
      if (g_itemTable[item].category == ITEM_WEAPON)
        weapon = stronger(weapon, item);
      else
        armour = stronger(armour, item);
    }
  }
  // An id still at or past ITEM_COUNT means nothing was worn and nothing suitable was found, so
  // that slot is left alone.
  if (weapon < ITEM_COUNT) tryEquip(member, weapon);
  if (armour < ITEM_COUNT) tryEquip(member, armour);
}

}  // namespace balance
