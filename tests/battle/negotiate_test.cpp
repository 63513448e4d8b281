// The negotiate command: talking a monster into leaving by level and draw,
// the paid offer with its prices, roll and forced success, joining the
// roster as a fresh table copy, the full roster's give-up choice and
// release grid, and the name of ten codes kept to its field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle_actions_util.h"
#include "battle/escape.h"
#include "battle/negotiate.h"
#include "battle/team_switch.h"
#include "battle/turn_flow.h"
#include "event/event_runner.h"
#include "event/event_text.h"
#include "render/message_window.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::setKeys;
using battletest::soundRequested;

class Negotiate : public BattleActionTest {
 protected:
  void SetUp() override {
    BattleActionTest::SetUp();
    resetMonsterRoster();
  }
  // A talker facing a monster of level 10, without a battle.
  void placePair() {
    talker = placeCharacter(1, -1, -5);
    monster = placeMonster(3, 3, 5);
    ASSERT_TRUE(talker && monster);
    talker->target = monster;
  }
  static std::vector<uint32_t> said() { return battletest::queuedMessageCodes(); }
  static std::vector<uint32_t> codes(const uint32_t* p, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n && p[i] != 0; ++i) out.push_back(p[i]);
    return out;
  }
  void closeWindow() { ASSERT_TRUE(closeMessages()); }
  void fillRoster() {
    for (int i = 0; i < ROSTER_MAX; ++i) ASSERT_EQ(addTableMonsterToRoster(static_cast<uint32_t>(i % 12)), 1u);
  }
  // Puts the release cursor on a cell and confirms it.
  void confirmCell(int32_t column, int32_t row) {
    g_teamSwitchMenu.column = column;
    g_teamSwitchMenu.row = row;
    setKeys({KEY_RETURN});
    battletest::clearSounds();
    runReleaseGrid(talker);
  }
  BattleUnit* talker = nullptr;
  BattleUnit* monster = nullptr;
};

// Options 1 and 2 succeed only for a higher level, then when the draw of 3
// is 0; a failed option 1 draws one of three refusals.
TEST_F(Negotiate, TalkingSucceedsByLevelAndDrawAndSaysTheMonstersLine) {
  placePair();
  const auto& lines = g_persuadeLines[3];
  for (int32_t level : {10, 11, 30}) {
    for (uint32_t seed = 1; seed < 12; ++seed) {
      for (int option : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed << " option " << option);
        closeWindow();
        talker->record.level = level;
        monster->state = holdUnitIdle;  // back where it stood: the closing frames walk it
        monster->position = platform::Vec3{3, UNIT_GROUND_Y, 5};
        seedRandom(seed);
        const bool higher = level > 10;
        const int first = higher ? randomNext() % 3 : -1;
        const bool success = higher && first == 0;
        const int refusal = randomNext() % 3;
        seedRandom(seed);
        if (option == 1)
          persuadeToLeave(talker);
        else
          pressToLeave(talker);
        if (success) {
          EXPECT_EQ(talker->state, negotiateEndTurn);
          EXPECT_EQ(monster->state, walkOffFleeing);
          EXPECT_EQ(said(), option == 1 ? codes(lines.data() + 30, 10)
                                        : codes(g_pressLines[3].data(), PRESS_LINE_CODES));
        } else if (option == 1) {
          EXPECT_EQ(talker->state, runNegotiateMenu);
          EXPECT_EQ(monster->state, holdUnitIdle);
          EXPECT_EQ(said(), codes(lines.data() + 10 * refusal, 10));
        } else {
          EXPECT_EQ(talker->state, holdUnitIdle);
          EXPECT_EQ(said().size(), 7u);
        }
      }
    }
  }
}

TEST_F(Negotiate, AnOfferNamesADrawnPriceBeforeTheMonstersText) {
  placePair();
  for (uint32_t seed = 1; seed < 8; ++seed) {
    seedRandom(seed);
    const int32_t price = RECRUIT_PRICES[randomNext() % 7];
    seedRandom(seed);
    battletest::clearSounds();
    openRecruitOffer(talker);
    makeRecruitOffer(talker);
    EXPECT_EQ(g_recruitOffer.price, price);
    EXPECT_EQ(talker->state, runRecruitOffer);
    EXPECT_TRUE(soundRequested(SOUND_KURE));
    GlyphLine want{};
    appendNumberGlyphs(&want, price);
    appendGlyphs(&want, g_recruitLines[3].data(), OFFER_TEXT_CODES);
    for (int i = 0; i < MESSAGE_LINE_GLYPHS; ++i) EXPECT_EQ(g_recruitOffer.line.codes[i], want.codes[i]) << i;
  }
}

