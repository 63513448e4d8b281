// Replays of key scripts on the headless harness with the data set, from
// start-up through a piece of play, checked at points on the way and at
// the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/negotiate.h"
#include "battle/team_switch.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/event_runner.h"
#include "field/field_enemies.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "harness/harness.h"
#include "sound/sound.h"
#include "menu/command_menu.h"
#include "render/resources.h"
#include "menu/item_menu.h"
#include "menu/magic_menu.h"
#include "menu/order_menu.h"
#include "menu/roster_screen.h"
#include "menu/status_menu.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
      const std::string bytes = harness::readFile(std::string(NV_DATA_DIR) + "/" + name);
      ASSERT_FALSE(bytes.empty()) << name;
      h.writeFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  }
  // The start-up seed of the battle scripts: the tower's first battle is
  // one monster (一角獣, no weapon to flee or call for help with) that acts
  // first and strikes ペリナール.
  static constexpr uint32_t BATTLE_SEED = 90;
  // The seed of the auto battle: the first battle is six monsters, and the
  // party acts first.
  static constexpr uint32_t AUTO_BATTLE_SEED = 12348;
  // The script's keys, or only those of its lines before `cut` when given.
  void play(const char* scriptName, const char* cut = nullptr) {
    platform::KeyScript script;
    std::string error;
    std::string text = harness::readFile(std::string(NV_REPLAY_DIR) + "/" + scriptName);
    if (cut) text = text.substr(0, text.find(cut));
    ASSERT_TRUE(platform::parseKeyScript(text, &script, &error)) << error;
    h.playKeyScript(script);
    ASSERT_EQ(h.boot(), 1);
  }
  // Runs up to and including frame n (counted from start-up).
  void runTo(uint32_t frame) {
    ASSERT_LT(g_frameCounter, frame);
    const int frames = static_cast<int>(frame - g_frameCounter);
    ASSERT_EQ(h.step(frames), frames);
  }
  static int32_t walkerCell(int i) {
    if (!g_taskPool[i].inUse || g_taskPool[i].group != GROUP_PARTY_WALKER) return -1;
    const WalkerWork* w = taskWork<WalkerWork>(&g_taskPool[i]);
    return cellIndexAt(w->x, w->z);
  }
  static int32_t cell(int32_t col, int32_t row) { return row * g_mapWidth + col; }
  // The live battle unit of the side whose record has the id, else null.
  static BattleUnit* unitWithId(uint32_t side, uint32_t id) {
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (BattleUnit* u = unitInSlot(s); u && u->record.side == side && u->record.id == id) return u;
    return nullptr;
  }
  static int unitsOnSide(uint32_t side) {
    int n = 0;
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (const BattleUnit* u = unitInSlot(s); u && u->record.side == side) ++n;
    return n;
  }
  // The party unit with the id (a failure and a blank unit when none is).
  static const BattleUnit& partyUnit(uint32_t id) {
    static const BattleUnit none{};
    const BattleUnit* u = unitWithId(SIDE_PARTY, id);
    if (!u) ADD_FAILURE() << "no party unit " << id;
    return u ? *u : none;
  }
  // The HP of the party member with the id, or -1.
  static int32_t memberHp(uint32_t id) {
    for (int32_t i = 0; i < g_partyCount; ++i)
      if (g_partyTable[i].id == id) return g_partyTable[i].hp;
    return -1;
  }
  // The way every battle script begins: the tamer's monsters, the tower, and
  // the first battle on its ground floor.
  void playToTheFirstBattle() {
    runTo(160);
    EXPECT_EQ(countRosterMonsters(), 4);
    EXPECT_EQ(g_eventFlags[6], 1u);
    const uint32_t lent[4] = {0, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g_monsterRoster[i].record.id, lent[i]) << i;
      EXPECT_EQ(g_monsterRoster[i].record.side, SIDE_PARTY) << i;
      EXPECT_EQ(g_monsterRoster[i].record.rosterIndex, static_cast<uint32_t>(i)) << i;
      EXPECT_EQ(g_monsterRoster[i].record.gold, 0u) << i;
    }
    runTo(500);
    EXPECT_EQ(g_currentMap, 1);
    ASSERT_NE(battleState(), nullptr);
    runTo(727);
    const BattleUnit* acting = battleState()->currentUnit;
    ASSERT_NE(acting, nullptr);
    EXPECT_EQ(acting->record.id, 4u);
    EXPECT_EQ(acting->state, runCommandMenu);
    EXPECT_EQ(partyUnit(4).record.hp, 140);  // the monster struck first
  }
  static bool fieldRuns() {
    return battleState() == nullptr && g_taskPool[0].inUse && g_taskPool[0].updateOn;
  }

  harness::GameHarness h;
};

