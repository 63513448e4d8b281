// The built-in tables, the whole-record copy and the record validation.
#include "state/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "glyph_list.h"
#include "render/glyph_codes.h"
#include "state/party.h"

namespace {

// Checks the built-in record tables against their own rules, against the glyph list and against
// the interface sheet, then the raw copy and the validation of a character record. The helpers
// turn a record's name into comparable text by two routes, from its UTF-16 units and from its
// glyph codes, and expectNameSpelled demands that both agree. The table tests only read the global
// tables; the record tests edit local copies, so no test depends on another having run. A name
// ends at its first zero or at the end of its field, so a name that fills the field needs no
// terminator.
std::u32string nameTextOf(const char16_t* units, size_t count) {
  std::u32string out;
  for (size_t i = 0; i < count && units[i] != 0; ++i) out += static_cast<char32_t>(units[i]);
  return out;
}

// The glyph codes decoded back into characters through the compiled list.
std::u32string decodeGlyphs(const uint32_t* codes) {
  // A zero code ends the name, as a zero unit ends the text. A code that is not on the list
  // becomes '?', so it shows up in the failure message in its own position instead of shortening
  // the name.
  std::u32string out;
  for (size_t i = 0; i < NAME_GLYPH_COUNT && codes[i] != 0; ++i) {
    char32_t c = U'?';
    for (const glyphs::GlyphChar& g : glyphs::kGlyphChars)
      if (g.code == codes[i]) c = g.character;
    out += c;
  }
  return out;
}

// Tells a character the list lacks from a name that is merely misspelled; the decoded text alone
// would show both as a mismatch.
bool isListed(char32_t c) {
  for (const glyphs::GlyphChar& g : glyphs::kGlyphChars)
    if (g.character == c) return true;
  return false;
}

void expectNameSpelled(const uint32_t* codes, const std::u32string& text, const char* what,
                       uint32_t id) {
  // Both checks are EXPECTs, so one bad name reports both results and the caller goes on to the
  // next record.
  bool listed = true;
  for (char32_t c : text) listed = listed && isListed(c);
  EXPECT_TRUE(listed) << what << " " << id << " has a character missing from the glyph list";
  EXPECT_EQ(decodeGlyphs(codes), text) << what << " " << id;
}

}  // namespace

TEST(BuiltinTables, HoldTheirInvariants) {
  for (uint32_t i = 0; i < CHARACTER_COUNT + MONSTER_COUNT; ++i) {
    const CharacterRecord& r = g_builtinRecords[i];
    // Characters come first in the array and monsters follow, with ids that start again: index 12
    // is monster id 0.
    const bool isMonster = i >= CHARACTER_COUNT;
    SCOPED_TRACE(i);
    EXPECT_EQ(r.id, isMonster ? i - CHARACTER_COUNT : i);
    EXPECT_EQ(r.side, isMonster ? SIDE_MONSTERS : SIDE_PARTY);
    EXPECT_EQ(r.hp, r.hpMax);
    EXPECT_EQ(r.mp, r.mpMax);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.rosterIndex, 0u);
    EXPECT_EQ(r.spareStat, 0.0f);
    EXPECT_EQ(r.moveValue, 8.0f);
    for (uint32_t w : r.reserved) EXPECT_EQ(w, 0u);
    if (isMonster) {
      // A monster's model number is not its id: monster 0 uses model 12, after the characters'
      // models.
      EXPECT_NE(r.modelId, r.id);
    } else {
      // One sum stands for three fields that are zero in a character's table record, so a failure
      // shows the total and not the field.
      EXPECT_EQ(r.gold + static_cast<uint32_t>(r.experience) + r.behaviourKind, 0u);
    }
    // These two are ASSERTs because the ids index g_itemTable just below. They also mean that each
    // built-in record carries a real weapon and armour, never ITEM_NONE.
    ASSERT_LT(r.weaponId, ITEM_COUNT);
    ASSERT_LT(r.armourId, ITEM_COUNT);
    EXPECT_EQ(g_itemTable[r.weaponId].category, ITEM_WEAPON);
    EXPECT_EQ(g_itemTable[r.armourId].category, ITEM_ARMOUR);
    EXPECT_TRUE(isValidCharacterRecord(r));
    expectNameSpelled(r.nameGlyphs, nameTextOf(r.nameText, CHARACTER_NAME_UNITS), "record", i);
  }
  // The monster table is the rest of the one array, numbered from 0.
  EXPECT_EQ(&g_monsterTable[0], &g_builtinRecords[12]);
  EXPECT_EQ(g_monsterTable[0].id, 0u);
  EXPECT_EQ(g_monsterTable[0].modelId, 12u);

  for (uint32_t i = 0; i < ITEM_COUNT; ++i) {
    const ItemRecord& it = g_itemTable[i];
    EXPECT_EQ(it.id, i);
    // Items 6 to 9 have no pictures, marked by a right edge of 0 in both rectangles. The
    // comparison works both ways, so any other item with a zero right edge fails too.
    const bool placeholder = i >= 6 && i <= 9;
    EXPECT_EQ(it.nameRect.right == 0.0f, placeholder) << i;
    EXPECT_EQ(it.descriptionRect.right == 0.0f, placeholder) << i;
    // From item 26 on, both flags must be set; the mask lets other use flags vary.
    if (i >= 26) {
      EXPECT_EQ(it.useFlags & (ITEM_KEEP | ITEM_NO_SALE), ITEM_KEEP | ITEM_NO_SALE);
    }
    // Placeholder items are not exempt here: their names must match their glyphs as well.
    expectNameSpelled(it.nameGlyphs, nameTextOf(it.nameText, ITEM_NAME_UNITS), "item", i);
  }
  for (uint32_t i = 0; i < SPELL_COUNT; ++i) {
    EXPECT_EQ(g_spellTable[i].id, static_cast<int32_t>(i));
    EXPECT_EQ(g_spellTable[i].effectId, static_cast<int32_t>(i));
  }
}

