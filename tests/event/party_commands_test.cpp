/*
 * Runs event scripts that move, turn, place, sink or hide tagged walkers and pan the camera, and
 * checks both where things end up and how many frames that took. The party stands in slots 0 to 3
 * with tags 1000 to 1003, the leader first; spawned characters follow from SLOT_MAP_OBJECT_FIRST.
 * In many tests the script is handed to frameOfFlag, which adds a command that sets flag 1, so the
 * frame it returns measures the commands before it. A command that ends in its own frame 2 gives
 * 3.
 */
#include <gtest/gtest.h>

#include <string>

#include "event/event_commands.h"
#include "event/party_commands.h"
#include "event/tagged_moves.h"
#include "event_test_util.h"
#include "field/map_characters.h"
#include "field/walkers.h"
#include "render/camera.h"

namespace {

using eventtest::EventTest;

// On the 6 x 5 test map a cell's centre is x = 2c - 5, z = 4 - 2r.
class Moves : public EventTest {
 protected:
  static WalkerWork* walker(int slot) { return taskWork<WalkerWork>(&g_taskPool[slot]); }
  static void cell(int col, int row, float* x, float* z) {
    *x = static_cast<float>(col);
    *z = static_cast<float>(row);
    cellToWorld(x, z);
  }
  // The four party walkers standing idle on one cell.
  static void spawnPartyAt(int col, int row) {
    float x, z;
    cell(col, row, &x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_IDLE), 1);
  }
  // Changes only the position; the step start and the facing keep their spawn values.
  static void moveTo(int slot, int col, int row) {
    cell(col, row, &walker(slot)->x, &walker(slot)->z);
  }
  // Starts the script (which must set flag 1 when it is done) and returns
  // the frame in which flag 1 was set, frame 1 being the runner's first.
  int frameOfFlag(const std::string& script, int limit = 200) {
    start(script + "#2,1,#99,");
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (g_eventFlags[1]) return f;
    }
    // Frames count from 1, so 0 can only mean that the limit ran out.
    return 0;
  }
  static void expectAt(const WalkerWork* w, float x, float z) {
    EXPECT_FLOAT_EQ(w->x, x);
    EXPECT_FLOAT_EQ(w->z, z);
  }
};

TEST_F(Moves, WalkingTaggedObjectsCellByCell) {
  spawnPartyAt(1, 2);
  float nx, nz;
  cell(3, 3, &nx, &nz);
  ASSERT_EQ(spawnNpc(nx, WALKER_GROUND_Y, nz, 0.0f, 1, 5, 0), 1);
  WalkerWork* npc = walker(SLOT_MAP_OBJECT_FIRST);
  const float lx = walker(0)->x, lz = walker(0)->z;

  // The leader's first move comes in the command's own frame (2), its
  // eighth in frame 9; the map character walks two cells by frame 17.
  start("#11,2,1000,0,8,5,90,16,#2,1,#99,");
  frames(2);
  expectAt(walker(0), lx + 0.25f, lz);
  EXPECT_FLOAT_EQ(walker(0)->facing, 0.0f);
  // A walk takes the step start along with the position, whereas a spin leaves it behind.
  EXPECT_FLOAT_EQ(walker(0)->stepStartX, walker(0)->x);
  expectAt(walker(1), lx, lz);  // followers carry other tags
  frames(7);
  expectAt(walker(0), lx + 2.0f, lz);
  frames(8);
  expectAt(walker(0), lx + 2.0f, lz);
  expectAt(npc, nx, nz + 4.0f);
  EXPECT_FLOAT_EQ(npc->facing, 90.0f);
  EXPECT_EQ(g_eventFlags[1], 0u);
  frame();
  EXPECT_EQ(g_eventFlags[1], 1u);
}

