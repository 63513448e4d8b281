// The game's balance: the party of a new game, levelled by the level-up rule
// and wearing the gear it would own by then (data/maps/levels.txt), fights
// by auto battle the random battles of each encounter kind and each boss
// alone, over a fixed list of seeds, on the data set. The table of win rates is printed;
// the intended levels of levels.txt must hold: at the level the party wins
// at least 80% of the random battles and half of the boss battles, and three
// levels below it clearly fewer.
//
// NV_BALANCE_LEVELS="20-40" (or "20,23,40-46") prints the table for those
// levels instead, NV_BALANCE_SEEDS=n changes the number of seeds; both are
// for choosing the levels and assert nothing; NV_BALANCE_FILE reads another
// table in place of levels.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "balance/balance_levels.h"
#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/party_tactics.h"
#include "battle/rewards.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "event/event_runner.h"
#include "field/map_data.h"
#include "harness/harness.h"
#include "state/party.h"

namespace {

using balance::LevelsFile;

// Win rates as percentages of the battles played.
constexpr int RANDOM_WIN_NEEDED = 80;
constexpr int BOSS_WIN_NEEDED = 50;
// Three levels below, the rate must stay under the mark and this many
// points below the intended level's rate.
constexpr int CLEAR_DROP = 20;
constexpr int32_t LEVELS_BELOW = 3;
constexpr int DEFAULT_SEEDS = 40;
// About ten minutes of play: a battle still going then counts as not won.
constexpr int BATTLE_FRAME_BOUND = 36000;
constexpr int START_FRAME_BOUND = 10;
// Where a boss stands at the start of its battle: the middle of the far half.
constexpr int32_t BOSS_COLUMN = 8, BOSS_ROW = 4;

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// One row of the table: the random battles of an encounter kind, or a boss.
struct Fight {
  bool boss;
  int32_t id;  // encounter kind 1..4 or monster id
  std::string label;
};

enum class Outcome { Won, Lost, Undecided };

class Balance : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const char* file = std::getenv("NV_BALANCE_FILE");
    ASSERT_TRUE(balance::parseLevels(harness::readFile(file ? file : NV_LEVELS_FILE), &levels, &error)) << error;
    for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
      const std::string bytes = harness::readFile(std::string(NV_DATA_DIR) + "/" + name);
      ASSERT_FALSE(bytes.empty()) << name;
      h.writeFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    ASSERT_EQ(h.boot(), 1);
    killAllTasks();
    mapsOfKind = encounterMaps();
  }

  // The maps of the pack by encounter kind.
  static std::map<int32_t, std::vector<int32_t>> encounterMaps() {
    std::map<int32_t, std::vector<int32_t>> out;
    for (int32_t m = 0; m < MAP_COUNT; ++m) {
      g_currentMap = m;
      if (loadMapFromPack(MAP_PACK_FILE) == 1 && g_encounterKind > 0)
        out[g_encounterKind].push_back(m);
    }
    return out;
  }

  std::string areaLabel(int32_t kind) const {
    std::string s = "kind " + std::to_string(kind) + " (maps";
    auto it = mapsOfKind.find(kind);
    if (it != mapsOfKind.end())
      for (int32_t m : it->second) s += " " + std::to_string(m);
    return s + ")";
  }

  // The party of levels.txt at the level: every member levelled one level at
  // a time by the battle's own level-up, then dressed in the best gear it can
  // wear of what the party owns by that level.
  void buildParty(int32_t level) {
    clearParty();
    g_partyCount = static_cast<int32_t>(levels.party.size());
    for (size_t i = 0; i < levels.party.size(); ++i) {
      BattleUnit unit{};
      copyCharacterRecord(unit.record, g_characterTable[static_cast<size_t>(levels.party[i])]);
      while (unit.record.level < level) levelUpUnit(&unit);
      balance::wearBestGear(unit.record, levels, level);
      copyCharacterRecord(g_partyTable[i], unit.record);
    }
  }

  void startFight(const Fight& fight) {
    if (fight.boss) {
      const std::string text = "#15,1," + std::to_string(fight.id) + "," + std::to_string(BOSS_COLUMN) +
                               "," + std::to_string(BOSS_ROW) + ",#99,";
      std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
      std::memcpy(g_eventTexts, text.data(), text.size());
      g_eventCount = 1;
      ASSERT_EQ(startEvent(1), 1);
      for (int i = 0; i < START_FRAME_BOUND && !battleRunning(); ++i) step({});
      ASSERT_TRUE(battleRunning());
    } else {
      g_encounterKind = fight.id;
      setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
      ASSERT_EQ(startBattle(0), 1u);
    }
  }

  static bool battleRunning() { return g_taskPool[SLOT_BATTLE_CONTROLLER].inUse != 0; }
  // The battle's work area; a freed slot keeps it.
  static const BattleState* battleWork() {
    return taskWork<BattleState>(&g_taskPool[SLOT_BATTLE_CONTROLLER]);
  }

  // Draws only show the state, and they are nearly all of a frame's cost on
  // the recording device: unless `drawing` is set, no task draws.
  void step(const std::vector<int>& keys) {
    if (!drawing)
      for (int s = 0; s < TASK_SLOT_COUNT; ++s) g_taskPool[s].drawOn = 0;
    h.holdKeysInFrame(g_frameCounter + 1, keys);
    h.graphics.clearLog();
    ASSERT_EQ(h.step(1), 1);
  }

  // Plays the battle with the pilot until it is decided or the bound runs
  // out; `frames` gets the frames it took.
  Outcome playBattle(int* frames = nullptr) {
    int lastKey = -1;
    for (int f = 0; f < BATTLE_FRAME_BOUND; ++f) {
      const BattleState* b = battleWork();
      if (!battleRunning() || b->state == finishBattleTask) {
        if (frames) *frames = f;
        return b->gameOver ? Outcome::Lost : Outcome::Won;
      }
      int key = pilotKey();
      // A key counts on the frame it goes down: the same key twice in a row
      // is let up for a frame.
      if (key == lastKey) key = -1;
      lastKey = key;
      step(key >= 0 ? std::vector<int>{key} : std::vector<int>{});
      if (::testing::Test::HasFatalFailure()) break;
    }
    if (frames) *frames = BATTLE_FRAME_BOUND;
    return Outcome::Undecided;
  }

  // A fresh battle of the fight at the level with the seed.
  // The party's growth and the battle draw from seeds of their own, so a
  // seed sets up the same monsters on the same cells at every level.
  void setUpBattle(const Fight& fight, int32_t level, int seed) {
    killAllTasks();
    const uint32_t s = static_cast<uint32_t>(seed);
    seedRandom(s * 7919u + static_cast<uint32_t>(level) * 131u);
    buildParty(level);
    seedRandom(s * 104729u + static_cast<uint32_t>(fight.id) * 17u + (fight.boss ? 1000003u : 0u));
    startFight(fight);
  }

  // The player at the keys: the battle's messages are paged on, and the
  // first command menu of the party hands the battle to the auto battle
  // (command 10, answered yes); from then on the party acts by its tactics.
  static int pilotKey() {
    if (g_taskPool[SLOT_MESSAGE_WINDOW].inUse) return KEY_RETURN;
    const BattleState* b = battleWork();
    const BattleUnit* u = b->currentUnit;
    if (!u || u->alive == 0 || u->record.side != SIDE_PARTY) return -1;
    const int slot = unitSlotIndex(u);
    if (slot < 0 || !g_taskPool[slot].updateOn) return -1;
    if (u->state == runCommandMenu) {
      const int32_t row = commandRowOf(u->record.classId);
      for (int32_t i = 0; i < g_commandCounts[row]; ++i)
        if (g_commandTable[row][i] == COMMAND_AUTO)
          return g_commandCursor == static_cast<uint32_t>(i) ? KEY_RETURN : KEY_DOWN;
      return -1;
    }
    if (u->state == autoBattleChoice) return u->yesNoCursor == 1 ? KEY_RETURN : KEY_DOWN;
    return -1;
  }

  struct Rate {
    int won = 0, undecided = 0, played = 0;
    // Whole percent, rounded down, so that a rate meets a mark exactly.
    int percent() const { return played ? won * 100 / played : 0; }
  };

  Rate measure(const Fight& fight, int32_t level, int seeds) {
    Rate r;
    for (int seed = 1; seed <= seeds; ++seed) {
      setUpBattle(fight, level, seed);
      if (::testing::Test::HasFatalFailure()) return r;
      const Outcome o = playBattle();
      if (::testing::Test::HasFatalFailure()) return r;
      r.played += 1;
      if (o == Outcome::Won) r.won += 1;
      if (o == Outcome::Undecided) r.undecided += 1;
    }
    killAllTasks();
    return r;
  }

  std::vector<Fight> fights() const {
    std::vector<Fight> out;
    for (const balance::Intended& a : levels.areas) out.push_back({false, a.id, areaLabel(a.id)});
    for (const balance::Intended& b : levels.bosses)
      out.push_back({true, b.id, "boss " + std::to_string(b.id)});
    return out;
  }

  static int seedCount() {
    const char* env = std::getenv("NV_BALANCE_SEEDS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : DEFAULT_SEEDS;
  }

  bool drawing = false;
  LevelsFile levels;
  std::map<int32_t, std::vector<int32_t>> mapsOfKind;
  harness::GameHarness h;
};