// Every picture the tables name is listed on the interface sheet, and a name
// image shows the record's own name.
TEST(BuiltinTables, PicturesAreListedOnTheInterfaceSheet) {
  std::ifstream file(NV_SHEET_FILE);
  ASSERT_TRUE(file) << NV_SHEET_FILE << ": cannot be opened";
  struct Picture {
    std::string kind, text;
  };
  // Keyed by left, top, right and bottom, since a table record names its picture only by its
  // rectangle. If two lines give the same rectangle, the later one replaces the earlier.
  std::map<std::array<int, 4>, Picture> pictures;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A line holds a name, four whole-number edges, a kind and then an optional text. The name is
    // read only to get past it.
    std::istringstream in(line);
    std::string name;
    std::array<int, 4> r{};
    Picture p;
    in >> name >> r[0] >> r[1] >> r[2] >> r[3] >> p.kind;
    // The text is the rest of the line, so it may contain spaces; it stays empty when nothing
    // follows the kind.
    std::getline(in >> std::ws, p.text);
    pictures[r] = p;
  }
  auto find = [&](const TexelRect& t) -> const Picture* {
    // The edges are floats in the tables and integers in the file. The cast drops any fraction, so
    // an edge of 31.5 would look up 31.
    const std::array<int, 4> key{static_cast<int>(t.left), static_cast<int>(t.top),
                                 static_cast<int>(t.right), static_cast<int>(t.bottom)};
    auto it = pictures.find(key);
    // The pointer stays good because the map is not changed after the file has been read.
    return it == pictures.end() ? nullptr : &it->second;
  };
  auto expectLabel = [&](const TexelRect& t, const std::u32string& text, const char* what,
                         size_t i) {
    const Picture* p = find(t);
    // Inside a lambda, ASSERT leaves only the lambda, so the loops below go on to report the
    // remaining pictures.
    ASSERT_NE(p, nullptr) << what << " " << i;
    EXPECT_EQ(p->kind, "label") << what << " " << i;
    // Callers pass an empty text where only the presence and kind of the picture are to be
    // checked.
    if (text.empty()) return;
    std::u32string shown;
    ASSERT_TRUE(databuild::decodeUtf8(p->text, shown));
    EXPECT_EQ(shown, text) << what << " " << i;
  };
  for (uint32_t i = 0; i < CHARACTER_COUNT + MONSTER_COUNT; ++i) {
    const CharacterRecord& r = g_builtinRecords[i];
    expectLabel(r.nameLabelRect, nameTextOf(r.nameText, CHARACTER_NAME_UNITS), "name of record", i);
    const Picture* face = find(r.portraitRect);
    // Here ASSERT ends the whole test, because face is dereferenced on the next line.
    ASSERT_NE(face, nullptr) << "portrait of record " << i;
    EXPECT_EQ(face->kind, "portrait");
  }
  for (uint32_t i = 0; i < ITEM_COUNT; ++i) {
    // The placeholders have no picture to find.
    if (i >= 6 && i <= 9) continue;
    expectLabel(g_itemTable[i].nameRect, nameTextOf(g_itemTable[i].nameText, ITEM_NAME_UNITS),
                "item name", i);
    expectLabel(g_itemTable[i].descriptionRect, U"", "item description", i);
  }
  for (uint32_t i = 0; i < SPELL_COUNT; ++i) {
    expectLabel(g_spellTable[i].nameRect, U"", "spell name", i);
    expectLabel(g_spellTable[i].descriptionRect, U"", "spell description", i);
  }
}

