// The three record types every game rule reads (characters and monsters,
// items, spells) and the four read-only tables compiled into the program.
// A CharacterRecord is always copied whole into whatever holds a member
// (party, roster, battle unit, camp menu); items and spells are referred to
// by id and read from their tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint32_t CHARACTER_COUNT = 12;
inline constexpr uint32_t MONSTER_COUNT = 15;
inline constexpr uint32_t ITEM_COUNT = 34;
inline constexpr uint32_t SPELL_COUNT = 16;
inline constexpr uint32_t ITEM_NONE = 9999;
inline constexpr int32_t LEVEL_MAX = 999;
inline constexpr int32_t LEVEL_UP_EXP = 1000;
// Models 0..29 of g_meshes.
inline constexpr uint32_t MODEL_COUNT = 30;

// CharacterRecord.status bits.
inline constexpr uint32_t STATUS_POISON = 1;
inline constexpr uint32_t STATUS_PARALYSIS = 2;
// CharacterRecord.side.
inline constexpr uint32_t SIDE_PARTY = 0;
inline constexpr uint32_t SIDE_MONSTERS = 1;
// Classes 1..8 (characters 1..4, monsters 4..8).
inline constexpr uint32_t CLASS_MIN = 1;
inline constexpr uint32_t CLASS_MAX = 8;

// ItemRecord.category. 2 (used on the other side) is accepted by the battle
// item command; no item has it.
inline constexpr int32_t ITEM_CONSUMABLE = 1;
inline constexpr int32_t ITEM_HOSTILE = 2;
inline constexpr int32_t ITEM_WEAPON = 3;
inline constexpr int32_t ITEM_ARMOUR = 4;
inline constexpr int32_t ITEM_SPECIAL = 5;
// ItemRecord.useFlags.
inline constexpr uint32_t ITEM_USE_BATTLE = 1;
inline constexpr uint32_t ITEM_USE_MENU = 2;
inline constexpr uint32_t ITEM_KEEP = 4;
inline constexpr uint32_t ITEM_NO_SALE = 8;
// ItemRecord.attackBits (weapons).
inline constexpr uint32_t ATTACK_POISON = 1;
inline constexpr uint32_t ATTACK_PARALYSIS = 2;
inline constexpr uint32_t ATTACK_SPIN = 4;
inline constexpr uint32_t ATTACK_CALL_HELP = 16;
inline constexpr uint32_t ATTACK_FLEE = 32;
// SpellRecord.category and useFlags.
inline constexpr int32_t SPELL_ATTACK = 0;
inline constexpr int32_t SPELL_RECOVERY = 1;
inline constexpr int32_t SPELL_SUPPORT = 2;
inline constexpr uint32_t SPELL_USE_BATTLE = 1;
inline constexpr uint32_t SPELL_USE_FIELD = 2;

inline constexpr size_t NAME_GLYPH_COUNT = 10;
inline constexpr size_t CHARACTER_NAME_UNITS = 24;
inline constexpr size_t ITEM_NAME_UNITS = 30;

// Left, top, right, bottom texels of a picture on the 2048 x 2048 interface
// sheet.
struct TexelRect {
  float left, top, right, bottom;
};

// A playable character or a monster: 60 little-endian 32-bit words, stored
// byte for byte in save files.
struct CharacterRecord {
  uint32_t id;  // index within its own table
  int32_t level;
  uint32_t modelId;  // index into g_meshes
  uint32_t side;
  uint32_t classId;
  uint32_t equipMask;
  uint32_t status;
  int32_t hp;
  int32_t hpMax;
  int32_t mp;
  int32_t mpMax;
  float attack;
  float defence;
  float spellAttack;
  float spellDefence;
  float moveValue;
  float growthValue;
  float meleeHitValue;
  float spellHitValue;
  float spareStat;
  uint32_t weaponId;
  uint32_t armourId;
  TexelRect portraitRect;
  TexelRect nameLabelRect;
  uint32_t reserved[4];
  uint32_t nameGlyphs[NAME_GLYPH_COUNT];  // 0-ended unless all ten are used
  char16_t nameText[CHARACTER_NAME_UNITS];
  uint32_t gold;       // a monster's gold reward
  int32_t experience;  // reward (monster) or gathered toward the next level
  uint32_t behaviourKind;
  uint32_t rosterIndex;  // the roster entry holding the record
};

