/*
 * Checks the party walkers: the leader driven by the arrow keys and the three followers that step
 * after it. The fixture loads a small walled field, spawnAt places the party, and the tests hold
 * keys, step whole frames and read the walkers from the first four task slots. They cover step
 * timing, cell reservation and the leader's trail, walls and water, the encounter countdown, the
 * drop-in, drawing and the camera. Hooks and encounter values are global, so tests that change
 * them depend on the fixture or on resets of their own.
 */
#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/walkers.h"
#include "field_test_util.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

using fieldtest::FieldTest;

// The party occupies the first slots of the pool, so walker i is found in slot i.
WalkerWork* walker(int i) { return taskWork<WalkerWork>(&g_taskPool[i]); }

// An open 10 x 8 field inside a ring of blocks; a pond at row 4, column 7.
class Walkers : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_walkerHooks = defaultWalkerHooks();
    loadArea(1, 10);
  }
  void TearDown() override { g_walkerHooks = defaultWalkerHooks(); }

  // Kind and interval are the map's encounter settings; with kind 0 the map has no random battles.
  void loadArea(uint32_t kind, uint32_t interval) {
    loadRows(
        {
            "##########",
            "#........#",
            "#........#",
            "#........#",
            "#......~.#",
            "#........#",
            "#........#",
            "##########",
        },
        kind, interval);
  }
  // The centre of a cell by column and row.
  static void centre(float col, float row, float* x, float* z) {
    *x = col;
    *z = row;
    cellToWorld(x, z);
  }
  // Spawns facing 270, which is towards higher rows.
  void spawnAt(float col, float row, int32_t mode = SPAWN_WALK) {
    float x, z;
    centre(col, row, &x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 270.0f, mode), 1);
  }
  // Runs frames with the keys held; returns the frames until the leader
  // stood on a new cell centre (0 when it never did).
  int framesToNextCell(std::vector<int> keys, int limit = 20) {
    h.holdKeys(std::move(keys));
    float x0 = walker(0)->x, z0 = walker(0)->z;
    for (int f = 1; f <= limit; ++f) {
      h.step(1);
      float dx = walker(0)->x - x0, dz = walker(0)->z - z0;
      // One cell is 2.0 units, so the squared distance must reach 4.0; the small margin absorbs
      // rounding. The start is taken at the call, so the leader should be standing on a cell
      // centre then.
      if (dx * dx + dz * dz >= 4.0f - 1e-4f) return f;
    }
    return 0;
  }
};

TEST_F(Walkers, SpawnFillsTheFourSlotsInAChain) {
  spawnAt(2, 2);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const TaskSlot& s = g_taskPool[i];
    EXPECT_EQ(s.group, GROUP_PARTY_WALKER);
    EXPECT_EQ(s.tag, 1000u + static_cast<uint32_t>(i));
    EXPECT_EQ(walker(i)->tag, 1000 + i);
    EXPECT_EQ(walker(i)->partyIndex, i);
    EXPECT_EQ(walker(i)->ahead, i == 0 ? nullptr : walker(i - 1));
    EXPECT_EQ(walker(i)->heading, 270);
    EXPECT_EQ(walker(i)->speed, WALK_SPEED);
  }
  EXPECT_EQ(walker(0)->state, &leaderWalkState);
  EXPECT_EQ(walker(3)->state, &followerWaitState);
  // No free slot: nothing more is made.
  EXPECT_EQ(spawnParty(0, 0, 0, 0, SPAWN_IDLE), 0);
  EXPECT_EQ(spawnPartyWalker(0, 0, 0, 90.7f, 0, 5, 1000, nullptr), nullptr);
  killAllTasks();
  WalkerWork* w = spawnPartyWalker(1, 2, 3, 90.7f, 0, 5, 1000, nullptr);
  ASSERT_NE(w, nullptr);
  // The heading is a whole number and drops the fraction of 90.7, while the facing keeps it. Mode
  // 5 is no known mode and ends in the idle state.
  EXPECT_EQ(w->heading, 90);
  EXPECT_EQ(w->facing, 90.7f);
  EXPECT_EQ(w->state, &idleWalkerState);
}

