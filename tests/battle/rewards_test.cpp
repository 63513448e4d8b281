// Victory rewards, experience, level-ups with their growth, and the
// write-back of side-0 records.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle_test_util.h"
#include "battle/rewards.h"
#include "battle/turn_flow.h"
#include "render/message_window.h"
#include "sound/sound.h"

namespace {

using battletest::BattleTest;
using battletest::messageOpen;
using battletest::unitsOfSide;

class Rewards : public BattleTest {
 protected:
  // Each test starts with battle 0 on the board, which is where unitsOfSide and battle() get their
  // contents. A failed start is fatal here, so the test body does not run.
  void SetUp() override {
    BattleTest::SetUp();
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    ASSERT_EQ(startBattle(0), 1u);
  }
  // Reads the slot without checking that it is in use, so the contents mean something only after
  // openBattleMessage.
  static MessageWindowWork* window() {
    return taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW]);
  }
  static int queuedLines() {
    int n = 0;
    // A line counts as queued when its first glyph code is not zero.
    for (const GlyphLine& l : window()->queuedLines) n += l.codes[0] ? 1 : 0;
    return n;
  }
};

TEST_F(Rewards, GoldIsCappedAndEveryUnitOnTheBoardGetsTheWholeExperience) {
  BattleState* b = battle();
  b->goldWon = 50;
  b->expWon = 300;
  // Only 10 of the 50 gold fit under the cap. The reward line still shows the 50 won, as its first
  // two glyphs check below.
  g_gold = GOLD_MAX - 10;
  const auto party = unitsOfSide(SIDE_PARTY);
  // Both units gain the full 300, not a share: 100 becomes 400, and 950 becomes 1250, which passes
  // the level threshold.
  party[0]->record.experience = 100;
  party[1]->record.experience = 950;
  const int32_t level = party[1]->record.level;
  ASSERT_NE(openBattleMessage(), nullptr);
  awardBattleRewards(b);
  EXPECT_EQ(g_gold, GOLD_MAX);
  EXPECT_EQ(party[0]->record.experience, 400);
  // 1250 is one level; the excess is dropped.
  EXPECT_EQ(party[1]->record.experience, 0);
  EXPECT_EQ(party[1]->record.level, level + 1);
  // The fixed line, the reward line and one level-up line.
  EXPECT_EQ(queuedLines(), 3);
  const GlyphLine& reward = window()->queuedLines[1];
  // A digit's glyph code is the digit plus 3, so 5 is 8 and 0 is 3. The gold takes codes 0 and 1
  // and the text 2 to 5, which puts the first experience digit at 6.
  EXPECT_EQ(reward.codes[0], 8u);  // 5
  EXPECT_EQ(reward.codes[1], 3u);  // 0
  EXPECT_EQ(reward.codes[6], 6u);  // 3 of 300, after the four-glyph text
  // Monsters get nothing.
  EXPECT_EQ(unitsOfSide(SIDE_MONSTERS)[0]->record.experience, g_monsterTable[unitsOfSide(SIDE_MONSTERS)[0]->record.id].experience);
}

// The window must be opened before the award: without it the call returns with the gold still at
// 100.
TEST_F(Rewards, WithoutAnOpenWindowNothingIsPaid) {
  battle()->goldWon = 50;
  g_gold = 100;
  ASSERT_FALSE(messageOpen());
  awardBattleRewards(battle());
  EXPECT_EQ(g_gold, 100);
}