TEST_F(Replay, NewGameWalksIntoTheTowerAndBackThenOpensTheChest) {
  play("new_game.keys");

  runTo(4);
  EXPECT_EQ(g_taskPool[SLOT_TITLE_SCREEN].inUse, 1u);

  // The set-up event has put the party on map 0 and types the welcome.
  runTo(39);
  EXPECT_EQ(g_currentMap, 0);
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_LT(eventRunnerWork()->typeLine, 3u);
  EXPECT_EQ(eventRunnerWork()->portrait, 0);
  EXPECT_EQ(walkerCell(0), cell(9, 11));
  runTo(40);  // Return shows the page whole without turning it
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_EQ(eventRunnerWork()->typeLine, 3u);
  const uint32_t firstCode = eventRunnerWork()->shownLines[0].codes[0];
  runTo(50);  // turned: the second page types
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_NE(eventRunnerWork()->sourceLines[0].codes[0], firstCode);

  // The event is over and the party walks.
  runTo(69);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  EXPECT_EQ(g_eventFlags[0], 1u);
  runTo(99);
  EXPECT_EQ(walkerCell(0), cell(12, 11));

  // At the door the question waits.
  runTo(185);
  EXPECT_EQ(walkerCell(0), cell(12, 3));
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_EQ(eventRunnerWork()->choice, 0);

  // Yes: through the fades onto the tower's ground floor.
  runTo(320);
  EXPECT_EQ(g_currentMap, 1);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  EXPECT_FALSE(taskGroupExists(GROUP_WARP));
  for (int i = 0; i < WALKER_COUNT; ++i) EXPECT_EQ(walkerCell(i), cell(5, 6)) << "walker " << i;
  ASSERT_EQ(g_partyCount, 4);
  const uint32_t ids[4] = {4, 1, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_partyTable[i].id, ids[i]) << i;
  for (int f = 0; f < EVENT_FLAG_COUNT; ++f) EXPECT_EQ(g_eventFlags[f], f == 0 ? 1u : 0u) << "flag " << f;
  EXPECT_EQ(g_gold, START_GOLD);

  // Down the stairs: back on the grassland in front of the door, facing
  // away from it, and the set-up event does not run again.
  runTo(420);
  EXPECT_EQ(g_currentMap, 0);
  EXPECT_EQ(walkerCell(0), cell(12, 4));
  EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[0])->heading, 270);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  EXPECT_FALSE(g_taskPool[SLOT_AUTO_RUN_EVENT].inUse);

  // Over the bridge to the chest's side: it gives its 500 gold once.
  runTo(546);
  EXPECT_EQ(walkerCell(0), cell(18, 10));
  runTo(552);
  EXPECT_EQ(g_gold, START_GOLD + 500);
  EXPECT_EQ(g_eventFlags[1], 1u);
  EXPECT_EQ(g_cellAttr[cell(18, 11)], CELL_FREE);
  for (int s = 0; s < TASK_SLOT_COUNT; ++s)
    EXPECT_FALSE(g_taskPool[s].inUse && g_taskPool[s].tag == 5) << "slot " << s;
  EXPECT_TRUE(g_taskPool[SLOT_MESSAGE_WINDOW].inUse);
  runTo(570);
  EXPECT_FALSE(g_taskPool[SLOT_MESSAGE_WINDOW].inUse);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  EXPECT_EQ(g_gold, START_GOLD + 500);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, AGameSavedOnTheFieldLoadsBackWhereItWasSaved) {
  play("save_and_load.keys");
  runTo(99);
  ASSERT_EQ(walkerCell(0), cell(12, 11));
  runTo(139);
  EXPECT_EQ(h.window.messages.size(), 0u);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);  // the field runs again
  runTo(169);
  EXPECT_EQ(walkerCell(0), cell(12, 8));
  g_gold = 1234;  // changed after saving: the load brings 2000 back
  runTo(240);
  EXPECT_EQ(g_currentMap, 0);
  EXPECT_EQ(walkerCell(0), cell(12, 11));
  EXPECT_EQ(g_gold, START_GOLD);
  EXPECT_EQ(g_eventFlags[0], 1u);
  ASSERT_EQ(g_partyCount, 4);
  EXPECT_EQ(g_partyTable[0].id, 4u);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  EXPECT_EQ(g_taskPool[SLOT_SAVE_LOAD_SCREEN].inUse, 0u);
  EXPECT_EQ(h.window.messages.size(), 0u);
  // The save went into the test's own folder, not the data set's.
  EXPECT_TRUE(std::filesystem::exists(h.dir() + "/save0.dat"));
  for (const auto& entry : std::filesystem::directory_iterator(NV_DATA_DIR))
    EXPECT_NE(entry.path().filename().string().rfind("save", 0), 0u) << entry.path();
}

