/*
 * Checks how characters on a field map stand, wander, talk to the party leader, reserve floor
 * cells and get drawn. A typical test places a character with npcAt and the party with partyAt,
 * advances the game through frame, then reads the character's work, the cell attributes and
 * g_started. SetUp puts recordEvent in place of the event hook, so a successful talk shows up as
 * the character's tag in g_started. Hooks, tasks and cell layers are global state, which is why
 * cases run in a loop often begin by freeing the tasks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_hooks.h"
#include "field/map_characters.h"
#include "field/walkers.h"
#include "field_test_util.h"

namespace {

using fieldtest::FieldTest;

std::vector<int32_t> g_started;
int recordEvent(int32_t n) {
  g_started.push_back(n);
  return 1;
}

// An open 8 x 3 floor inside a ring of blocks, with a one-cell pocket at
// column 10, row 2 and a dead-end corridor along row 4 from column 10.
class MapCharacters : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_started.clear();
    g_fieldHooks.startEvent = recordEvent;
    g_mapCharacterHooks = defaultMapCharacterHooks();
    loadRows({
        "##############",
        "#........#####",
        "#........#.###",
        "#........#####",
        "#.........####",
        "##########....",
        "##############",
    });
  }
  // One test replaces fieldEnemyWander in this global table, so the defaults are put back for the
  // tests that follow.
  void TearDown() override { g_mapCharacterHooks = defaultMapCharacterHooks(); }

  static void centre(float col, float row, float* x, float* z) {
    *x = col;
    *z = row;
    cellToWorld(x, z);
  }
  static int8_t attrAt(float col, float row) {
    float x, z;
    centre(col, row, &x, &z);
    return static_cast<int8_t>(cellAttrAt(x, z));
  }
  // A character of model 7 facing 270 on the cell; its work.
  static WalkerWork* npcAt(float col, float row, int32_t kind, int32_t tag = 5,
                          float angle = 270.0f) {
    float x, z;
    centre(col, row, &x, &z);
    return spawnMapCharacter(x, 0.15f, z, angle, 7, tag, kind);
  }
  // A failed ASSERT_EQ returns from this helper only, so the calling test still goes on.
  static void partyAt(float col, float row) {
    float x, z;
    centre(col, row, &x, &z);
    ASSERT_EQ(spawnParty(x, 0.15f, z, 270.0f, SPAWN_WALK), 1);
  }
  void frame(std::vector<int> keys = {}) {
    // The keys belong to frame g_frameCounter + 1, the one step(1) is about to run, so they must
    // be set before the step.
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    h.step(1);
  }
  int meshDraws() {
    int n = 0;
    for (const auto& d : h.graphics.draws) n += d.kind == platform::DrawKind::Mesh ? 1 : 0;
    return n;
  }
};

// Angle 0 points along +x and 90 towards lower rows. With dc -1 the leader stands in column 3
// beside the character in column 4, so the character must turn to 180 and the leader to 0. In the
// diagonal case both keep their starting 270.
TEST_F(MapCharacters, ConfirmFromANeighbourTurnsBothAndStartsTheEvent) {
  struct Case {
    int dc, dr;  // the leader's cell less the character's
    int key;
    float npcFacing, leaderFacing;
    bool talks;
  };
  const Case cases[] = {
      {-1, 0, KEY_RETURN, 180, 0, true}, {1, 0, KEY_Z, 0, 180, true},
      {0, -1, KEY_RETURN, 90, 270, true}, {0, 1, KEY_RETURN, 270, 90, true},
      {-1, -1, KEY_RETURN, 270, 270, false},  // diagonal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dc << "," << c.dr);
    killAllTasks();
    g_started.clear();
    WalkerWork* npc = npcAt(4, 2, NPC_STANDING);
    partyAt(static_cast<float>(4 + c.dc), static_cast<float>(2 + c.dr));
    // One frame without keys shows that standing next to each other is not enough to talk, and
    // lets the character mark its own cell as occupied.
    frame();
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(attrAt(4, 2), CELL_OCCUPIED);
    frame({c.key});
    EXPECT_EQ(g_started, c.talks ? std::vector<int32_t>{5} : std::vector<int32_t>{});
    EXPECT_EQ(npc->facing, c.npcFacing);
    EXPECT_EQ(leaderWalker()->facing, c.leaderFacing);
    EXPECT_EQ(npc->state, c.talks ? npcWaitTalkEnd : npcStand);
  }
}

TEST_F(MapCharacters, TurnsBackToItsAngleOnceTheLeaderHasLeft) {
  WalkerWork* npc = npcAt(4, 2, NPC_STANDING);
  partyAt(3, 2);
  frame({KEY_RETURN});
  ASSERT_EQ(npc->state, npcWaitTalkEnd);
  // Refused or not, a second confirm beside it starts nothing.
  frame({KEY_RETURN});
  EXPECT_EQ(g_started.size(), 1u);
  EXPECT_EQ(npc->facing, 180.0f);
  // Walking up from column 3, row 2 leaves the leader diagonal to the character, which ends the
  // wait. The loop is capped at 8 frames, the length of one walked cell.
  h.holdKeys({KEY_UP});
  for (int f = 0; f < 8 && npc->state == npcWaitTalkEnd; ++f) h.step(1);
  EXPECT_EQ(npc->state, npcStand);
  EXPECT_EQ(npc->facing, 270.0f);
  EXPECT_EQ(attrAt(4, 2), CELL_OCCUPIED);
}

TEST_F(MapCharacters, AWanderWalksOneCellInEightMovesAndReservesTheCellAhead) {
  // The corridor's only open side is +x: every draw walks that way or not at all.
  WalkerWork* npc = npcAt(10, 5, NPC_WANDERING);
  float x0 = npc->x, z0 = npc->z;
  // The wait lasts 200 frames: after 199 the state is still npcWander, and the next frame switches
  // to npcPickDirection.
  for (int f = 0; f < 199; ++f) frame();
  EXPECT_EQ(npc->state, npcWander);
  EXPECT_EQ(attrAt(10, 5), CELL_OCCUPIED);
  frame();
  ASSERT_EQ(npc->state, npcPickDirection);
  // The direction is drawn at random, so the number of frames until a walk starts is not fixed;
  // the cap of 100 keeps a failure from looping forever.
  for (int f = 0; f < 100 && npc->state == npcPickDirection; ++f) frame();
  ASSERT_EQ(npc->state, npcMove0);
  // The frame that picks the direction also makes the first of eight moves of 0.25, which leaves
  // seven. The reservation jumps to column 11 at once, long before the character arrives there.
  EXPECT_EQ(npc->x, x0 + 0.25f);
  EXPECT_EQ(npc->z, z0);
  EXPECT_EQ(npc->heading, 0);
  EXPECT_EQ(npc->subStepsLeft, 7);
  EXPECT_EQ(attrAt(11, 5), CELL_OCCUPIED);
  EXPECT_EQ(attrAt(10, 5), CELL_FREE);
  // Six more moves make seven in all; the eighth completes 8 x 0.25 = 2.0, one cell, and returns
  // to npcWander with the timer at 0.
  for (int f = 0; f < 6; ++f) frame();
  EXPECT_EQ(npc->state, npcMove0);
  frame();
  EXPECT_EQ(npc->state, npcWander);
  EXPECT_EQ(npc->x, x0 + 2.0f);
  EXPECT_EQ(npc->facing, 0.0f);
  EXPECT_EQ(npc->timer, 0);
}

TEST_F(MapCharacters, AWalledInWandererDrawsEveryFrameAndNeverMoves) {
  WalkerWork* npc = npcAt(10, 2, NPC_WANDERING);
  float x0 = npc->x, z0 = npc->z;
  for (int f = 0; f < 200; ++f) frame();
  ASSERT_EQ(npc->state, npcPickDirection);
  // A known seed makes the number of draws countable afterwards.
  seedRandom(1234);
  for (int f = 0; f < 40; ++f) frame();
  EXPECT_EQ(npc->state, npcPickDirection);
  EXPECT_EQ(npc->x, x0);
  EXPECT_EQ(npc->z, z0);
  EXPECT_EQ(attrAt(10, 2), CELL_OCCUPIED);
  // One draw a frame.
  const int next = randomNext();
  seedRandom(1234);
  for (int f = 0; f < 40; ++f) randomNext();
  EXPECT_EQ(next, randomNext());
}

TEST_F(MapCharacters, AWandererKeepsStillWhileTheLeaderIsBesideIt) {
  WalkerWork* npc = npcAt(4, 2, NPC_WANDERING, 5, 0.0f);
  partyAt(4, 3);
  // 300 frames is well past the 200-frame wait, so a timer that ran beside the leader would have
  // changed the state.
  for (int f = 0; f < 300; ++f) frame();
  EXPECT_EQ(npc->state, npcWander);
  EXPECT_EQ(npc->timer, 0);
  EXPECT_TRUE(g_started.empty());
  frame({KEY_Z});
  EXPECT_EQ(g_started, std::vector<int32_t>{5});
  EXPECT_EQ(npc->state, npcWanderWaitTalkEnd);
  EXPECT_EQ(npc->facing, 270.0f);
  EXPECT_EQ(leaderWalker()->facing, 90.0f);
  // The leader steps from column 4 to column 3 of row 3, now diagonal, and the character resumes
  // wandering at its original angle 0.
  h.holdKeys({KEY_LEFT});
  for (int f = 0; f < 8; ++f) h.step(1);
  EXPECT_EQ(npc->state, npcWander);
  EXPECT_EQ(npc->facing, 0.0f);
}

TEST_F(MapCharacters, BehaviourKindsAndTheFieldEnemyHook) {
  struct Case {
    int32_t kind;
    WalkerStateFn state;
  };
  const Case cases[] = {{NPC_STANDING, npcStand}, {NPC_WANDERING, npcWander},
                        {NPC_INERT, npcNoBehaviour}, {NPC_FIELD_ENEMY, npcNoBehaviour},
                        {7, npcNoBehaviour}, {-1, npcNoBehaviour}};
  for (const Case& c : cases) {
    WalkerWork* w = npcAt(4, 2, c.kind);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->state, c.state) << c.kind;
  }
  g_mapCharacterHooks.fieldEnemyWander = idleWalkerState;
  EXPECT_EQ(npcAt(4, 2, NPC_FIELD_ENEMY)->state, idleWalkerState);
  // Slots 10..29 hold 20 characters.
  killAllTasks();
  // The earlier spawns had to be freed first, because these 20 need the whole range; the next
  // spawn then finds no slot and returns 0.
  for (int i = 0; i < 20; ++i) ASSERT_NE(npcAt(4, 2, NPC_INERT), nullptr);
  EXPECT_EQ(spawnNpc(0.0f, 0.15f, 0.0f, 0.0f, 7, 1, NPC_INERT), 0);
}

TEST_F(MapCharacters, AnUnknownModelDrawsNothingButTheCharacterStillTalks) {
  for (int32_t model : {7, 30, -1, 1000000}) {
    SCOPED_TRACE(model);
    killAllTasks();
    g_started.clear();
    float x, z;
    centre(4, 2, &x, &z);
    ASSERT_EQ(spawnNpc(x, 0.15f, z, 270.0f, model, 5, NPC_STANDING), 1);
    // Draws are counted before the party is spawned, so a mesh in the log cannot come from a party
    // walker.
    h.graphics.clearLog();
    frame();
    EXPECT_EQ(meshDraws() > 0, model == 7);
    partyAt(3, 2);
    frame({KEY_RETURN});
    EXPECT_EQ(g_started, std::vector<int32_t>{5});
  }
}

TEST_F(MapCharacters, AFreedCharacterLeavesItsCellOccupied) {
  npcAt(4, 2, NPC_STANDING, 6);
  frame();
  ASSERT_EQ(attrAt(4, 2), CELL_OCCUPIED);
  // Freeing the task does not undo the reservation: the slot is empty afterwards, but the cell
  // still blocks.
  killTasksByTag(6);  // as the scripts free it
  frame();
  EXPECT_FALSE(g_taskPool[SLOT_MAP_OBJECT_FIRST].inUse);
  EXPECT_EQ(attrAt(4, 2), CELL_OCCUPIED);
}

}  // namespace