std::string percentText(int percent) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d%%", percent);
  return buf;
}

TEST_F(Balance, IntendedLevelsWinAndThreeBelowWinClearlyFewer) {
  if (sanitized()) GTEST_SKIP() << "thousands of battles: measured on the normal build only";
  const int seeds = seedCount();
  const char* sweep = std::getenv("NV_BALANCE_LEVELS");
  std::vector<int32_t> sweepLevels;
  if (sweep) {
    ASSERT_TRUE(balance::parseLevelList(sweep, &sweepLevels)) << sweep;
  }

  std::printf("win rates over %d seeds (u: battles undecided after %d frames)\n", seeds,
              BATTLE_FRAME_BOUND);
  size_t width = 0;
  for (const Fight& fight : fights()) width = std::max(width, fight.label.size());
  for (const Fight& fight : fights()) {
    const int32_t intended = balance::intendedLevel(levels, fight.boss, fight.id);
    std::vector<int32_t> columns = sweepLevels;
    if (columns.empty()) {
      if (intended - LEVELS_BELOW >= balance::START_LEVEL) columns.push_back(intended - LEVELS_BELOW);
      columns.push_back(intended);
    }
    std::string line = fight.label;
    line.resize(width, ' ');
    std::map<int32_t, int> rates;
    for (int32_t level : columns) {
      const Rate r = measure(fight, level, seeds);
      ASSERT_FALSE(HasFatalFailure());
      rates[level] = r.percent();
      line += "  L" + std::to_string(level) + " " + percentText(r.percent());
      if (r.undecided) line += " u" + std::to_string(r.undecided);
    }
    std::printf("%s   intended L%d\n", line.c_str(), intended);
    std::fflush(stdout);
    if (!sweepLevels.empty()) continue;

    SCOPED_TRACE(fight.label);
    const int needed = fight.boss ? BOSS_WIN_NEEDED : RANDOM_WIN_NEEDED;
    EXPECT_GE(rates[intended], needed) << "at the intended level " << intended;
    if (rates.count(intended - LEVELS_BELOW)) {
      const int below = rates[intended - LEVELS_BELOW];
      EXPECT_LT(below, needed) << "three levels below";
      EXPECT_GE(rates[intended] - below, CLEAR_DROP) << "three levels below";
    }
  }
}

// The table is measured without drawing: a battle played with every draw
// ends the same, in the same frame, with the same party.
TEST_F(Balance, BattlesEndTheSameWithoutDrawing) {
  const Fight fights[] = {{false, 3, "kind 3"}, {true, 12, "boss 12"}};
  for (const Fight& fight : fights) {
    for (int seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(testing::Message() << fight.label << " seed " << seed);
      Outcome outcome[2];
      int frames[2];
      CharacterRecord party[2][PARTY_MAX];
      for (int pass = 0; pass < 2; ++pass) {
        drawing = pass == 0;
        setUpBattle(fight, balance::START_LEVEL, seed);
        ASSERT_FALSE(HasFatalFailure());
        outcome[pass] = playBattle(&frames[pass]);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < PARTY_MAX; ++i) copyCharacterRecord(party[pass][i], g_partyTable[i]);
      }
      EXPECT_EQ(outcome[0], outcome[1]);
      EXPECT_EQ(frames[0], frames[1]);
      EXPECT_EQ(std::memcmp(party[0], party[1], sizeof party[0]), 0);
    }
  }
}

}  // namespace