TEST_F(Negotiate, TwentyNineGoldPaysOnlyTheLowPrices) {
  placePair();
  for (int32_t price : RECRUIT_PRICES) {
    SCOPED_TRACE(price);
    closeWindow();
    g_gold = 29;
    g_recruitOffer = RecruitOffer{};
    g_recruitOffer.price = price;
    battletest::clearSounds();
    payRecruitPrice(talker);
    if (price > 29) {
      EXPECT_EQ(g_gold, 29);
      EXPECT_TRUE(soundRequested(SOUND_FAIL));
      EXPECT_EQ(talker->state, backToNegotiateMenu);
      EXPECT_EQ(said().size(), 7u);
    } else {
      EXPECT_EQ(g_gold, 29 - price);
      EXPECT_TRUE(soundRequested(SOUND_COIN));
    }
  }
  // Declining pays nothing.
  g_gold = 100;
  g_recruitOffer.yesNo = 1;
  payRecruitPrice(talker);
  EXPECT_EQ(g_gold, 100);
  EXPECT_EQ(talker->state, backToNegotiateMenu);
}

// The roll: a die of 6 at a level no higher than the monster's, else 2;
// four failures in a row make the next roll succeed; a success joins only
// when a second draw of 3 is 0.
TEST_F(Negotiate, TheRecruitRollFollowsItsDrawsAndIsForcedAfterFourFailures) {
  placePair();
  for (int32_t level : {10, 11}) {
    for (int32_t failures : {0, 3, 4}) {
      for (uint32_t seed = 1; seed < 25; ++seed) {
        SCOPED_TRACE(testing::Message() << "level " << level << " failures " << failures << " seed " << seed);
        closeWindow();
        resetMonsterRoster();
        talker->record.level = level;
        monster->state = holdUnitIdle;  // back where it stood: the closing frames walk it
        monster->position = platform::Vec3{3, UNIT_GROUND_Y, 5};
        g_recruitOffer = RecruitOffer{};
        g_recruitOffer.failures = failures;
        seedRandom(seed);
        const int die = level <= 10 ? 6 : 2;
        const bool success = randomNext() % die == 0 || failures >= RECRUIT_FORCED_AFTER;
        const bool joins = success && randomNext() % 3 == 0;
        seedRandom(seed);
        rollRecruit(talker);
        if (!success) {
          EXPECT_EQ(talker->state, recruitRetryWait);
          EXPECT_EQ(g_recruitOffer.failures, failures + 1);
          EXPECT_EQ(talker->counter, 30);
        } else {
          EXPECT_EQ(talker->state, negotiateEndTurn);
          EXPECT_EQ(monster->state, joins ? walkOffJoining : walkOffFleeing);
          if (failures >= RECRUIT_FORCED_AFTER) {
            EXPECT_EQ(g_recruitOffer.failures, 0);
          }
        }
      }
    }
  }
}

TEST_F(Negotiate, AFailedRollWaitsThirtyFramesThenMakesANewOffer) {
  placePair();
  talker->counter = 30;
  talker->state = recruitRetryWait;
  for (int i = 0; i < 29; ++i) recruitRetryWait(talker);
  EXPECT_EQ(talker->state, recruitRetryWait);
  recruitRetryWait(talker);
  EXPECT_EQ(talker->state, makeRecruitOffer);
}

// A monster that joins enters the first free entry as a fresh copy of its
// table record, whatever the battle did to it.
TEST_F(Negotiate, AJoiningMonsterWalksOffTheBottomIntoTheRosterAsATableCopy) {
  placePair();
  for (uint32_t id : {0u, 1u, 2u}) addTableMonsterToRoster(id);
  g_monsterRoster[1] = RosterEntry{};  // entry 1 free between used ones
  monster->record.hp = 3;
  monster->record.level = 99;
  monster->record.status = STATUS_POISON;
  battletest::clearSounds();
  recruitJoins(talker);
  EXPECT_TRUE(soundRequested(SOUND_COIN));
  EXPECT_EQ(monster->state, walkOffJoining);
  EXPECT_EQ(said().size(), codes(monster->record.nameGlyphs, 10).size() + 8);
  closeWindow();
  ASSERT_TRUE(runUntil([&] { return battletest::unitsOfSide(SIDE_MONSTERS).empty(); }, 100));
  EXPECT_LT(monster->position.z, -13.9f);
  const RosterEntry& e = g_monsterRoster[1];
  ASSERT_EQ(e.inUse, 1u);
  EXPECT_EQ(e.record.id, 3u);
  EXPECT_EQ(e.record.level, g_monsterTable[3].level);
  EXPECT_EQ(e.record.hp, g_monsterTable[3].hpMax);
  EXPECT_EQ(e.record.status, 0u);
  EXPECT_EQ(e.record.side, SIDE_PARTY);
  EXPECT_EQ(e.record.gold, 0u);
  EXPECT_EQ(e.record.experience, 0);
  EXPECT_EQ(e.record.rosterIndex, 1u);
  EXPECT_EQ(g_rosterCount, 3);
  // The talker had the only monster: its action ends.
  EXPECT_TRUE(runUntil([&] { return talker->state == holdUnitIdle; }, 5));
}

