#include <gtest/gtest.h>

#include "core/task_slots.h"
#include "event_test_util.h"
#include "field/sliding_trap.h"

namespace {

using eventtest::EventTest;

class TrapCommands : public EventTest {
 protected:
  static int traps() {
    int n = 0;
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      n += g_taskPool[s].inUse && g_taskPool[s].group == GROUP_SLIDING_TRAP ? 1 : 0;
    return n;
  }
};

TEST_F(TrapCommands, TintStartsWithItsIntervalAndStopRestoresTheMaps) {
  g_encounterIntervalDefault = 12;
  start("#30,5,#30,6,#31,#99,");
  frames(3);  // the runner's first step, then both starts
  EXPECT_TRUE(g_taskPool[SLOT_PULSE_TINT].inUse);
  EXPECT_EQ(g_encounterInterval, 6);
  EXPECT_EQ(g_encounterCountdown, 6);
  frame();
  EXPECT_FALSE(g_taskPool[SLOT_PULSE_TINT].inUse);
  EXPECT_EQ(g_encounterInterval, 12);
  EXPECT_EQ(g_encounterCountdown, 12);
}

TEST_F(TrapCommands, ScriptWaitsUntilEachTrapIsGone) {
  // Neither trap meets a walker on the 6 x 5 map, so each ends once it has
  // left the map: one to the right from column 1, one up from row 3. Each
  // command waits for its trap, so the second starts once the first is gone.
  start("#43,1,1,0,#43,2,3,90,#99,");
  int trapFrames = 0, started = 0, lastCount = 0;
  for (int f = 0; f < 200 && running(); ++f) {
    frame();
    const int n = traps();
    EXPECT_LE(n, 1);
    if (n > lastCount) ++started;
    trapFrames += n;
    lastCount = n;
  }
  EXPECT_FALSE(running());
  EXPECT_EQ(started, 2);
  // Wait frames, then slide frames until off the map: 5 to the right, 4 up.
  EXPECT_EQ(trapFrames, (TRAP_WAIT_FRAMES + 5) + (TRAP_WAIT_FRAMES + 4));
}

TEST_F(TrapCommands, CellOffTheMapCreatesNoTrapAndTheScriptGoesOn) {
  start("#43,6,1,0,#43,1,5,0,#99,");
  for (int f = 0; f < 10 && running(); ++f) {
    frame();
    EXPECT_EQ(traps(), 0);
  }
  EXPECT_FALSE(running());
}

}  // namespace