TEST_F(Walkers, ACellTakesEightFramesWalkingAndFourDashing) {
  spawnAt(2, 2);
  EXPECT_EQ(framesToNextCell({KEY_RIGHT}), 8);
  EXPECT_EQ(walker(0)->state, &leaderWalkState);
  EXPECT_EQ(framesToNextCell({KEY_RIGHT}), 8);  // no pause between cells
  // Dashing covers the same 2.0 units in half the frames, so each step is 0.5 instead of 0.25.
  EXPECT_EQ(framesToNextCell({KEY_DOWN, KEY_A}), 4);
  EXPECT_EQ(framesToNextCell({KEY_LEFT, KEY_A}), 4);
  float x, z;
  centre(3, 3, &x, &z);
  // The route goes right twice, down once and left once, from column 2, row 2 to column 3, row 3.
  // Exact equality shows that the steps add up without drift.
  EXPECT_EQ(walker(0)->x, x);
  EXPECT_EQ(walker(0)->z, z);
}

TEST_F(Walkers, RightIsTestedBeforeUpAndTheLeaderFacesItsMotion) {
  spawnAt(2, 2);
  // With both keys held only the right one takes effect; a diagonal step does not exist.
  h.holdKeys({KEY_UP, KEY_RIGHT});
  h.step(1);
  EXPECT_EQ(walker(0)->state, &leaderStepRight);
  EXPECT_EQ(walker(0)->heading, 0);
  EXPECT_EQ(walker(0)->facing, 0.0f);
  EXPECT_EQ(walker(0)->subStepsLeft, 7);
}

TEST_F(Walkers, TheLeaderReservesCellsAndWritesItsTrail) {
  spawnAt(2, 2);
  float x, z;
  centre(2, 2, &x, &z);
  h.step(1);
  EXPECT_EQ(cellAttrAt(x, z), CELL_OCCUPIED);  // standing: its own cell
  h.holdKeys({KEY_RIGHT});
  // The first of the eight moves already frees the cell being left and reserves the one ahead, so
  // the reservation runs ahead of the position.
  h.step(1);
  EXPECT_EQ(cellAttrAt(x, z), CELL_FREE);
  EXPECT_EQ(cellAttrAt(x + 2, z), CELL_OCCUPIED);
  // Seven more moves finish the cell. Code 1 stands for heading 0, and the cell after next is
  // still untouched.
  h.step(7);
  // The cell left and the cell entered both carry the heading's trail code.
  EXPECT_EQ(g_leaderTrail[cellIndexAt(x, z)], 1);
  EXPECT_EQ(g_leaderTrail[cellIndexAt(x + 2, z)], 1);
  EXPECT_EQ(g_leaderTrail[cellIndexAt(x + 4, z)], 0);
  h.holdKeys({KEY_DOWN});
  h.step(8);
  // A step down lowers z by 2.0 and leaves code 4, for heading 270, in the cell entered.
  EXPECT_EQ(g_leaderTrail[cellIndexAt(x + 2, z - 2)], 4);
}

TEST_F(Walkers, AWallSlidesTheLeaderAlongItAndBothWallsFlipTheSideStep) {
  // Column 1 of row 1: the wall west, north, and free cells south.
  spawnAt(1, 1);
  h.holdKeys({KEY_LEFT});
  h.step(1);
  EXPECT_EQ(walker(0)->state, &leaderStepDown);  // sideStepZ 0: 270 first
  h.step(7);

  // A dead end: walls ahead and on both sides.
  killAllTasks();
  loadRows({
      "####",
      "#.##",
      "####",
  });
  float x, z;
  centre(1, 1, &x, &z);
  ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 90.0f, SPAWN_WALK), 1);
  h.holdKeys({KEY_RIGHT});
  int expect = 0;
  // With every side blocked the leader stays where it is, keeps facing 90, and sideStepZ changes
  // between 0 and 1 each frame, so the side tried first alternates.
  for (int f = 0; f < 5; ++f) {
    h.step(1);
    expect = 1 - expect;
    EXPECT_EQ(walker(0)->sideStepZ, expect) << f;
    EXPECT_EQ(walker(0)->x, x);
    EXPECT_EQ(walker(0)->facing, 90.0f);
  }
}

