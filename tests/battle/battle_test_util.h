// A booted game on the test backends with a small field map, a party and the
// helpers the battle tests share: keys pressed for one frame, frames run
// until a condition holds (with a bound), and the live units by side.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/battle.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_test_util.h"
#include "field/walkers.h"
#include "state/party.h"

namespace battletest {

inline std::vector<BattleUnit*> unitsOfSide(uint32_t side) {
  std::vector<BattleUnit*> out;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == side) out.push_back(u);
  return out;
}

inline bool battleRunning() { return g_taskPool[SLOT_BATTLE_CONTROLLER].inUse != 0; }
inline bool messageOpen() { return g_taskPool[SLOT_MESSAGE_WINDOW].inUse != 0; }

class BattleTest : public fieldtest::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    seedRandom(1);
    loadRows({"#######", "#.....#", "#.....#", "#.....#", "#######"}, 1, 10);
    float x = 3.0f, z = 2.0f;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 270.0f, SPAWN_WALK), 1);
    setParty({1, 3});
  }

  // Characters by id as the party, in order.
  static void setParty(const std::vector<int32_t>& ids) {
    clearParty();
    g_partyCount = static_cast<int32_t>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
      copyCharacterRecord(g_partyTable[i], g_characterTable[static_cast<size_t>(ids[i])]);
  }

  // Runs frames, forgetting each frame's draws first so that long runs do
  // not pile up the recording device's log; returns the frames run.
  int step(int n) {
    int ran = 0;
    for (int i = 0; i < n; ++i) {
      h.graphics.clearLog();
      ran += h.step(1);
    }
    return ran;
  }
  // The key is down for one frame and up the next.
  void press(int key) {
    h.holdKeysInFrame(g_frameCounter + 1, {key});
    ASSERT_EQ(step(2), 2);
  }
  void frames(int n) { ASSERT_EQ(step(n), n); }
  // Runs frames until the condition holds; false when it did not within the
  // bound.
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      if (step(1) != 1) return false;
    }
    return done();
  }
  // Pages the open message window away with Return.
  bool closeMessages(int maxPages = 10) {
    for (int i = 0; i < maxPages && messageOpen(); ++i) {
      press(KEY_RETURN);
      frames(1);
    }
    return !messageOpen();
  }
  // Starts a random battle and runs its intro up to the first turn.
  // As the encounter transition does, every other task is stopped first.
  void startRandomBattle() {
    setAllTaskFlags(TASK_FLAGS_STOP_BOTH);
    ASSERT_EQ(startBattle(0), 1u);
    ASSERT_TRUE(runUntil(messageOpen, 80));
    ASSERT_TRUE(closeMessages());
  }
  static BattleState* battle() { return battleState(); }
};

}  // namespace battletest
