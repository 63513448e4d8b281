#include "state/records.h"

#include <cstring>

#include "render/glyph_table.h"

void copyCharacterRecord(CharacterRecord& destination, const CharacterRecord& source) {
  std::memmove(&destination, &source, sizeof(CharacterRecord));
}

namespace {

bool isItemIdOrNone(uint32_t id) { return id < ITEM_COUNT || id == ITEM_NONE; }

// The whole part of a hit value is the bound of a random draw: it must be at
// least 1 and fit an int.
bool isUsableHitValue(float v) { return v >= 1.0f && v < 2147483648.0f; }

}  // namespace

bool isValidCharacterRecord(const CharacterRecord& record) {
  if (!isItemIdOrNone(record.weaponId) || !isItemIdOrNone(record.armourId)) return false;
  if (record.classId < CLASS_MIN || record.classId > CLASS_MAX) return false;
  if (record.modelId >= MODEL_COUNT) return false;
  for (uint32_t code : record.nameGlyphs)
    if (code >= GLYPH_COUNT) return false;
  return isUsableHitValue(record.meleeHitValue) && isUsableHitValue(record.spellHitValue);
}
