#include "state/records.h"

#include <algorithm>
#include <cstring>

#include "render/glyph_table.h"
#include "render/menu_widgets.h"
#include "state/party.h"

void copyCharacterRecord(CharacterRecord& destination, const CharacterRecord& source) {
  std::memmove(&destination, &source, sizeof(CharacterRecord));
}

namespace {

// Stats are at most this: far beyond any that play makes (a level-up adds at
// most 3 to a stat, and levels stop at LEVEL_MAX), and small enough that
// every sum and product of them the battle makes stays finite.
constexpr float STAT_VALUE_MAX = 1.0e6f;
// Every equipment bit an item or a member can have (1, 2, 4, 8).
constexpr uint32_t EQUIP_MASK_ALL = 15;
constexpr uint32_t STATUS_ALL = STATUS_POISON | STATUS_PARALYSIS;

// Worn items are read for their power and attack bits by their slot's
// category: a weapon slot holds a weapon, an armour slot an armour, or none.
bool isWornItemOrNone(uint32_t id, int32_t category) {
  return id == ITEM_NONE || (id < ITEM_COUNT && g_itemTable[id].category == category);
}

// The whole part of a hit value is the bound of a random draw: it must be at
// least 1 and fit an int.
bool isUsableHitValue(float v) { return v >= 1.0f && v <= STAT_VALUE_MAX; }

// Finite (NaN fails every comparison) and within 0..STAT_VALUE_MAX.
bool isUsableStat(float v) { return v >= 0.0f && v <= STAT_VALUE_MAX; }

bool isOnSheet(const TexelRect& r) {
  for (float v : {r.left, r.top, r.right, r.bottom})
    if (!(v >= 0.0f && v <= UI_SHEET_SIZE)) return false;
  return true;
}

}  // namespace

bool isValidCharacterRecord(const CharacterRecord& record) {
  if (record.id >= std::max(CHARACTER_COUNT, MONSTER_COUNT)) return false;
  if (record.level < 1 || record.level > LEVEL_MAX) return false;
  if (record.side != SIDE_PARTY && record.side != SIDE_MONSTERS) return false;
  if ((record.status & ~STATUS_ALL) != 0 || (record.equipMask & ~EQUIP_MASK_ALL) != 0) return false;
  if (!isWornItemOrNone(record.weaponId, ITEM_WEAPON) || !isWornItemOrNone(record.armourId, ITEM_ARMOUR))
    return false;
  if (record.classId < CLASS_MIN || record.classId > CLASS_MAX) return false;
  if (record.modelId >= MODEL_COUNT) return false;
  // Gauges divide by the HP maximum; a member at 0 HP is knocked out.
  if (record.hpMax < 1 || record.hp < 0 || record.hp > record.hpMax) return false;
  if (record.mpMax < 0 || record.mp < 0 || record.mp > record.mpMax) return false;
  for (float v : {record.attack, record.defence, record.spellAttack, record.spellDefence,
                  record.moveValue, record.growthValue, record.spareStat})
    if (!isUsableStat(v)) return false;
  if (!isUsableHitValue(record.meleeHitValue) || !isUsableHitValue(record.spellHitValue)) return false;
  if (!isOnSheet(record.portraitRect) || !isOnSheet(record.nameLabelRect)) return false;
  for (uint32_t code : record.nameGlyphs)
    if (code >= GLYPH_COUNT) return false;
  if (record.gold > static_cast<uint32_t>(GOLD_MAX) || record.experience < 0) return false;
  return record.rosterIndex < static_cast<uint32_t>(ROSTER_MAX);
}
