// Battles played with random keys for a capped number of frames: random,
// event and scripted set-ups one after another, every key of the battle
// pressed at random. Under the sanitizer build this is where a stray index
// or a stale unit pointer shows.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/battle_test_util.h"
#include "battle/turn_flow.h"
#include "event/event_runner.h"
#include "field/map_data.h"

namespace {

using battletest::BattleTest;
using battletest::battleRunning;
using battletest::unitsOfSide;

constexpr int BATTLES = 12;
constexpr int FRAMES_PER_BATTLE = 2500;
constexpr int KEYS[] = {KEY_DOWN, KEY_UP, KEY_RIGHT, KEY_LEFT, KEY_ESCAPE, KEY_RETURN, KEY_Z, KEY_SHIFT, KEY_A};

class BattleSoak : public BattleTest {};

TEST_F(BattleSoak, RandomKeysThroughManyBattlesKeepEveryRule) {
  uint32_t noise = 2463534242u;
  auto next = [&noise] {
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return noise;
  };
  const char* scripts[] = {"#44,#99,", "#15,6,0,3,3,1,4,3,2,5,3,12,6,3,13,7,3,14,8,3,#99,",
                           "#15,2,999999,0,0,4,40,40,#99,"};
  int ended = 0;
  for (int n = 0; n < BATTLES; ++n) {
    SCOPED_TRACE(n);
    killAllTasks();
    loadRows({"#######", "#.....#", "#.....#", "#.....#", "#######"}, 1 + n % 4, 10);
    float x = 3.0f, z = 2.0f;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 270.0f, SPAWN_WALK), 1);
    setParty(n % 2 ? std::vector<int32_t>{0, 2, 4, 8} : std::vector<int32_t>{1, 3});
    if (n % 4 == 0) {
      startRandomBattle();
    } else {
      const char* text = scripts[n % 3];
      std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
      std::memcpy(g_eventTexts, text, std::strlen(text));
      g_eventCount = 1;
      ASSERT_EQ(startEvent(1), 1);
      ASSERT_TRUE(runUntil(battleRunning, 5));
    }
    for (int f = 0; f < FRAMES_PER_BATTLE; ++f) {
      std::vector<int> keys;
      const uint32_t r = next();
      // Every third frame a key goes down, Return more often than the rest.
      int key = r % 3 != 0 ? -1 : (r >> 4) % 5 < 2 ? KEY_RETURN : KEYS[(r >> 8) % (sizeof KEYS / sizeof KEYS[0])];
      // The pause box's second choice leaves for the title: the soak stays.
      const BattleState* b = battleState();
      if (b && b->state == runBattlePauseChoice && b->pauseCursor == 1 &&
          (key == KEY_RETURN || key == KEY_Z))
        key = KEY_DOWN;
      if (key >= 0) keys.push_back(key);
      h.holdKeysInFrame(g_frameCounter + 1, keys);
      ASSERT_EQ(step(1), 1);
      if (!battleRunning()) break;
      // A side never holds more than six units, the player's side four.
      ASSERT_LE(unitsOfSide(SIDE_MONSTERS).size(), 6u);
      ASSERT_LE(unitsOfSide(SIDE_PARTY).size(), 4u);
      b = battleState();
      ASSERT_GE(b->eye[1], BATTLE_START_EYE_HEIGHT);
      ASSERT_LE(b->eye[1], 90.0f);
    }
    if (!battleRunning()) ++ended;
  }
  // Random keys still finish some battles (the attack or a spell is the
  // first command; a spell and its visuals take longer than a blow).
  EXPECT_GT(ended, 0);
}

}  // namespace
