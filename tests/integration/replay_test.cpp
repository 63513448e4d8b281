// Replays of key scripts on the headless harness with the data set, from
// start-up through a piece of play, checked at points on the way and at
// the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/event_runner.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "harness/harness.h"
#include "state/party.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
      const std::string bytes = readFile(std::string(NV_DATA_DIR) + "/" + name);
      ASSERT_FALSE(bytes.empty()) << name;
      h.writeFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  }
  void play(const char* scriptName) {
    platform::KeyScript script;
    std::string error;
    ASSERT_TRUE(platform::parseKeyScript(readFile(std::string(NV_REPLAY_DIR) + "/" + scriptName),
                                         &script, &error))
        << error;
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

}  // namespace
