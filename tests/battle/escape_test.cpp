// The escape command: the probe line below each party unit, the turn list
// of the units that follow the acting one, the refusal in a scripted
// battle, a blocked escape that hands the turn to the monsters, and a
// completed one that ends the battle without rewards.
#include <gtest/gtest.h>

#include "battle/battle_actions_util.h"
#include "battle/battle_camera.h"
#include "battle/escape.h"
#include "battle/turn_flow.h"
#include "core/settings.h"
#include "render/message_window.h"
#include "state/party.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::unitsOfSide;

using Escape = BattleActionTest;

TEST_F(Escape, AUnitOfTheOtherSideCloseToAProbePointBlocksTheLine) {
  struct Case {
    const char* what;
    float partyX, partyZ;
    bool teammate;
    float otherX, otherZ;
    bool blocked;
  };
  const Case cases[] = {
      {"a monster straight below", 1, -3, false, 1, -11, true},
      {"a monster past the edge, seen by the last probe", 1, -13, false, 1, -15.5f, true},
      {"a monster 2.0 to the side of a probe point", 1, -3, false, 3, -7, false},
      {"a monster 1.9 to the side", 1, -3, false, 2.9f, -7, true},
      {"a monster above the unit", 1, -3, false, 1, 1, false},
      {"a teammate straight below", 1, -3, true, 1, -7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    killAllTasks();
    BattleUnit* unit = placeCharacter(1, c.partyX, c.partyZ);
    if (c.teammate)
      placeCharacter(3, c.otherX, c.otherZ);
    else
      placeMonster(0, c.otherX, c.otherZ);
    EXPECT_EQ(isEscapeLineBlocked(unit, ESCAPE_HEADING), c.blocked ? 1u : 0u);
  }
}

// At most four party units stand on the arena: the other three follow the
// acting one in slot order, wrapping, and no message box shows.
TEST_F(Escape, TheOtherPartyUnitsFollowTheActingOneInSlotOrder) {
  setParty({1, 3, 5, 7});
  startRandomBattle();
  const auto party = unitsOfSide(SIDE_PARTY);
  ASSERT_EQ(party.size(), 4u);
  buildPartyTurnList(battle(), party[2]);
  EXPECT_EQ(battle()->turnList[0], party[3]);
  EXPECT_EQ(battle()->turnList[1], party[0]);
  EXPECT_EQ(battle()->turnList[2], party[1]);
  for (int i = 3; i < TURN_LIST_MAX; ++i) EXPECT_EQ(battle()->turnList[i], nullptr) << i;
  EXPECT_TRUE(h.window.messages.empty());
}

TEST_F(Escape, AScriptedBattleRefusesTheCommand) {
  startRandomBattle();
  battle()->scripted = 1;
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  chooseCommand(unit, COMMAND_ESCAPE, true);
  EXPECT_TRUE(battletest::soundRequested(SOUND_FAIL));
  EXPECT_EQ(unit->state, runCommandMenu);
  EXPECT_EQ(battle()->escaping, 0u);
}

TEST_F(Escape, NoInThePromptGoesBackToTheMenu) {
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  chooseCommand(unit, COMMAND_ESCAPE);
  ASSERT_EQ(unit->state, confirmEscape);
  press(KEY_RETURN);
  EXPECT_EQ(unit->state, runCommandMenu);
  EXPECT_EQ(battle()->escaping, 0u);
}

TEST_F(Escape, ABlockedLineCostsTheTurnAndTheMonstersActNext) {
  startRandomBattle();
  BattleUnit* unit = waitForCommandMenu();
  ASSERT_NE(unit, nullptr);
  const auto monsters = unitsOfSide(SIDE_MONSTERS);
  ASSERT_FALSE(monsters.empty());
  monsters[0]->position = platform::Vec3{unitsOfSide(SIDE_PARTY)[1]->position.x, UNIT_GROUND_Y, -11};
  chooseCommand(unit, COMMAND_ESCAPE);
  press(KEY_DOWN);
  tap(KEY_RETURN);
  EXPECT_TRUE(battletest::soundRequested(SOUND_ERROR));
  EXPECT_EQ(unit->state, failEscape);
  ASSERT_TRUE(battletest::messageOpen());
  ASSERT_TRUE(closeMessages());
  ASSERT_TRUE(runUntil([&] { return battle()->currentUnit && battle()->currentUnit != unit; }, 200));
  EXPECT_EQ(battle()->firstSide, SIDE_MONSTERS);
  EXPECT_EQ(battle()->currentUnit->record.side, SIDE_MONSTERS);
  EXPECT_EQ(battle()->escaping, 0u);
}

// With the camera option off the acting unit walks in the frame after the
// choice; with it on the camera first goes back to the centre.
TEST_F(Escape, AnEscapedBattleEndsWithoutRewardsAndWritesThePartyBack) {
  for (uint32_t option : {0u, 1u}) {
    SCOPED_TRACE(option);
    killAllTasks();
    float x = 3.0f, z = 2.0f;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 270.0f, SPAWN_WALK), 1);
    setParty({1, 3});
    g_battleOption = option;
    g_gold = 100;
    startRandomBattle();
    BattleUnit* unit = waitForCommandMenu();
    ASSERT_NE(unit, nullptr);
    unit->record.hp = 77;
    const uint32_t id = unit->record.id;
    chooseCommand(unit, COMMAND_ESCAPE);
    press(KEY_DOWN);
    tap(KEY_RETURN);
    EXPECT_EQ(battle()->escaping, 1u);
    const float z0 = unit->position.z;
    if (option == 0) {
      EXPECT_EQ(unit->state, walkOffEscaping);
      frames(1);
      EXPECT_EQ(unit->position.z, z0 - 0.5f);
    } else {
      EXPECT_EQ(unit->state, holdUnitIdle);
      EXPECT_EQ(battle()->state, panToCurrentUnit);
      ASSERT_TRUE(runUntil([&] { return unit->state == walkOffEscaping; }, 200));
      EXPECT_EQ(battle()->cameraTarget[0], 0.0f);
      EXPECT_EQ(battle()->cameraTarget[2], 0.0f);
    }
    ASSERT_TRUE(runUntil(battletest::messageOpen, 600));
    EXPECT_TRUE(unitsOfSide(SIDE_PARTY).empty());
    ASSERT_TRUE(closeMessages());
    ASSERT_TRUE(runUntil([] { return !battletest::battleRunning(); }, 100));
    EXPECT_EQ(g_gold, 100);
    for (int i = 0; i < g_partyCount; ++i)
      if (g_partyTable[i].id == id) {
        EXPECT_EQ(g_partyTable[i].hp, 77);
      }
    EXPECT_EQ(g_taskPool[0].updateOn, 1u);  // the field runs again
  }
  g_battleOption = 1;
}

}  // namespace