TEST_F(Moves, WalkTimingRoundingAndOddDirections) {
  struct Case {
    const char* name;
    std::string script;
    int flagFrame;
    float dx, dz, facing;
  };
  // Walks move 0.25 a frame and spins 0.5, with a quarter turn per spin frame: two spin frames
  // give 30 + 180 = 210, four come back to 30. Moves start in the command's frame 2, so 8 of them
  // end in frame 9 and the flag follows in 10. One wait frame is always spent, which is why 0, 1
  // and 2 frames all give 4.
  const Case cases[] = {
      {"one cell", "#11,1,1000,0,8,", 10, 2.0f, 0.0f, 0.0f},
      {"one frame down", "#11,1,1000,270,1,", 4, 0.0f, -0.25f, 270.0f},
      {"zero frames", "#11,1,1000,0,0,", 4, 0.0f, 0.0f, 30.0f},
      {"direction 45 moves nothing", "#11,1,1000,45,8,", 10, 0.0f, 0.0f, 30.0f},
      {"untagged moves nothing", "#11,1,7,0,8,", 10, 0.0f, 0.0f, 30.0f},
      {"spin one cell, one turn", "#28,1,1000,180,4,", 6, -2.0f, 0.0f, 30.0f},
      {"spin two frames", "#28,1,1000,90,2,", 4, 0.0f, 1.0f, 210.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // Left set by the case before, the flag would end frameOfFlag in its first frame.
    g_eventFlags[1] = 0;
    spawnPartyAt(2, 2);
    WalkerWork* w = walker(0);
    w->facing = 30.0f;
    const float x = w->x, z = w->z;
    EXPECT_EQ(frameOfFlag(c.script), c.flagFrame);
    expectAt(w, x + c.dx, z + c.dz);
    EXPECT_FLOAT_EQ(w->facing, c.facing);
  }
}

TEST_F(Moves, WalksRoundOntoWholeUnitsEveryCellAndSpinsKeepTheStepStart) {
  spawnPartyAt(2, 2);
  WalkerWork* w = walker(0);
  const float x = w->x, z = w->z;
  // Column 2 has its centre at x = -1; the shifted -0.7 rounds back to -1 although the walk runs
  // along z.
  w->x += 0.3f;
  EXPECT_GT(frameOfFlag("#11,1,1000,90,8,"), 0);
  expectAt(w, x, z + 2.0f);

  killAllTasks();
  g_eventFlags[1] = 0;
  spawnPartyAt(2, 2);
  w = walker(0);
  EXPECT_GT(frameOfFlag("#28,1,1000,0,8,"), 0);
  expectAt(w, x + 4.0f, z);
  EXPECT_FLOAT_EQ(w->stepStartX, x);
}

// The whole list is dropped, not just its last entry. The flag comes in frame 4, as for a walk of
// zero frames, instead of frame 10 for the 8 frames asked for.
TEST_F(Moves, MoveListsAboveTwentyEntriesMoveNobody) {
  for (int op : {11, 28}) {
    SCOPED_TRACE(op);
    killAllTasks();
    g_eventFlags[1] = 0;
    spawnPartyAt(2, 2);
    const float x = walker(0)->x;
    std::string script = "#" + std::to_string(op) + ",21,";
    for (int i = 0; i < 21; ++i) script += "1000,0,8,";
    EXPECT_EQ(frameOfFlag(script), 4);
    EXPECT_FLOAT_EQ(walker(0)->x, x);
  }
}

// With 20 pairs each of the four tags is turned five times; with 21 not even the first pairs are
// carried out.
TEST_F(Moves, FacingTurnsUpToTwentyPairs) {
  for (int count : {20, 21}) {
    SCOPED_TRACE(count);
    killAllTasks();
    g_eventFlags[1] = 0;
    spawnPartyAt(2, 2);
    std::string script = "#12," + std::to_string(count) + ",";
    for (int i = 0; i < count; ++i) script += std::to_string(1000 + i % 4) + ",180,";
    EXPECT_EQ(frameOfFlag(script), 3);
    for (int s = 0; s < WALKER_COUNT; ++s)
      EXPECT_FLOAT_EQ(walker(s)->facing, count == 20 ? 180.0f : 0.0f) << s;
  }
  // A direction that is no axis heading turns nobody.
  killAllTasks();
  spawnPartyAt(2, 2);
  faceTaggedObjects(1000, 360);
  EXPECT_FLOAT_EQ(walker(0)->facing, 0.0f);
}

TEST_F(Moves, PlacingTaggedObjectsOnCells) {
  spawnPartyAt(1, 1);
  float nx, nz;
  cell(3, 3, &nx, &nz);
  ASSERT_EQ(spawnNpc(nx, WALKER_GROUND_Y, nz, 0.0f, 1, 5, 0), 1);
  // A second character with the same tag: one entry must place both.
  ASSERT_EQ(spawnNpc(nx, WALKER_GROUND_Y, nz, 0.0f, 1, 5, 0), 1);
  WalkerWork* leader = walker(0);
  leader->y = 1.0f;
  const float startX = leader->stepStartX;
  // Column 6 lies beyond the 6-column map: that entry places nothing.
  EXPECT_EQ(frameOfFlag("#46,3,1000,4,3,90,5,0,4,180,1001,6,0,270,"), 3);
  float x, z;
  cell(4, 3, &x, &z);
  expectAt(leader, x, z);
  EXPECT_EQ(leader->heading, 90);
  EXPECT_FLOAT_EQ(leader->facing, 90.0f);
  EXPECT_FLOAT_EQ(leader->savedFacing, 90.0f);
  EXPECT_FLOAT_EQ(leader->y, 1.0f);
  EXPECT_FLOAT_EQ(leader->stepStartX, startX);
  cell(0, 4, &x, &z);
  for (int s : {SLOT_MAP_OBJECT_FIRST, SLOT_MAP_OBJECT_FIRST + 1}) expectAt(walker(s), x, z);
  cell(1, 1, &x, &z);
  expectAt(walker(1), x, z);
}

// Unlike an over-long #12 list, a count above eight is not refused: the first eight entries still
// take effect.
TEST_F(Moves, PlacingReadsAtMostEightEntries) {
  spawnPartyAt(1, 1);
  std::string script = "#46,9,";
  for (int i = 0; i < 8; ++i) script += "1000,2,1,0,";
  script += "1001,4,3,0,";  // the ninth: skipped
  EXPECT_EQ(frameOfFlag(script), 3);
  float x, z;
  cell(2, 1, &x, &z);
  expectAt(walker(0), x, z);
  cell(1, 1, &x, &z);
  expectAt(walker(1), x, z);
}

// The command's own frame moves nobody; steps start in frame 3. At 0.25 a frame the last follower
// needs 16 moves along x and 8 along z, so after 8 moves its z is still unchanged. The command
// lasts as long as its farthest follower.
TEST_F(Moves, GatheringWalksFollowersAlongXThenZOntoTheLeader) {
  spawnPartyAt(4, 2);
  moveTo(1, 3, 2);
  moveTo(2, 2, 2);
  moveTo(3, 2, 3);  // 4 units along x and 2 along z from the leader
  const float lx = walker(0)->x, lz = walker(0)->z;
  start("#18,#2,1,#99,");
  frames(2 + 8);
  EXPECT_FLOAT_EQ(walker(3)->z, lz - 2.0f);  // still walking along x
  EXPECT_FLOAT_EQ(walker(3)->facing, 0.0f);
  // The last follower needs 24 moves: frames 3 to 26.
  frames(16);
  EXPECT_EQ(g_eventFlags[1], 0u);
  frame();
  EXPECT_EQ(g_eventFlags[1], 1u);
  for (int s = 1; s < WALKER_COUNT; ++s) expectAt(walker(s), lx, lz);
  EXPECT_FLOAT_EQ(walker(3)->facing, 90.0f);
}

// From 0.15 to -8.0 is 8.15, or 32.6 steps of 0.25; the 33rd would overshoot and is held at -8.0.
// The far follower walks in frames 3 to 10 and sinks in 11 to 43.
TEST_F(Moves, SinkingEndsWhenAllFourAreDown) {
  spawnPartyAt(2, 2);
  moveTo(3, 3, 2);  // one cell away: 8 frames of walking first
  // The leader and the followers on its cell sink 0.25 a frame from 0.15
  // and reach -8.0 in 33 frames (3 to 35); the far one ends in frame 43.
  EXPECT_EQ(frameOfFlag("#24,"), 44);
  for (int s = 0; s < WALKER_COUNT; ++s) EXPECT_FLOAT_EQ(walker(s)->y, -8.0f) << s;
  expectAt(walker(3), walker(0)->x, walker(0)->z);
  EXPECT_FLOAT_EQ(walker(0)->facing, 0.0f);     // the leader does not turn
  // 33 * 45 = 1485, which is four full turns and 45.
  EXPECT_FLOAT_EQ(walker(3)->facing, 45.0f);    // 33 turns of 45
}

TEST_F(Moves, MovingTheHiddenLeaderToACell) {
  struct Case {
    const char* name;
    std::string script;
    int col, row, flagFrame;
  };
  // The hidden leader moves 0.5 a frame, so two cells across and one down take 8 + 4 frames on top
  // of the 4 that its own cell costs. In the third case the walk leaves it at z = 0.75, and the
  // 1.25 units to z = 2 take three frames. A refused target has no wait frame, hence 3.
  const Case cases[] = {
      {"its own cell", "#26,2,2,", 2, 2, 4},
      {"two cells right, one down", "#26,4,3,", 4, 3, 4 + 8 + 4},
      {"off the half-unit grid", "#11,1,1000,90,3,#26,2,1,", 2, 1, 7 + 1 + 2},
      {"column beyond the map", "#26,6,0,", 2, 2, 3},
      {"row beyond the map", "#26,0,5,", 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    g_eventFlags[1] = 0;
    spawnPartyAt(2, 2);
    // Moves one follower away, so that a completed move has to bring it to the leader's new cell.
    moveTo(1, 1, 1);
    EXPECT_EQ(frameOfFlag(c.script), c.flagFrame);
    float x, z;
    cell(c.col, c.row, &x, &z);
    for (int s = 0; s < WALKER_COUNT; ++s) {
      if (c.flagFrame == 3 && s == 1) continue;  // refused: the follower stays
      expectAt(walker(s), x, z);
      EXPECT_EQ(g_taskPool[s].drawOn, 1u) << s;
    }
  }
}

TEST_F(Moves, TheLeaderWalksHiddenAlongXFirst) {
  spawnPartyAt(1, 1);
  const float x = walker(0)->x, z = walker(0)->z;
  start("#26,2,2,");
  frames(3);  // command, first wait frame
  expectAt(walker(0), x + 0.5f, z);
  for (int s = 0; s < WALKER_COUNT; ++s) EXPECT_EQ(g_taskPool[s].drawOn, 0u) << s;
  // Frames 3 to 6 cover the 2 units along x; frame 7 makes the first move along z.
  frames(4);
  expectAt(walker(0), x + 2.0f, z - 0.5f);
}

TEST_F(Moves, HidingThePartyStopsOnlyItsDrawing) {
  spawnPartyAt(2, 2);
  start("#45,#10,5,");
  frames(2);
  for (int s = 0; s < WALKER_COUNT; ++s) EXPECT_EQ(g_taskPool[s].drawOn, 0u) << s;
  EXPECT_EQ(g_taskPool[SLOT_EVENT_RUNNER].drawOn, 1u);
}

TEST_F(Moves, CameraModesAndPans) {
  struct Case {
    const char* name;
    std::string script;
    int flagFrame;
    float dx, dz;  // the target's offset once the flag is set
  };
  // A pan shifts the target 0.5 a frame, starting in the frame after the command, and zero frames
  // still give one step. In the last two cases #10,1 leaves time after the pan for the target to
  // return to the leader.
  const Case cases[] = {
      {"fixed, three frames right", "#8,1,#9,0,3,", 7, 1.5f, 0.0f},
      {"fixed, zero frames down", "#8,1,#9,270,0,", 5, 0.0f, -0.5f},
      {"fixed, direction 45", "#8,1,#9,45,2,", 6, 0.0f, 0.0f},
      {"following: no lasting offset", "#9,90,4,#10,1,", 9, 0.0f, 0.0f},
      {"mode 2 keeps following", "#8,2,#9,90,4,#10,1,", 10, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    g_eventFlags[1] = 0;
    spawnPartyAt(2, 2);
    const float x = walker(0)->x, z = walker(0)->z;
    ASSERT_EQ(createCamera(x, WALKER_GROUND_Y, z, 270.0f, 60.0f, cameraFollowLeader), 1);
    EXPECT_EQ(frameOfFlag(c.script), c.flagFrame);
    const CameraWork* camera = taskWork<CameraWork>(&g_taskPool[SLOT_CAMERA]);
    EXPECT_FLOAT_EQ(camera->targetX, x + c.dx);
    EXPECT_FLOAT_EQ(camera->targetZ, z + c.dz);
  }
}

// Takes the same 7 frames as with a camera, so the wait does not depend on one being there.
TEST_F(Moves, APanWithoutACameraStillRunsOut) {
  EXPECT_EQ(frameOfFlag("#8,1,#9,0,3,"), 7);
}

TEST_F(Moves, EveryCommandIsInTheTable) {
  for (uint32_t op : {7u, 8u, 9u, 11u, 12u, 18u, 24u, 26u, 28u, 45u, 46u})
    EXPECT_NE(eventCommand(op).handler, nullptr) << op;
  EXPECT_EQ(eventCommand(11).wait, &moveObjectsStep);
  EXPECT_EQ(eventCommand(28).wait, &spinObjectsStep);
  EXPECT_EQ(eventCommand(9).wait, &panCameraStep);
  EXPECT_EQ(eventCommand(18).wait, &gatherPartyStep);
  EXPECT_EQ(eventCommand(24).wait, &sinkPartyStep);
}

}  // namespace