TEST_F(Replay, ABattleIsWonWithAMedicineAndGuards) {
  h.clock.wall = BATTLE_SEED;
  play("battle_items_guard.keys");
  playToTheFirstBattle();
  runTo(792);  // the medicine: back to her whole 150, one fewer in slot 0
  EXPECT_EQ(partyUnit(4).record.hp, 150);
  EXPECT_EQ(g_inventory[0].itemId, 0u);
  EXPECT_EQ(g_inventory[0].count, 3);
  runTo(946);
  EXPECT_FLOAT_EQ(partyUnit(1).guardBonus, 80.0f / 3.0f);
  runTo(1076);
  for (uint32_t id : {0u, 2u}) EXPECT_GT(partyUnit(id).guardBonus, 0.0f) << id;
  runTo(1372);
  EXPECT_EQ(unitsOnSide(SIDE_MONSTERS), 0);
  EXPECT_EQ(g_gold, START_GOLD + 20);
  runTo(1420);
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(memberHp(4), 140);  // struck again after the medicine
  EXPECT_EQ(g_inventory[0].count, 3);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, ABattleIsWonWithSpells) {
  h.clock.wall = BATTLE_SEED;
  play("battle_spells.keys");
  playToTheFirstBattle();
  runTo(797);  // いやし paid for
  EXPECT_EQ(partyUnit(4).record.mp, 240);
  EXPECT_EQ(partyUnit(4).record.hp, 140);
  runTo(890);  // its sparkle gone, ペリナール whole again
  EXPECT_EQ(partyUnit(4).record.hp, 150);
  runTo(1047);  // ほのお paid for, its projectile under way
  EXPECT_EQ(partyUnit(0).record.mp, 390);
  EXPECT_EQ(unitsOnSide(SIDE_MONSTERS), 1);
  runTo(1180);  // the hit applied once the visual and pop-ups are over
  ASSERT_NE(unitWithId(SIDE_MONSTERS, 2), nullptr);
  EXPECT_EQ(unitWithId(SIDE_MONSTERS, 2)->record.hp, 0);
  runTo(1255);
  EXPECT_EQ(unitsOnSide(SIDE_MONSTERS), 0);
  EXPECT_EQ(g_gold, START_GOLD + 20);
  runTo(1300);
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(memberHp(4), 150);
  for (int32_t i = 0; i < g_partyCount; ++i) {
    const CharacterRecord& r = g_partyTable[i];
    EXPECT_EQ(r.mp, r.id == 4 ? 240 : r.id == 0 ? 390 : g_characterTable[r.id].mpMax) << r.id;
  }
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, AMonsterRecruitedInBattleIsInTheRosterOnTheField) {
  h.clock.wall = BATTLE_SEED;
  play("battle_recruit.keys");
  playToTheFirstBattle();
  runTo(808);  // the first offer
  ASSERT_NE(battleState(), nullptr);
  EXPECT_EQ(battleState()->currentUnit->state, runRecruitOffer);
  runTo(816);  // declined: nothing paid
  EXPECT_EQ(g_gold, START_GOLD);
  runTo(856);  // the third price paid, and the roll failed
  EXPECT_EQ(g_gold, START_GOLD - 20);
  EXPECT_EQ(g_recruitOffer.failures, 1);
  runTo(895);  // the fourth paid: the monster agrees to join
  EXPECT_EQ(g_gold, START_GOLD - 20 - 45);
  EXPECT_TRUE(g_taskPool[SLOT_MESSAGE_WINDOW].inUse);
  EXPECT_EQ(countRosterMonsters(), 4);
  runTo(970);  // it has walked off the bottom into the roster
  EXPECT_EQ(unitsOnSide(SIDE_MONSTERS), 0);
  EXPECT_EQ(countRosterMonsters(), 5);
  const RosterEntry& e = g_monsterRoster[4];
  ASSERT_EQ(e.inUse, 1u);
  EXPECT_EQ(e.record.id, 2u);
  EXPECT_EQ(e.record.side, SIDE_PARTY);
  EXPECT_EQ(e.record.hp, g_monsterTable[2].hpMax);
  EXPECT_EQ(e.record.rosterIndex, 4u);
  EXPECT_EQ(e.record.gold, 0u);
  runTo(1030);  // won without rewards: a monster that joins gives none
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(g_gold, START_GOLD - 65);
  runTo(1110);
  h.graphics.clearLog();
  runTo(1111);  // the roster screen on its new entry, with its name
  ASSERT_NE(rosterScreenWork(), nullptr);
  EXPECT_EQ(rosterScreenWork()->cursor, 5);
  EXPECT_EQ(rosterScreenWork()->rows[5], 4);
  // Its name on its row and in the details beside the list.
  const TexelRect& name = g_monsterTable[2].nameLabelRect;
  int drawn = 0;
  for (const platform::RecordedDraw& d : h.graphics.draws)
    drawn += d.kind == platform::DrawKind::Screen &&
                     std::fabs(d.screen[0].u * 2048.0f - name.left) < 0.01f &&
                     std::fabs(d.screen[0].v * 2048.0f - name.top) < 0.01f
                 ? 1
                 : 0;
  EXPECT_EQ(drawn, 2);
  runTo(1140);
  EXPECT_EQ(rosterScreenWork(), nullptr);
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(countRosterMonsters(), 5);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, ABattleIsEscapedWithoutRewards) {
  h.clock.wall = BATTLE_SEED;
  play("battle_escape.keys");
  playToTheFirstBattle();
  runTo(761);
  EXPECT_EQ(battleState()->escaping, 1u);
  runTo(860);
  EXPECT_EQ(unitsOnSide(SIDE_PARTY), 0);
  EXPECT_EQ(unitsOnSide(SIDE_MONSTERS), 1);
  EXPECT_TRUE(g_taskPool[SLOT_MESSAGE_WINDOW].inUse);
  runTo(890);
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(g_currentMap, 1);
  EXPECT_EQ(walkerCell(0), cell(5, 6));
  EXPECT_EQ(g_gold, START_GOLD);
  EXPECT_EQ(memberHp(4), 140);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, TheMonsterTeamIsCalledInAndSentBack) {
  h.clock.wall = BATTLE_SEED;
  play("battle_team_switch.keys");
  playToTheFirstBattle();
  runTo(796);
  EXPECT_EQ(countChosenMonsters(), 2);
  EXPECT_TRUE(g_monsterRoster[0].chosen && g_monsterRoster[1].chosen);
  runTo(806);
  EXPECT_EQ(g_monsterTeamCount, 2);
  EXPECT_EQ(battleState()->swapPhase, static_cast<uint32_t>(SWAP_LEAVING));
  runTo(940);  // the characters are gone, the monster team walks in
  EXPECT_EQ(battleState()->teamOnBoard, static_cast<uint32_t>(TEAM_MONSTERS));
  EXPECT_EQ(battleState()->swapPhase, static_cast<uint32_t>(SWAP_ARRIVING));
  EXPECT_NE(unitWithId(SIDE_PARTY, 0), nullptr);
  EXPECT_NE(unitWithId(SIDE_PARTY, 3), nullptr);
  EXPECT_EQ(unitsOnSide(SIDE_PARTY), 2);
  EXPECT_EQ(memberHp(4), 140);  // written back as she walked off
  runTo(1027);
  EXPECT_EQ(battleState()->swapPhase, static_cast<uint32_t>(SWAP_NONE));
  const BattleUnit* acting = battleState()->currentUnit;
  ASSERT_NE(acting, nullptr);
  EXPECT_EQ(acting->record.classId, 5u);
  EXPECT_EQ(acting->state, runCommandMenu);
  runTo(1061);
  EXPECT_EQ(battleState()->swapPhase, static_cast<uint32_t>(SWAP_LEAVING));
  runTo(1145);  // the monster team is back in the roster, the characters walk in
  EXPECT_EQ(battleState()->teamOnBoard, static_cast<uint32_t>(TEAM_CHARACTERS));
  EXPECT_EQ(unitsOnSide(SIDE_PARTY), 4);
  EXPECT_EQ(g_monsterRoster[0].record.hp, 40);
  EXPECT_EQ(g_monsterRoster[1].record.hp, 50);
  runTo(1308);
  EXPECT_EQ(battleState()->swapPhase, static_cast<uint32_t>(SWAP_NONE));
  for (uint32_t id : {4u, 1u, 0u, 2u}) {
    const BattleUnit* u = unitWithId(SIDE_PARTY, id);
    ASSERT_NE(u, nullptr) << id;
    EXPECT_EQ(groundDistance(u->position, u->home), 0.0f) << id;
  }
  runTo(1500);
  EXPECT_TRUE(fieldRuns());
  EXPECT_EQ(g_gold, START_GOLD + 20);
  EXPECT_EQ(countRosterMonsters(), 4);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, TheFirstRandomBattleIsWonWithTheAttackCommand) {
  h.clock.wall = BATTLE_SEED;
  play("first_battle.keys");
  runTo(330);
  ASSERT_EQ(g_currentMap, 1);
  CharacterRecord before[PARTY_MAX];
  for (int i = 0; i < PARTY_MAX; ++i) before[i] = g_partyTable[i];
  EXPECT_FALSE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);

  // The eighth step on the floor starts the encounter, then the battle.
  runTo(430);
  ASSERT_TRUE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  int party = 0, monsters = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s)) (u->record.side == SIDE_PARTY ? party : monsters) += 1;
  EXPECT_EQ(party, 4);
  EXPECT_EQ(monsters, 1);
  EXPECT_EQ(g_gold, START_GOLD);

  runTo(786);
  EXPECT_FALSE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  EXPECT_FALSE(taskGroupExists(UNIT_GROUP));
  EXPECT_EQ(g_gold, START_GOLD + 20);
  int32_t lost = 0;
  for (int i = 0; i < PARTY_MAX; ++i) {
    EXPECT_EQ(g_partyTable[i].id, before[i].id);
    EXPECT_EQ(g_partyTable[i].experience, before[i].experience + 20) << i;
    EXPECT_EQ(g_partyTable[i].level, before[i].level) << i;
    lost += before[i].hp - g_partyTable[i].hp;
  }
  EXPECT_EQ(lost, 10);  // the monster's one hit: the least damage
  EXPECT_EQ(g_currentMap, 1);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);

  // The party walks on.
  const int32_t cellBefore = walkerCell(0);
  runTo(805);
  EXPECT_EQ(walkerCell(0), cellBefore - g_mapWidth);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

