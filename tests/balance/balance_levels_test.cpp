// The intended-levels table: what it accepts, what it refuses with the line,
// and the gear a member ends up wearing.
#include <gtest/gtest.h>

#include "balance/balance_levels.h"

namespace {

using balance::LevelsFile;

TEST(BalanceLevels, ReadsTheTableAndSkipsCommentsAndBlankLines) {
  LevelsFile f;
  std::string error;
  ASSERT_TRUE(balance::parseLevels("# party\n\nparty 4 1\ngear 22 11 21\narea 3 27\nboss 12 40\n", &f, &error))
      << error;
  EXPECT_EQ(f.party, (std::vector<int32_t>{4, 1}));
  ASSERT_EQ(f.gear.size(), 1u);
  EXPECT_EQ(f.gear[0].level, 22);
  EXPECT_EQ(f.gear[0].items, (std::vector<uint32_t>{11, 21}));
  EXPECT_EQ(balance::intendedLevel(f, false, 3), 27);
  EXPECT_EQ(balance::intendedLevel(f, true, 12), 40);
  EXPECT_EQ(balance::intendedLevel(f, false, 4), 0);
}

TEST(BalanceLevels, RefusesBadLinesNamingTheLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"party\n", "line 1"},                   // no members
      {"party 1 2 3 4 5\n", "line 1"},         // more than four
      {"party 12\n", "line 1"},                // no such character
      {"party 1\ngear 19 11\n", "line 2"},     // below the starting level
      {"party 1\ngear 22 0\n", "line 2"},      // a medicine is no gear
      {"party 1\ngear 22 34\n", "line 2"},     // no such item
      {"party 1\ngear 22\n", "line 2"},        // no items
      {"party 1\narea 5 20\n", "line 2"},      // no such encounter kind
      {"party 1\narea 1\n", "line 2"},         // no level
      {"party 1\narea 1 20 3\n", "line 2"},    // a word too many
      {"party 1\nboss 15 40\n", "line 2"},     // no such monster
      {"party 1\nboss 12 4000000\n", "line 2"},
      {"party 1\narea 1 20\narea 1 21\n", "line 3"},  // given twice
      {"party 1\nlevel 1 20\n", "line 2"},     // unknown word
      {"area 1 20\n", "no party"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LevelsFile f;
    std::string error;
    EXPECT_FALSE(balance::parseLevels(c.text, &f, &error));
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
}

TEST(BalanceLevels, LevelLists) {
  std::vector<int32_t> l;
  ASSERT_TRUE(balance::parseLevelList("20-23", &l));
  EXPECT_EQ(l, (std::vector<int32_t>{20, 21, 22, 23}));
  ASSERT_TRUE(balance::parseLevelList("30,24-25", &l));
  EXPECT_EQ(l, (std::vector<int32_t>{30, 24, 25}));
  for (const char* bad : {"", "23-20", "19-22", "20-22-24", "x", "20,,", "20,", ",20", "20 21"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(balance::parseLevelList(bad, &l));
  }
}

TEST(BalanceLevels, EachMemberWearsTheStrongestGearItCanEquipOwnedByItsLevel) {
  LevelsFile f;
  std::string error;
  // Long sword and iron mail at 22, silver staff and robe at 26, kill sword at 30.
  ASSERT_TRUE(balance::parseLevels("party 4 1 0\ngear 22 11 21\ngear 26 14 24\ngear 30 12\n", &f, &error));
  const struct {
    uint32_t character;
    int32_t level;
    uint32_t weapon, armour;
  } cases[] = {
      {1, 21, 10, 20},  // nothing bought yet: its own rapier and protector
      {1, 26, 11, 21},  // swords and mail only
      {0, 26, 14, 24},  // staves and robes only
      {0, 22, 13, 23},  // its own staff and robe outdo what swordsmen wear
      {4, 26, 14, 24},  // wears both kinds: the silver staff beats the long sword
      {4, 30, 12, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.character << " level " << c.level);
    CharacterRecord r;
    copyCharacterRecord(r, g_characterTable[c.character]);
    balance::wearBestGear(r, f, c.level);
    EXPECT_EQ(r.weaponId, c.weapon);
    EXPECT_EQ(r.armourId, c.armour);
  }
}

}  // namespace