// A name that fills its ten codes has no end code; the line takes those ten
// and nothing of the field after them.
TEST_F(Negotiate, ANameOfTenCodesStaysTenCodesInTheJoinedLine) {
  CharacterRecord r;
  copyCharacterRecord(r, g_monsterTable[3]);
  for (uint32_t& c : r.nameGlyphs) c = 14;
  for (char16_t& c : r.nameText) c = u'Z';
  const uint32_t tail[3] = {20, 21, 22};
  const GlyphLine l = nameFollowedBy(r, tail, 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l.codes[i], 14u) << i;
  EXPECT_EQ(l.codes[10], 20u);
  EXPECT_EQ(l.codes[12], 22u);
  EXPECT_EQ(l.codes[13], 0u);
}

// Four roster monsters flagged and released: the new one joins the first
// freed entry; the roster count drops by two and rises by one.
TEST_F(Negotiate, AFullRosterReleasesFlaggedMonstersAndTheNewOneTakesTheFirstFreedEntry) {
  placePair();
  fillRoster();
  battletest::clearSounds();
  recruitJoins(talker);
  EXPECT_EQ(talker->state, openGiveUpChoice);
  EXPECT_TRUE(soundRequested(SOUND_FAIL));
  EXPECT_EQ(said().size(), 17u);
  closeWindow();
  openGiveUpChoice(talker);
  setKeys({KEY_RETURN});
  runGiveUpChoice(talker);  // answer 0: release
  EXPECT_EQ(talker->state, openReleaseGrid);
  g_monsterRoster[7].chosen = 1;  // cleared when the grid opens
  openReleaseGrid(talker);
  EXPECT_EQ(g_monsterRoster[7].chosen, 0u);
  confirmCell(1, 1);  // entry 2
  confirmCell(1, 2);  // entry 5
  confirmCell(0, 3);  // entry 7, then again: unflagged
  confirmCell(0, 3);
  EXPECT_EQ(g_monsterRoster[2].chosen + g_monsterRoster[5].chosen + g_monsterRoster[7].chosen, 2u);
  confirmCell(0, 0);  // OK
  EXPECT_EQ(talker->state, confirmRelease);
  setKeys({KEY_DOWN});
  confirmRelease(talker);
  setKeys({KEY_RETURN});
  battletest::clearSounds();
  confirmRelease(talker);
  EXPECT_TRUE(soundRequested(SOUND_BELL));
  EXPECT_TRUE(soundRequested(SOUND_PUYO));
  EXPECT_EQ(g_rosterCount, 8);
  EXPECT_EQ(monster->state, walkOffJoining);
  EXPECT_EQ(talker->state, negotiateEndTurn);
  EXPECT_EQ(said().size(), codes(monster->record.nameGlyphs, 10).size() + 8);
  closeWindow();
  battletest::releaseKeys();
  ASSERT_TRUE(runUntil([&] { return battletest::unitsOfSide(SIDE_MONSTERS).empty(); }, 100));
  EXPECT_EQ(g_rosterCount, 9);
  EXPECT_EQ(g_monsterRoster[2].record.id, 3u);
  EXPECT_EQ(g_monsterRoster[5].inUse, 0u);
}

TEST_F(Negotiate, TheReleaseGridsOkNeedsAFlagAndItsCancelGoesBackWithTheFlagsCleared) {
  placePair();
  fillRoster();
  g_monsterRoster[9] = RosterEntry{};
  openReleaseGrid(talker);
  confirmCell(0, 0);  // OK, nothing flagged
  EXPECT_EQ(talker->state, runReleaseGrid);
  EXPECT_TRUE(soundRequested(SOUND_PUYO));
  EXPECT_FALSE(soundRequested(SOUND_FAIL));
  confirmCell(2, 3);  // entry 9: not in use
  EXPECT_TRUE(soundRequested(SOUND_FAIL));
  EXPECT_EQ(g_monsterRoster[9].chosen, 0u);
  confirmCell(1, 0);  // entry 0
  EXPECT_EQ(g_monsterRoster[0].chosen, 1u);
  confirmCell(0, 1);  // cancel
  EXPECT_EQ(talker->state, openGiveUpChoice);
  EXPECT_EQ(g_monsterRoster[0].chosen, 0u);
  // Escape does nothing in the grid or the choice.
  openReleaseGrid(talker);
  setKeys({KEY_ESCAPE});
  runReleaseGrid(talker);
  EXPECT_EQ(talker->state, runReleaseGrid);
  openGiveUpChoice(talker);
  runGiveUpChoice(talker);
  EXPECT_EQ(talker->state, runGiveUpChoice);
  battletest::releaseKeys();
}