// The walk of first_battle.keys with a party weakened by the test: one
// member with 1 HP and no attack, so the monster wins.
TEST_F(Replay, ALostBattleEndsOnTheTitleWithItsMusic) {
  h.clock.wall = BATTLE_SEED;
  play("first_battle.keys", "476 Return");
  runTo(330);
  g_partyCount = 1;
  g_partyTable[0].hp = 1;
  g_partyTable[0].attack = 0;
  runTo(430);
  ASSERT_TRUE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  // Every page is turned, every member attacks the first foe.
  bool titleOpened = false;
  for (int frame = 0; frame < 3000 && !titleOpened; ++frame) {
    bool press = g_frameCounter % 2 == 0 && g_taskPool[SLOT_MESSAGE_WINDOW].inUse;
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (const BattleUnit* u = unitInSlot(s); u && g_taskPool[s].updateOn && g_frameCounter % 2 == 0 &&
                                               (u->state == runCommandMenu || u->state == chooseAttackTarget))
        press = true;
    if (press) h.holdKeysInFrame(g_frameCounter + 1, {KEY_RETURN});
    ASSERT_EQ(h.step(1), 1);
    titleOpened = g_taskPool[SLOT_TITLE_SCREEN].inUse != 0;
    ASSERT_TRUE(titleOpened || g_taskPool[SLOT_BATTLE_CONTROLLER].inUse) << "the battle ended on the field";
  }
  ASSERT_TRUE(titleOpened);
  EXPECT_FALSE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  EXPECT_FALSE(g_taskPool[0].inUse);
  const auto* opening = h.audio.device()->buffer(g_soundBuffers[MUSIC_OPENING]);
  ASSERT_NE(opening, nullptr);
  EXPECT_TRUE(opening->playing && opening->looping);
  EXPECT_FALSE(h.audio.device()->buffer(g_soundBuffers[MUSIC_BATTLE])->playing);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, TheWolfOnTheSecondFloorCatchesThePartyAndItsBattleIsWon) {
  h.clock.wall = BATTLE_SEED;
  play("wolf.keys");
  runTo(329);
  ASSERT_EQ(g_currentMap, 1);
  ASSERT_EQ(walkerCell(0), cell(5, 6));

  // Up onto the stairs up: the first time they place the wolf on the second
  // floor with the map change.
  runTo(355);
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_EQ(eventRunnerWork()->eventIndex, 1u);
  runTo(382);
  ASSERT_EQ(g_currentMap, 2);
  EXPECT_EQ(walkerCell(0), cell(7, 8));
  EXPECT_TRUE(g_taskPool[SLOT_WARP].inUse);  // fading in, and the wolf already runs
  const TaskSlot& wolfSlot = g_taskPool[SLOT_MAP_OBJECT_FIRST];
  ASSERT_TRUE(wolfSlot.inUse);
  EXPECT_EQ(wolfSlot.group, GROUP_MAP_CHARACTER);
  EXPECT_EQ(wolfSlot.tag, 2u);
  EXPECT_EQ(wolfSlot.update, updateTimedNpc);
  const WalkerWork* wolf = taskWork<WalkerWork>(&g_taskPool[SLOT_MAP_OBJECT_FIRST]);
  EXPECT_EQ(wolf->modelId, 15);
  // The floor's own arrival event puts the sleeping spider in its corner.
  runTo(410);
  EXPECT_FALSE(g_taskPool[SLOT_WARP].inUse);
  ASSERT_TRUE(g_taskPool[SLOT_MAP_OBJECT_FIRST + 1].inUse);
  EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[SLOT_MAP_OBJECT_FIRST + 1])->tag, 5);

  // The party walks three cells east while the wolf comes down the left
  // room; level with the party it sees it along the row and dashes.
  runTo(434);
  EXPECT_EQ(walkerCell(0), cell(10, 8));
  EXPECT_EQ(cellIndexAt(wolf->x, wolf->z) / g_mapWidth, 8);
  EXPECT_EQ(wolf->speed, DASH_SPEED);
  while (g_frameCounter < 480 && !eventRunnerWork()) runTo(g_frameCounter + 1);
  ASSERT_NE(eventRunnerWork(), nullptr);
  const uint32_t caught = g_frameCounter;
  EXPECT_EQ(caught, 448u);
  EXPECT_EQ(eventRunnerWork()->eventIndex, 1u);  // the wolf's event, 2
  EXPECT_EQ(touchesParty(wolf->x, wolf->z), 1);

  // Its script's first command is the battle.
  const uint8_t* block = g_eventTexts + EVENT_TEXT_BLOCK_SIZE;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(block), 4), "#44,");
  runTo(caught + 1);
  EXPECT_TRUE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  ASSERT_NE(eventRunnerWork(), nullptr);
  EXPECT_EQ(eventRunnerWork()->step, waitBattleEnd);

  // After the battle the script sets flag 2, frees the wolf and its cell,
  // and the event ends: the party walks on up to the doorway.
  runTo(819);
  EXPECT_FALSE(g_taskPool[SLOT_BATTLE_CONTROLLER].inUse);
  EXPECT_EQ(g_eventFlags[2], 1u);
  EXPECT_EQ(eventRunnerWork(), nullptr);
  for (int s = SLOT_MAP_OBJECT_FIRST; s < SLOT_MAP_OBJECT_END; ++s)
    EXPECT_FALSE(g_taskPool[s].inUse && g_taskPool[s].group == GROUP_MAP_CHARACTER && g_taskPool[s].tag == 2);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
  EXPECT_EQ(g_gold, START_GOLD + 20);
  runTo(850);
  EXPECT_EQ(walkerCell(0), cell(10, 5));
  EXPECT_EQ(h.window.messages.size(), 0u);
}