// The growth is predicted by making the draws here first, then seeding again with the same number
// and letting levelUpUnit make them. A draw added, removed or swapped in the growth code shifts
// the later values and fails the case, even if the ranges stay the same.
TEST_F(Rewards, ALevelUpGrowsByClassInTheOrderOfItsDraws) {
  struct Case {
    uint32_t classId;
    char variant;
  };
  // Class 8 grows like class 1, and classes 0 and 9, outside 1 to 8, fall back to the same column.
  const Case cases[] = {{1, 'A'}, {2, 'B'}, {3, 'C'}, {4, 'D'}, {5, 'A'}, {6, 'B'},
                        {7, 'C'}, {8, 'A'}, {0, 'A'}, {9, 'A'}};
  BattleUnit* u = unitsOfSide(SIDE_PARTY)[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    // A fresh record for each case keeps the growth of one class out of the next. HP and MP are
    // set low so that the refill at the end shows.
    u->record = g_characterTable[4];
    u->record.classId = c.classId;
    u->record.hp = 1;
    u->record.mp = 2;
    const CharacterRecord before = u->record;
    seedRandom(77);
    // The same draws, in the same order, as the growth column makes.
    float hp = 0, mp = 0, at = 0, df = 0, sa = 0, sd = 0, gr = 0, sh = 0;
    switch (c.variant) {
      case 'A':
        // The comma operator works left to right, so HP is drawn before attack. Keep that order
        // when editing these lines, since each draw depends on the ones before it.
        hp = static_cast<float>(randomBelow(3) + 1), at = static_cast<float>(randomBelow(3) + 1);
        df = static_cast<float>(randomBelow(2) + 1), sa = 0.5f, sd = 0.5f, gr = 1.0f, sh = 0.3f;
        break;
      case 'B':
        hp = 1, mp = static_cast<float>(randomBelow(3) + 1), at = 0.5f, df = 0.5f;
        sa = static_cast<float>(randomBelow(3) + 1), sd = static_cast<float>(randomBelow(2) + 1);
        gr = 0.3f, sh = 0.5f;
        break;
      case 'C':
        hp = static_cast<float>(randomBelow(2) + 1), mp = 1, at = 1.0f, df = 1.0f;
        sa = static_cast<float>(randomBelow(2) + 1), sd = 1.5f, gr = 0.3f, sh = 0.5f;
        break;
      // Column D, used by class 4 alone, makes four draws: MP, attack, spell attack and spell
      // defence.
      default:
        hp = 1, mp = static_cast<float>(randomBelow(3) + 1), at = static_cast<float>(randomBelow(3) + 1);
        df = 0.5f, sa = static_cast<float>(randomBelow(3) + 1);
        sd = static_cast<float>(randomBelow(2) + 1), gr = 0.3f, sh = 0.5f;
    }
    seedRandom(77);
    levelUpUnit(u);
    const CharacterRecord& r = u->record;
    EXPECT_EQ(r.level, before.level + 1);
    // The HP and MP maxima are whole numbers and take the growth as an integer, while the other
    // values keep fractions: class 2 gains 1 HP but 0.5 attack.
    EXPECT_EQ(r.hpMax, before.hpMax + static_cast<int32_t>(hp));
    EXPECT_EQ(r.mpMax, before.mpMax + static_cast<int32_t>(mp));
    EXPECT_EQ(r.attack, before.attack + at);
    EXPECT_EQ(r.defence, before.defence + df);
    EXPECT_EQ(r.spellAttack, before.spellAttack + sa);
    EXPECT_EQ(r.spellDefence, before.spellDefence + sd);
    EXPECT_EQ(r.growthValue, before.growthValue + gr);
    EXPECT_EQ(r.spellHitValue, before.spellHitValue + sh);
    EXPECT_EQ(r.meleeHitValue, before.meleeHitValue);
    EXPECT_EQ(r.hp, r.hpMax);
    EXPECT_EQ(r.mp, r.mpMax);
  }
}

TEST_F(Rewards, AtTheTopLevelOnlyTheRefillAndTheBellCome) {
  BattleUnit* u = unitsOfSide(SIDE_PARTY)[0];
  // At LEVEL_MAX the call must leave level and growth alone, yet HP still goes from 3 to its
  // maximum and the bell is requested once.
  u->record.level = LEVEL_MAX;
  u->record.hp = 3;
  const CharacterRecord before = u->record;
  levelUpUnit(u);
  EXPECT_EQ(u->record.level, LEVEL_MAX);
  EXPECT_EQ(u->record.hpMax, before.hpMax);
  EXPECT_EQ(u->record.attack, before.attack);
  EXPECT_EQ(u->record.hp, u->record.hpMax);
  EXPECT_EQ(g_soundRequests[SOUND_BELL].requested, 1u);
}

TEST_F(Rewards, SideZeroRecordsGoBackToTheTableTheirTeamCameFrom) {
  const auto party = unitsOfSide(SIDE_PARTY);
  party[1]->record.hp = 7;
  party[1]->record.experience = 55;
  writeBackAllUnits();
  EXPECT_EQ(g_partyTable[1].hp, 7);
  EXPECT_EQ(g_partyTable[1].experience, 55);
  // A monster's record is written nowhere.
  const CharacterRecord before = g_partyTable[0];
  CharacterRecord monster = unitsOfSide(SIDE_MONSTERS)[0]->record;
  // With the id of a party member, only the record's side can keep it out of the party table.
  monster.id = g_partyTable[0].id;
  writeBackToParty(monster);
  EXPECT_EQ(g_partyTable[0].hp, before.hp);

  // The monster team writes into the roster entries by roster index.
  resetMonsterRoster();
  g_monsterRoster[3].inUse = 1;
  g_monsterRoster[3].record = g_monsterTable[2];
  // A monster fighting for the player stands on side 0, so its record carries SIDE_PARTY. It is
  // teamOnBoard, set below, that sends the write to the roster instead of the party table.
  g_monsterRoster[3].record.side = SIDE_PARTY;
  g_monsterRoster[3].record.rosterIndex = 3;
  battle()->teamOnBoard = TEAM_MONSTERS;
  // This is a copy, so the 12 HP can reach the roster entry only through the write-back.
  CharacterRecord fought = g_monsterRoster[3].record;
  fought.hp = 12;
  writeBackUnitRecord(fought);
  EXPECT_EQ(g_monsterRoster[3].record.hp, 12);
  fought.rosterIndex = 4;  // no entry in use there
  fought.hp = 1;
  writeBackUnitRecord(fought);
  // Entry 4 was cleared by the reset and is not in use, so the write is dropped: its HP stays 0,
  // and entry 3 keeps its 12.
  EXPECT_EQ(g_monsterRoster[4].record.hp, 0);
  EXPECT_EQ(g_monsterRoster[3].record.hp, 12);
}

}  // namespace