TEST_F(Walkers, WaterTurnsTheLeaderAndTheBoatIsOfferedOnlyWithTheItem) {
  spawnAt(6, 4);
  h.holdKeys({KEY_RIGHT});
  // The leader turns to 0, towards the pond in column 7, but its position does not change.
  h.step(3);
  EXPECT_EQ(walker(0)->facing, 0.0f);
  EXPECT_EQ(walker(0)->heading, 0);
  float x, z;
  centre(6, 4, &x, &z);
  EXPECT_EQ(walker(0)->x, x);

  static float boarded[4];
  static int boardings;
  // The hook lambdas capture nothing and report through static variables, which outlive a run and
  // so need an explicit reset.
  boardings = 0;
  g_walkerHooks.hasBoatItem = [] { return 1; };
  g_walkerHooks.boardBoat = [](float bx, float by, float bz, float bh) {
    boarded[0] = bx, boarded[1] = by, boarded[2] = bz, boarded[3] = bh;
    ++boardings;
  };
  // One frame with the item and the key still held calls the hook once, with the leader's position
  // and its heading of 0.
  h.step(1);
  EXPECT_EQ(boardings, 1);
  EXPECT_EQ(boarded[0], x);
  EXPECT_EQ(boarded[1], 0.15f);
  EXPECT_EQ(boarded[2], z);
  EXPECT_EQ(boarded[3], 0.0f);
}

TEST_F(Walkers, TheEncounterCheckAndTheMenuKeyComeBeforeTheArrows) {
  static int checks, opens;
  checks = opens = 0;
  // Returning 1 tells the leader that an encounter has begun, which ends its frame: the menu hook
  // is not reached and the held arrow key does not move it.
  g_walkerHooks.tryRandomEncounter = [](float, float) { return ++checks, 1; };
  g_walkerHooks.openFieldMenuOnKey = [] { return ++opens, 1; };
  spawnAt(2, 2);
  h.holdKeys({KEY_RIGHT});
  h.step(2);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(walker(0)->state, &leaderWalkState);
  // With the encounter check answering 0 the menu hook gets its turn, and its 1 stops the arrow
  // key in the same way.
  g_walkerHooks.tryRandomEncounter = [](float, float) { return ++checks, 0; };
  h.step(1);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(walker(0)->state, &leaderWalkState);
  // On a map without random battles the check is never made.
  loadArea(0, 10);
  checks = 0;
  h.step(1);
  EXPECT_EQ(checks, 0);
}

TEST_F(Walkers, TheCountdownMovesOnlyOnMapsWithEncountersAndStopsAtZero) {
  struct Case {
    uint32_t kind;
    // The countdown drops by one per cell walked, so two cells take 10 to 8. A start of 1 ends at
    // 0 and not at -1, and the pause flag keeps 5 at 5.
    int32_t start, paused, want;
  } cases[] = {{1, 10, 0, 8}, {0, 10, 0, 10}, {3, 1, 0, 0}, {1, 0, 0, 0}, {1, 5, 1, 5}};
  for (const Case& c : cases) {
    killAllTasks();
    loadArea(c.kind, 10);
    // This must follow loadArea, because loading a map sets the countdown to the map's interval.
    g_encounterCountdown = c.start;
    g_encounterPaused = c.paused;
    spawnAt(2, 2);
    h.holdKeys({KEY_RIGHT});
    // Two cells at eight frames each; column 4 lies at x -1.0.
    h.step(16);
    EXPECT_EQ(walker(0)->x, -1.0f);  // two cells on
    EXPECT_EQ(g_encounterCountdown, c.want) << c.kind << " " << c.start;
  }
  // The last case leaves the pause on, and later tests would inherit it.
  g_encounterPaused = 0;
}

