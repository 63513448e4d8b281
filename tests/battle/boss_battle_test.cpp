// A scripted boss battle played on the headless harness: an event of our
// own starts it with script command 15 (the boss イプシロン, a spinning オーク
// and a 精霊 with claws far in the corner); the party hands its turns to
// auto battle on the first menu and every message is paged on. The test
// sets the units' strength so that the battle ends in reasonable time: a
// weak boss, a hardy 精霊 (the last monster standing, which calls for
// help), strong party blows, and for the loss a party with little HP.
// Won: the script goes on and ends on the field. Lost: the title screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "battle/battle_actions_util.h"
#include "battle/enemy_tactics.h"
#include "battle/party_tactics.h"
#include "battle/spin_attack.h"
#include "battle/summons.h"
#include "battle/turn_flow.h"
#include "core/util.h"
#include "event/event_runner.h"
#include "field/map_data.h"

namespace {

using battletest::BattleActionTest;
using battletest::unitsOfSide;

constexpr const char* BOSS_SCRIPT = "#15,3,12,8,4,11,9,6,0,3,3,#99,";

struct Strength {
  int32_t bossHp;
  int32_t partyHp;  // at most
  float partyAttack;
  int32_t spiritHp;
};

// What the battle showed on its way.
struct BossBattleLog {
  bool summoned = false, spun = false, helped = false;
  size_t mostMonsters = 0;
  bool won = false, lost = false;
};

class BossBattle : public BattleActionTest {
 protected:
  void startBossEvent() {
    g_eventCount = 1;
    std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
    std::memcpy(g_eventTexts, BOSS_SCRIPT, std::strlen(BOSS_SCRIPT));
    ASSERT_EQ(startEvent(1), 1);
  }
  static void setStrength(const Strength& s) {
    for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) {
      if (u->record.id == 12) u->record.hp = s.bossHp;
      if (u->record.id == 0) u->record.hp = u->record.hpMax = s.spiritHp;
    }
    for (BattleUnit* u : unitsOfSide(SIDE_PARTY)) {
      u->record.hp = std::min(u->record.hp, s.partyHp);
      u->record.attack = s.partyAttack;
    }
  }
  // Plays the battle to the field or the title.
  BossBattleLog play(const Strength& strength) {
    BossBattleLog log;
    bool started = false, autoChosen = false;
    for (int f = 0; f < 20000; ++f) {
      if (!started && battletest::battleRunning()) {
        setStrength(strength);
        started = true;
      }
      if (battletest::messageOpen() && g_frameCounter % 2 == 0) {
        press(KEY_RETURN);
        continue;
      }
      if (BattleUnit* u = battletest::runningUnitIn(runCommandMenu); u && !autoChosen) {
        chooseCommand(u, COMMAND_AUTO);
        press(KEY_DOWN);
        press(KEY_RETURN);
        autoChosen = true;
        continue;
      }
      frames(1);
      for (BattleUnit* u : unitsOfSide(SIDE_MONSTERS)) {
        log.summoned = log.summoned || u->state == summonRise;
        log.spun = log.spun || u->state == spinFire;
        log.helped = log.helped || u->state == reinforcementWalkIn;
      }
      log.mostMonsters = std::max(log.mostMonsters, unitsOfSide(SIDE_MONSTERS).size());
      if (started && !battletest::battleRunning()) {
        log.lost = g_taskPool[SLOT_TITLE_SCREEN].inUse != 0;
        log.won = !log.lost;
        break;
      }
    }
    return log;
  }
};

TEST_F(BossBattle, WonWithSummonsASpinAndACallForHelp) {
  setParty({1, 3, 0, 2});
  const int64_t gold = g_gold;
  seedRandom(51);
  startBossEvent();
  const BossBattleLog log = play({60, 999, 250, 800});
  EXPECT_TRUE(log.summoned);
  EXPECT_TRUE(log.spun);
  EXPECT_TRUE(log.helped);
  EXPECT_LE(log.mostMonsters, 6u);
  ASSERT_TRUE(log.won);
  ASSERT_TRUE(runUntil([] { return eventRunnerWork() == nullptr; }, 10));  // the script ended
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
  // The listed monsters count at the set-up and again when beaten, the help
  // when it came and when beaten.
  const int64_t listed = g_monsterTable[11].gold + g_monsterTable[0].gold;
  EXPECT_GE(g_gold - gold, 2 * listed + 2 * g_monsterTable[0].gold);
}

TEST_F(BossBattle, LostWithSummonsAndASpinEndsOnTheTitle) {
  setParty({1, 3, 0, 2});
  seedRandom(1);
  startBossEvent();
  const BossBattleLog log = play({60, 40, 250, 800});
  EXPECT_TRUE(log.summoned);
  EXPECT_TRUE(log.spun);
  EXPECT_LE(log.mostMonsters, 6u);
  ASSERT_TRUE(log.lost);
  EXPECT_FALSE(g_taskPool[0].inUse);
}

}  // namespace