TEST_F(Replay, TheCampMenusHealEquipCastReorderAndTheWalkGoesOn) {
  play("camp_menus.keys");
  runTo(75);
  ASSERT_EQ(g_currentMap, 0);
  ASSERT_EQ(walkerCell(0), cell(9, 11));
  ASSERT_EQ(g_partyCount, 4);
  const uint32_t ids[4] = {4, 1, 0, 2};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(g_partyTable[i].id, ids[i]) << i;
  // The second member hurt, a long sword in the bag, a monster captured.
  g_partyTable[1].hp = 20;
  g_inventory[4] = {11, 1};
  g_monsterRoster[0].inUse = 1;
  copyCharacterRecord(g_monsterRoster[0].record, g_monsterTable[3]);
  g_rosterCount = 1;

  runTo(92);
  ASSERT_NE(commandMenuWork(), nullptr);
  EXPECT_EQ(g_taskPool[0].updateOn, 0u);  // the field waits
  runTo(107);
  ASSERT_NE(itemMenuWork(), nullptr);
  runTo(127);
  EXPECT_EQ(itemMenuWork()->members[1].hp, 120);
  EXPECT_EQ(g_inventory[0].count, 3);
  runTo(157);
  EXPECT_EQ(itemMenuWork()->members[1].weaponId, 11u);
  EXPECT_EQ(g_inventory[4].itemId, ITEM_NONE);
  EXPECT_EQ(g_inventory[5].itemId, 10u);  // the rapier she wore
  runTo(172);
  EXPECT_EQ(itemMenuWork(), nullptr);
  ASSERT_NE(commandMenuWork(), nullptr);
  EXPECT_EQ(g_partyTable[1].hp, 120);
  EXPECT_EQ(g_partyTable[1].weaponId, 11u);
  int32_t stats[STAT_VALUE_COUNT];
  memberStatValues(g_partyTable[1], stats);
  EXPECT_EQ(stats[0], 100 + 10);  // her attack with the long sword

  runTo(182);
  ASSERT_NE(magicMenuWork(), nullptr);
  runTo(207);
  EXPECT_EQ(magicMenuWork()->members[1].hp, 200);
  runTo(223);
  EXPECT_EQ(magicMenuWork(), nullptr);
  EXPECT_EQ(g_partyTable[1].hp, 200);
  EXPECT_EQ(g_partyTable[0].mp, 250 - 10);

  runTo(237);
  ASSERT_NE(orderMenuWork(), nullptr);
  runTo(297);
  EXPECT_EQ(orderMenuWork(), nullptr);
  const uint32_t newIds[4] = {1, 4, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_partyTable[i].id, newIds[i]) << i;

  runTo(312);
  ASSERT_NE(statusMenuWork(), nullptr);
  EXPECT_EQ(statusMenuWork()->cursor, 1);
  runTo(317);
  EXPECT_EQ(statusMenuWork(), nullptr);
  runTo(357);
  ASSERT_NE(rosterScreenWork(), nullptr);
  EXPECT_EQ(rosterScreenWork()->cursor, 1);
  runTo(372);
  EXPECT_EQ(rosterScreenWork(), nullptr);
  EXPECT_EQ(commandMenuWork(), nullptr);
  EXPECT_EQ(monsterMenuWork(), nullptr);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);  // the field runs again

  // The walk goes on, led by the new leader.
  runTo(440);
  EXPECT_EQ(walkerCell(0), cell(12, 11));
  EXPECT_EQ(g_partyTable[0].modelId, 1u);
  // Each walker is drawn with the model of its place in the new order.
  h.graphics.clearLog();
  runTo(441);
  for (int i = 0; i < 4; ++i) {
    const WalkerWork* w = taskWork<WalkerWork>(&g_taskPool[i]);
    ASSERT_EQ(w->partyIndex, i);
    uint32_t mesh = 0;
    for (const platform::RecordedDraw& d : h.graphics.draws)
      if (d.kind == platform::DrawKind::Mesh && std::fabs(d.worldMatrix.m[3][0] - w->x) < 0.01f &&
          std::fabs(d.worldMatrix.m[3][2] - w->z) < 0.01f)
        mesh = d.mesh;
    EXPECT_EQ(mesh, g_meshes[g_partyTable[i].modelId].mesh) << "walker " << i;
  }
  EXPECT_EQ(g_monsterRoster[0].inUse, 1u);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