TEST_F(Walkers, FollowersStepIntoTheCellOfTheWalkerAhead) {
  // In a row, each one cell behind: all start in the leader's frame.
  float x, z;
  centre(5, 2, &x, &z);
  WalkerWork* ahead = nullptr;
  // Walker 0 stands in column 5 and walker 3 in column 2, each linked to the one spawned before
  // it.
  for (int i = 0; i < 4; ++i) {
    ahead = spawnPartyWalker(x - 2.0f * static_cast<float>(i), WALKER_GROUND_Y, z, 0, i, SPAWN_WALK,
                             1000 + i, ahead);
    ASSERT_NE(ahead, nullptr);
  }
  h.holdKeys({KEY_RIGHT});
  h.step(1);
  EXPECT_EQ(walker(0)->x, x + 0.25f);
  // The follower moves in the same frame as the leader, without a frame of delay, so the distance
  // between them stays one cell.
  EXPECT_EQ(walker(1)->x, x - 2.0f + 0.25f);
  EXPECT_EQ(walker(1)->state, &followerStepRight);
  EXPECT_EQ(walker(1)->facing, 0.0f);
  h.step(7);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(walker(i)->x, x + 2.0f - 2.0f * static_cast<float>(i));

  // Standing on one cell the party unfolds one cell at a time.
  killAllTasks();
  spawnAt(2, 2);
  h.holdKeys({KEY_DOWN});
  // During the leader's first cell the others stay put; walker 1 sets off in frame 9, when the
  // leader begins its second cell, and walker 2 in frame 17.
  h.step(8);
  EXPECT_EQ(walker(1)->state, &followerWaitState);
  EXPECT_EQ(walker(1)->z, walker(2)->z);
  h.step(1);
  EXPECT_EQ(walker(1)->state, &followerStepDown);
  EXPECT_EQ(walker(2)->state, &followerWaitState);
  h.step(8);
  EXPECT_EQ(walker(2)->state, &followerStepDown);
  EXPECT_EQ(walker(3)->state, &followerWaitState);
  // The leader was one move into its third cell and still completes it, ending in row 5. Walker 3
  // has not left row 2, which gives rows 5, 4, 3 and 2.
  h.holdKeys({});
  h.step(30);
  float cx, cz;
  for (int i = 0; i < 4; ++i) {
    centre(2, static_cast<float>(5 - i), &cx, &cz);
    EXPECT_EQ(walker(i)->z, cz) << i;
  }
}

TEST_F(Walkers, AFollowerStepsOnlyTowardANeighbouringCell) {
  float x, z;
  centre(2, 2, &x, &z);
  WalkerWork* leader = spawnPartyWalker(x + 4.0f, WALKER_GROUND_Y, z, 0, 0, SPAWN_IDLE, 1000, nullptr);
  WalkerWork* f = spawnPartyWalker(x, WALKER_GROUND_Y, z, 0, 1, SPAWN_WALK, 1001, leader);
  ASSERT_TRUE(leader && f);
  // The changed step start makes the leader look as if it had left the follower's cell, yet it
  // stands two cells away, so the follower must wait.
  leader->stepStartX = x;  // the leader seems to have moved far
  h.step(3);
  EXPECT_EQ(f->x, x);
  EXPECT_EQ(f->state, &followerWaitState);
  // The last cell of a row and the first of the next are no neighbours.
  centre(9, 2, &x, &z);
  f->x = x, f->z = z;
  centre(0, 3, &x, &z);
  leader->x = x, leader->z = z, leader->stepStartX = x + 5;
  h.step(2);
  EXPECT_EQ(f->state, &followerWaitState);
}