TEST(CharacterRecord, CopyKeepsAll240Bytes) {
  CharacterRecord source;
  auto* bytes = reinterpret_cast<unsigned char*>(&source);
  // Since 7 is odd, the pattern does not repeat within 256 bytes: all 240 values differ, and a
  // byte copied to the wrong place is noticed.
  for (size_t i = 0; i < sizeof source; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  // Starts zeroed, so a word the copy skipped would stay 0 and differ from the pattern.
  CharacterRecord copy{};
  copyCharacterRecord(copy, source);
  EXPECT_EQ(std::memcmp(&copy, &source, sizeof source), 0);
  // Little-endian words at their file offsets: rosterIndex is the last word.
  CharacterRecord r = g_monsterTable[3];
  // Four different bytes show the order: the lowest, 0x04, lands at 236 and the highest, 0x01, at
  // 239.
  r.rosterIndex = 0x01020304;
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  EXPECT_EQ(b[236], 0x04);
  EXPECT_EQ(b[239], 0x01);
  // Monster 3 has model 15, which fits in the low byte of the third word.
  EXPECT_EQ(b[8], 15);  // modelId
}

TEST(CharacterRecord, ValidationRefusesValuesOutsideTheGamesRanges) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the edits capture nothing.
    void (*edit)(CharacterRecord&);
    bool valid;
  };
  // Most limits are tried from both sides, such as class 8 and 9 or model 29 and 30. Equipment is
  // checked by category as well as range: 10 and 19 are weapons, 21 and 24 armour, 26 a key item.
  // Only ITEM_NONE itself means an empty place; one less is refused. NaN has its own cases because
  // comparisons such as less-than are false for it, so a check that only looks for values too low
  // or too high would let it through.
  const Case cases[] = {
      {"table record", [](CharacterRecord&) {}, true},
      {"no weapon", [](CharacterRecord& r) { r.weaponId = ITEM_NONE; }, true},
      {"no armour", [](CharacterRecord& r) { r.armourId = ITEM_NONE; }, true},
      {"the last weapon and the last armour", [](CharacterRecord& r) { r.weaponId = 19, r.armourId = 24; }, true},
      {"a consumable as the weapon", [](CharacterRecord& r) { r.weaponId = 1; }, false},
      {"an armour as the weapon", [](CharacterRecord& r) { r.weaponId = 21; }, false},
      {"a weapon as the armour", [](CharacterRecord& r) { r.armourId = 10; }, false},
      {"a key item as the armour", [](CharacterRecord& r) { r.armourId = 26; }, false},
      {"weapon past the table", [](CharacterRecord& r) { r.weaponId = ITEM_COUNT; }, false},
      {"armour 9998", [](CharacterRecord& r) { r.armourId = ITEM_NONE - 1; }, false},
      {"class 0", [](CharacterRecord& r) { r.classId = 0; }, false},
      {"class 8", [](CharacterRecord& r) { r.classId = 8; }, true},
      {"class 9", [](CharacterRecord& r) { r.classId = 9; }, false},
      {"model 29", [](CharacterRecord& r) { r.modelId = 29; }, true},
      {"model 30", [](CharacterRecord& r) { r.modelId = 30; }, false},
      {"melee hit 1", [](CharacterRecord& r) { r.meleeHitValue = 1.0f; }, true},
      {"melee hit 0.9", [](CharacterRecord& r) { r.meleeHitValue = 0.9f; }, false},
      {"spell hit 0", [](CharacterRecord& r) { r.spellHitValue = 0.0f; }, false},
      {"spell hit NaN", [](CharacterRecord& r) { r.spellHitValue = std::nanf(""); }, false},
      {"melee hit 1e30", [](CharacterRecord& r) { r.meleeHitValue = 1e30f; }, false},
      {"name code past the glyph table", [](CharacterRecord& r) { r.nameGlyphs[9] = 829; }, false},
      {"id 14, the last monster", [](CharacterRecord& r) { r.id = 14; }, true},
      {"id 15", [](CharacterRecord& r) { r.id = 15; }, false},
      {"level 1", [](CharacterRecord& r) { r.level = 1; }, true},
      {"level 999", [](CharacterRecord& r) { r.level = LEVEL_MAX; }, true},
      {"level 0", [](CharacterRecord& r) { r.level = 0; }, false},
      {"level 1000", [](CharacterRecord& r) { r.level = LEVEL_MAX + 1; }, false},
      {"side 1", [](CharacterRecord& r) { r.side = SIDE_MONSTERS; }, true},
      {"side 2", [](CharacterRecord& r) { r.side = 2; }, false},
      {"poisoned and paralysed", [](CharacterRecord& r) { r.status = 3; }, true},
      {"status bit 4", [](CharacterRecord& r) { r.status = 4; }, false},
      {"every equipment bit", [](CharacterRecord& r) { r.equipMask = 15; }, true},
      {"equipment bit 16", [](CharacterRecord& r) { r.equipMask = 16; }, false},
      {"HP 0", [](CharacterRecord& r) { r.hp = 0; }, true},
      {"HP at its maximum 1", [](CharacterRecord& r) { r.hp = r.hpMax = 1; }, true},
      {"HP max 0", [](CharacterRecord& r) { r.hp = r.hpMax = 0; }, false},
      {"HP -1", [](CharacterRecord& r) { r.hp = -1; }, false},
      {"HP one above its maximum", [](CharacterRecord& r) { r.hp = r.hpMax + 1; }, false},
      {"MP 0 of 0", [](CharacterRecord& r) { r.mp = r.mpMax = 0; }, true},
      {"MP max -1", [](CharacterRecord& r) { r.mp = 0, r.mpMax = -1; }, false},
      {"MP -1", [](CharacterRecord& r) { r.mp = -1; }, false},
      {"MP one above its maximum", [](CharacterRecord& r) { r.mp = r.mpMax + 1; }, false},
      {"attack 0 and defence 1e6", [](CharacterRecord& r) { r.attack = 0.0f, r.defence = 1.0e6f; }, true},
      {"attack -0.5", [](CharacterRecord& r) { r.attack = -0.5f; }, false},
      {"spell attack 2e6", [](CharacterRecord& r) { r.spellAttack = 2.0e6f; }, false},
      {"spell defence infinite", [](CharacterRecord& r) { r.spellDefence = INFINITY; }, false},
      {"growth NaN", [](CharacterRecord& r) { r.growthValue = std::nanf(""); }, false},
      {"spare stat -infinity", [](CharacterRecord& r) { r.spareStat = -INFINITY; }, false},
      {"portrait on the sheet's edge", [](CharacterRecord& r) { r.portraitRect.right = 2048.0f; }, true},
      {"portrait past the sheet", [](CharacterRecord& r) { r.portraitRect.bottom = 2049.0f; }, false},
      {"name label at -1", [](CharacterRecord& r) { r.nameLabelRect.left = -1.0f; }, false},
      {"name label NaN", [](CharacterRecord& r) { r.nameLabelRect.top = std::nanf(""); }, false},
      {"gold at the money cap", [](CharacterRecord& r) { r.gold = GOLD_MAX; }, true},
      {"gold above the money cap", [](CharacterRecord& r) { r.gold = GOLD_MAX + 1; }, false},
      {"experience 0 and a large one", [](CharacterRecord& r) { r.experience = 5000; }, true},
      {"experience -1", [](CharacterRecord& r) { r.experience = -1; }, false},
      {"roster index 9", [](CharacterRecord& r) { r.rosterIndex = 9; }, true},
      {"roster index 10", [](CharacterRecord& r) { r.rosterIndex = 10; }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps edits from adding up and leaves the table unchanged. The
    // first case edits nothing and proves this base valid; otherwise the refusals could pass for
    // an unrelated reason.
    CharacterRecord r = g_characterTable[0];
    c.edit(r);
    EXPECT_EQ(isValidCharacterRecord(r), c.valid) << c.what;
  }
}