TEST_F(Negotiate, GivingTheMonsterUpSendsItAwayWithTheMoneyPaid) {
  placePair();
  fillRoster();
  g_gold = 100;
  openGiveUpChoice(talker);
  setKeys({KEY_DOWN});
  runGiveUpChoice(talker);
  setKeys({KEY_RETURN});
  runGiveUpChoice(talker);
  EXPECT_EQ(talker->state, openGiveUpConfirm);
  openGiveUpConfirm(talker);
  runGiveUpConfirm(talker);  // answer 0: back to the choice
  EXPECT_EQ(talker->state, openGiveUpChoice);
  openGiveUpConfirm(talker);
  talker->choiceCursor = 1;
  runGiveUpConfirm(talker);
  EXPECT_EQ(monster->state, walkOffFleeing);
  EXPECT_EQ(talker->state, negotiateEndTurn);
  EXPECT_EQ(g_gold, 100);
  EXPECT_EQ(countRosterMonsters(), ROSTER_MAX);
  battletest::releaseKeys();
}

// In a battle against two monsters: the one persuaded walks off the top,
// the talker gets its command menu again in the same turn; a failed press
// ends the turn and the monsters act next.
TEST_F(Negotiate, APersuadedMonsterLeavesAndTheTalkerChoosesAgain) {
  setParty({1});
  g_partyTable[0].level = 50;
  startRandomBattle();
  BattleUnit* u = waitForCommandMenu();
  ASSERT_NE(u, nullptr);
  while (battletest::unitsOfSide(SIDE_MONSTERS).size() > 2) {
    BattleUnit* extra = battletest::unitsOfSide(SIDE_MONSTERS).back();
    extra->alive = 0;
    frames(1);
  }
  ASSERT_EQ(battletest::unitsOfSide(SIDE_MONSTERS).size(), 2u);
  u = waitForCommandMenu();
  ASSERT_NE(u, nullptr);
  chooseCommand(u, COMMAND_NEGOTIATE);
  ASSERT_NE(waitForState(chooseNegotiateTarget), nullptr);
  press(KEY_RETURN);
  ASSERT_EQ(u->state, runNegotiateMenu);
  BattleUnit* target = u->target;
  ASSERT_NE(target, nullptr);
  press(KEY_DOWN);  // option 1
  // Draws until one succeeds: each failure says a line and the menu stays.
  bool left = false;
  for (int attempt = 0; attempt < 20 && !left; ++attempt) {
    press(KEY_RETURN);
    left = u->state == negotiateEndTurn;
    ASSERT_TRUE(closeMessages());
  }
  ASSERT_TRUE(left);
  ASSERT_TRUE(runUntil([&] { return battletest::unitsOfSide(SIDE_MONSTERS).size() == 1; }, 200));
  ASSERT_TRUE(runUntil([&] { return u->state == runCommandMenu; }, 5));
  EXPECT_EQ(battle()->currentUnit, u);
  ASSERT_EQ(waitForCommandMenu(40), u);  // once the camera has zoomed out
  // Pressing the last one: on a failure the monsters act next.
  chooseCommand(u, COMMAND_NEGOTIATE);
  ASSERT_NE(waitForState(chooseNegotiateTarget), nullptr);
  press(KEY_RETURN);
  press(KEY_DOWN);
  press(KEY_DOWN);  // option 2
  for (uint32_t seed = 1; seed < 100; ++seed) {
    seedRandom(seed);
    if (randomNext() % 3 != 0) {
      seedRandom(seed);
      break;
    }
  }
  press(KEY_RETURN);
  EXPECT_EQ(u->state, holdUnitIdle);
  EXPECT_EQ(battle()->firstSide, SIDE_MONSTERS);
  ASSERT_TRUE(closeMessages());
  BattleUnit* last = battletest::unitsOfSide(SIDE_MONSTERS)[0];
  EXPECT_TRUE(runUntil([&] { return battle()->currentUnit == last; }, 200));
}

TEST_F(Negotiate, AScriptedBattleRefusesTheCommand) {
  setParty({1});
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  const char text[] = "#15,1,0,8,5,#99,";
  std::memcpy(g_eventTexts, text, sizeof text - 1);
  g_eventCount = 1;
  ASSERT_EQ(startEvent(1), 1);
  ASSERT_TRUE(runUntil(battletest::battleRunning, 5));
  ASSERT_TRUE(runUntil(battletest::messageOpen, 80));
  ASSERT_TRUE(closeMessages());
  BattleUnit* u = waitForCommandMenu();
  ASSERT_NE(u, nullptr);
  chooseCommand(u, COMMAND_NEGOTIATE, true);
  EXPECT_TRUE(soundRequested(SOUND_FAIL));
  EXPECT_EQ(u->state, runCommandMenu);
}

}  // namespace