TEST_F(Walkers, TheDropInLandsWalkerIAfter60Plus2IUpdates) {
  platform::NullAudioDevice* audio = h.audio.device();
  ASSERT_NE(audio, nullptr);
  spawnAt(3, 3, SPAWN_DROP_IN);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(walker(i)->y, 60.0f + 2.0f * static_cast<float>(i));
  // A known value that the leader must take as its facing once the drop is over.
  walker(0)->savedFacing = 270.0f;
  int landedAt[4] = {0, 0, 0, 0};
  int hits = 0;
  for (int f = 1; f <= 70; ++f) {
    h.step(1);
    // Records the first frame in which each walker is on the ground; 0 means it is still falling.
    for (int i = 0; i < 4; ++i)
      if (!landedAt[i] && walker(i)->y <= WALKER_GROUND_Y) landedAt[i] = f;
    int now = audio->countCalls(platform::AudioCallKind::Play, g_soundBuffers[SOUND_HIT]);
    // Each landing plays the hit sound once, in the very frame in which that walker touches down.
    if (f == 60 || f == 62 || f == 64 || f == 66) {
      EXPECT_EQ(now, hits + 1) << f;
    }
    hits = now;
    // The leader lands in frame 60 but may not walk until after frame 66, when the last walker is
    // down.
    if (f <= 66) {
      EXPECT_NE(walker(0)->state, &leaderWalkState) << f;
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(landedAt[i], 60 + 2 * i) << i;
  EXPECT_EQ(hits, 4);
  EXPECT_EQ(walker(0)->y, WALKER_GROUND_Y);
  EXPECT_EQ(walker(0)->facing, 270.0f);
  EXPECT_EQ(walker(0)->state, &leaderWalkState);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(walker(i)->state, &followerWaitState);
}

TEST_F(Walkers, OnlyMembersAreDrawnAndOnlyTheFirstOfThoseStandingTogether) {
  g_partyCount = 2;
  for (int i = 0; i < PARTY_MAX; ++i) g_partyTable[i].modelId = static_cast<uint32_t>(3 + i);
  spawnAt(2, 2);
  auto meshDraws = [&] {
    int n = 0;
    for (const auto& d : h.graphics.draws)
      if (d.kind == platform::DrawKind::Mesh) ++n;
    return n;
  };
  h.graphics.clearLog();
  h.step(1);
  // The whole party shares one cell here, so this count for a single visible model serves as the
  // unit for the checks below.
  int oneModel = meshDraws();
  ASSERT_GT(oneModel, 0);  // the leader only
  h.holdKeys({KEY_DOWN});
  // Nine frames take the leader past its first cell and start walker 1, so the two members no
  // longer overlap.
  h.step(9);
  h.graphics.clearLog();
  h.step(1);
  EXPECT_EQ(meshDraws(), 2 * oneModel);  // walker 2 and 3 follow unseen
  EXPECT_NE(walker(2)->z, walker(0)->z);

  // The probe plays a walker of party index 1 near the leader. An offset of 0.0625 in height still
  // counts as standing together, while 0.125 does not.
  WalkerWork probe{};
  probe.partyIndex = 1;
  probe.x = walker(0)->x + 0.25f, probe.y = walker(0)->y + 0.0625f, probe.z = walker(0)->z;
  EXPECT_EQ(isCoveredByEarlierWalker(&probe), 1);
  probe.y += 0.0625f;
  EXPECT_EQ(isCoveredByEarlierWalker(&probe), 0);
  g_partyTable[0].modelId = 30;  // a bad model id draws nothing
  h.graphics.clearLog();
  h.step(1);
  // Only walker 1 remains visible: the leader has no usable model, and walkers 2 and 3 are beyond
  // the party count.
  EXPECT_EQ(meshDraws(), oneModel);
  g_partyCount = 0;
}

TEST_F(Walkers, TheCameraFollowsTheLeader) {
  spawnAt(2, 2);
  float x, z;
  EXPECT_EQ(getLeaderPosition(&x, &z), 1);
  ASSERT_EQ(createCamera(x, 0.15f, z, 270.0f, 60.0f, cameraFollowLeader), 1);
  h.holdKeys({KEY_RIGHT});
  h.step(8);
  CameraWork* cam = taskWork<CameraWork>(&g_taskPool[SLOT_CAMERA]);
  // After the eight moves of one cell the target equals the leader's new position exactly, so the
  // camera does not lag behind.
  EXPECT_EQ(cam->targetX, x + 2.0f);
  EXPECT_EQ(cam->targetZ, z);
  killAllTasks();
  // Without a leader the call returns 0 and still writes x, as 0.0, so the old position does not
  // survive in the caller's variable.
  EXPECT_EQ(getLeaderPosition(&x, &z), 0);
  EXPECT_EQ(x, 0.0f);
}

}  // namespace