// Auto battle chosen on the first party turn fights a battle of six to its
// end: no party turn opens the command menu again, the last monster calls
// for help, and the help's reward counts twice.
TEST_F(Replay, AnAutoBattleIsFoughtToTheEndByTheTactics) {
  h.clock.wall = AUTO_BATTLE_SEED;
  play("auto_battle.keys");
  runTo(425);
  ASSERT_EQ(unitsOnSide(SIDE_MONSTERS), 6);
  uint32_t gold = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == SIDE_MONSTERS) {
      u->record.hp = u->record.hpMax = 150;  // tougher: no spell ends it at once
      gold += u->record.gold;
    }
  runTo(524);
  ASSERT_NE(battleState(), nullptr);
  EXPECT_EQ(battleState()->autoBattle, 1u);
  int mostMonsters = 0;
  bool helpCame = false, menuOpened = false;
  while (battleState() && battleState()->alive && g_frameCounter < 3138) {
    runTo(g_frameCounter + 1);
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (const BattleUnit* u = unitInSlot(s)) {
        menuOpened = menuOpened || u->state == runCommandMenu;
        helpCame = helpCame || (u->record.side == SIDE_MONSTERS && u->position.z > 18.0f);
      }
    mostMonsters = std::max(mostMonsters, unitsOnSide(SIDE_MONSTERS));
  }
  EXPECT_FALSE(menuOpened);
  EXPECT_TRUE(helpCame);
  EXPECT_LE(mostMonsters, 6);
  runTo(3150);
  EXPECT_TRUE(fieldRuns());
  const uint32_t help = g_monsterTable[0].gold;  // a copy of 精霊
  EXPECT_EQ(g_gold, START_GOLD + gold + 2 * help);
  for (int i = 0; i < g_partyCount; ++i) EXPECT_GT(g_partyTable[i].hp, 0) << i;
  EXPECT_EQ(h.window.messages.size(), 0u);
}

}  // namespace
