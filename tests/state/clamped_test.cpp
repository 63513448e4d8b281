/*
 * Checks that the clamped arithmetic on 32-bit game values stops at its limits instead of
 * wrapping. The first test calls the helpers directly with operands at or near the ends of
 * int32_t. The second goes through the item healing functions with extreme HP and MP, so that the
 * same limits are seen to hold in a character record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "state/clamped.h"
#include "state/inventory.h"
#include "state/records.h"

namespace {

constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();

TEST(Clamped, SumsAndDifferencesHoldAtTheLimitsOfTheField) {
  struct Case {
    const char* what;
    int32_t got, want;
  };
  const Case cases[] = {
      {"add past the top", addClamped(MAX - 1, 5), MAX},
      {"add a huge negative", addClamped(MIN + 1, -(int64_t{1} << 40)), MIN},
      {"add inside", addClamped(-7, 10), 3},
      {"subtract below the bottom", subtractClamped(MIN, 10), MIN},
      {"subtract a negative past the top", subtractClamped(MAX, -1), MAX},
      {"raise to the maximum", raisedTo(90, 999, 100), 100},
      {"raise from the bottom", raisedTo(MIN, 999, 100), MIN + 999},
      {"raise at the top", raisedTo(MAX - 1, 999, MAX), MAX},
      {"lower to the floor", loweredTo(7, 10, 1), 1},
      {"lower from the bottom", loweredTo(MIN, 10, 1), 1},
      {"lower from the top", loweredTo(MAX, 10, 0), MAX - 10},
      {"lower by a negative at the top", loweredTo(MAX, -10, 0), MAX},
      {"range from below", clampToRange(-1, 0, 9999999), 0},
      {"range from above", clampToRange(int64_t{1} << 40, 0, 9999999), 9999999},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // The exact sum 0x1000000F0 needs 33 bits and would wrap to 0xF0; the cap holds it at the top.
  EXPECT_EQ(addCappedU32(0xFFFFFFF0u, 0x100u), 0xFFFFFFFFu);
  EXPECT_EQ(addCappedU32(1u, 2u), 3u);
}

TEST(Clamped, ItemsHealUpToTheMaximumWhateverTheValues) {
  struct Case {
    int32_t hp, hpMax, want;
  };
  // Item 1 restores 999.
  const Case cases[] = {{MAX - 1, MAX, MAX}, {MIN, 100, MIN + 999}, {50, 100, 100}, {0, 2000, 999}};
  for (const Case& c : cases) {
    // A copy, so the shared character table stays as it was. MP starts one below the int32_t
    // maximum, where a plain addition would overflow.
    CharacterRecord r = g_characterTable[1];
    r.hp = c.hp;
    r.hpMax = c.hpMax;
    r.mp = MAX - 1;
    r.mpMax = MAX;
    r.classId = 2;  // a class that uses MP
    healHpByItem(r, 1);
    EXPECT_EQ(r.hp, c.want) << c.hp << " of " << c.hpMax;
    healMpByItem(r, 3);
    EXPECT_EQ(r.mp, MAX);
  }
}

}  // namespace