static_assert(sizeof(CharacterRecord) == 240);
static_assert(offsetof(CharacterRecord, level) == 4);
static_assert(offsetof(CharacterRecord, modelId) == 8);
static_assert(offsetof(CharacterRecord, side) == 12);
static_assert(offsetof(CharacterRecord, classId) == 16);
static_assert(offsetof(CharacterRecord, equipMask) == 20);
static_assert(offsetof(CharacterRecord, status) == 24);
static_assert(offsetof(CharacterRecord, hp) == 28);
static_assert(offsetof(CharacterRecord, hpMax) == 32);
static_assert(offsetof(CharacterRecord, mp) == 36);
static_assert(offsetof(CharacterRecord, mpMax) == 40);
static_assert(offsetof(CharacterRecord, attack) == 44);
static_assert(offsetof(CharacterRecord, defence) == 48);
static_assert(offsetof(CharacterRecord, spellAttack) == 52);
static_assert(offsetof(CharacterRecord, spellDefence) == 56);
static_assert(offsetof(CharacterRecord, moveValue) == 60);
static_assert(offsetof(CharacterRecord, growthValue) == 64);
static_assert(offsetof(CharacterRecord, meleeHitValue) == 68);
static_assert(offsetof(CharacterRecord, spellHitValue) == 72);
static_assert(offsetof(CharacterRecord, spareStat) == 76);
static_assert(offsetof(CharacterRecord, weaponId) == 80);
static_assert(offsetof(CharacterRecord, armourId) == 84);
static_assert(offsetof(CharacterRecord, portraitRect) == 88);
static_assert(offsetof(CharacterRecord, nameLabelRect) == 104);
static_assert(offsetof(CharacterRecord, reserved) == 120);
static_assert(offsetof(CharacterRecord, nameGlyphs) == 136);
static_assert(offsetof(CharacterRecord, nameText) == 176);
static_assert(offsetof(CharacterRecord, gold) == 224);
static_assert(offsetof(CharacterRecord, experience) == 228);
static_assert(offsetof(CharacterRecord, behaviourKind) == 232);
static_assert(offsetof(CharacterRecord, rosterIndex) == 236);

struct ItemRecord {
  uint32_t id;
  int32_t category;
  int32_t power;  // HP or MP restored, weapon or armour power, ward steps
  uint32_t attackBits;
  int32_t price;
  uint32_t equipMask;
  uint32_t useFlags;
  TexelRect nameRect;  // all zero for the placeholder items 6..9
  TexelRect descriptionRect;
  uint32_t nameGlyphs[NAME_GLYPH_COUNT];
  char16_t nameText[ITEM_NAME_UNITS];
};

struct SpellRecord {
  int32_t id;
  int32_t category;
  int32_t levelNeeded;
  int32_t power;  // damage base, HP healed or status bit cured; 0 for support
  int32_t mpCost;
  int32_t targetCount;  // 1, 3 or 6
  int32_t hitPercent;
  uint32_t useFlags;
  TexelRect nameRect;
  TexelRect descriptionRect;
  int32_t effectId;
};

// The characters followed directly by the monsters, in one array.
extern const CharacterRecord g_builtinRecords[CHARACTER_COUNT + MONSTER_COUNT];
inline constexpr std::span<const CharacterRecord, CHARACTER_COUNT> g_characterTable{
    g_builtinRecords, CHARACTER_COUNT};
inline constexpr std::span<const CharacterRecord, MONSTER_COUNT> g_monsterTable{
    g_builtinRecords + CHARACTER_COUNT, MONSTER_COUNT};
extern const ItemRecord g_itemTable[ITEM_COUNT];
extern const SpellRecord g_spellTable[SPELL_COUNT];

// Copies all 60 words; every copy of a record in the game is such a whole copy.
void copyCharacterRecord(CharacterRecord& destination, const CharacterRecord& source);

// Whether a record read from outside (a save file) can be used by the game's
// rules: the id fits a table (the monster table is the longer), the level is
// 1..LEVEL_MAX, the side is 0 or 1, status and equipment words hold only
// known bits, the weapon is an ITEM_WEAPON item and the armour an
// ITEM_ARMOUR item of the item table, or either is ITEM_NONE,
// the class selects a row of the class tables (1..8), the model id indexes
// g_meshes, HP is 0..hpMax with hpMax at least 1 and MP 0..mpMax, the stats
// are finite and 0..1e6 with both hit values at least 1 (their whole parts
// bound random draws), both texel rectangles lie on the interface sheet, the
// name codes index the glyph table, gold is 0..GOLD_MAX, experience is not
// negative and the roster index names an entry.
bool isValidCharacterRecord(const CharacterRecord& record);
