// The whole game on the headless harness: tests/replay/whole_game.keys from
// the title through every map, the three bosses and the ending roll back to
// the title, checked at every map change (the map, the flags, the gold and
// the party's levels) and at the end against whole_game.checks, which the
// recorder wrote with the keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "harness/harness.h"
#include "state/party.h"
#include "whole_game_checks.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(WholeGame, TheReplayPlaysFromTheTitleThroughEveryMapAndTheEndingBackToTheTitle) {
  // Some hundred thousand frames: the normal build plays them in CI's time,
  // the sanitizers' build would not.
  if (kSanitized) GTEST_SKIP() << "too long under the sanitizers";
  std::vector<wholegame::Check> expected;
  ASSERT_TRUE(wholegame::parseChecks(harness::readFile(std::string(NV_REPLAY_DIR) + "/whole_game.checks"), &expected));
  ASSERT_GE(expected.size(), 2u);
  // The recording meets every map of the journey and ends on the title.
  std::set<int32_t> maps;
  for (const auto& c : expected) maps.insert(c.map);
  EXPECT_EQ(maps.size(), 23u);
  EXPECT_TRUE(expected.back().title);

  harness::GameHarness h;
  for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
    const std::string bytes = harness::readFile(std::string(NV_DATA_DIR) + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    h.writeFile(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  platform::KeyScript script;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript(harness::readFile(std::string(NV_REPLAY_DIR) + "/whole_game.keys"), &script, &error))
      << error;
  h.playKeyScript(script);
  h.graphics.logDraws = false;
  ASSERT_EQ(h.boot(), 1);

  // The first check is the title before the new game; then one a map change.
  size_t next = 0;
  int32_t lastMap = -1;
  const uint32_t end = expected.back().frame;
  while (g_frameCounter < end) {
    h.graphics.clearLog();
    if (h.audio.device()) h.audio.device()->calls.clear();
    ASSERT_EQ(h.step(1), 1) << "the game quit at frame " << g_frameCounter;
    if (g_currentMap == lastMap) continue;
    lastMap = g_currentMap;
    ASSERT_LT(next, expected.size() - 1) << "an extra map change at frame " << g_frameCounter;
    const wholegame::Check got = wholegame::snapshot(g_frameCounter);
    ASSERT_EQ(wholegame::formatCheck(got), wholegame::formatCheck(expected[next])) << "map change " << next;
    ++next;
  }
  EXPECT_EQ(next, expected.size() - 1) << "map changes missed";
  const wholegame::Check last = wholegame::snapshot(g_frameCounter);
  EXPECT_EQ(wholegame::formatCheck(last), wholegame::formatCheck(expected.back()));
  EXPECT_EQ(g_taskPool[SLOT_TITLE_SCREEN].inUse, 1u);
  EXPECT_EQ(h.window.messages.size(), 0u);
}

}  // namespace
