/*
 * Exercises the field enemies through their state functions: chasers that follow the trail or dash
 * at a walker in sight, wanderers that step at random and pursue within range, lurkers and dormant
 * enemies that wait first and then chase. Most tests place idle walkers and an enemy by hand, run
 * frames or call one state, then read its work area and the cell attributes. Touching a counted
 * walker asks g_fieldHooks.startEvent for the enemy's event; the hook here refuses, so enemies
 * keep asking. Cells, trail, party count and hooks are globals shared with the code under test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_enemies.h"
#include "field/field_hooks.h"
#include "field/map_characters.h"
#include "field/walkers.h"
#include "field_test_util.h"
#include "render/digits.h"
#include "state/party.h"

namespace {

using fieldtest::FieldTest;

// Numbers of the events asked for, in order, one entry for each call.
std::vector<int32_t> g_started;
// Every start is refused, as while another event runs.
int refuseEvent(int32_t n) {
  g_started.push_back(n);
  return 0;
}

// An open floor of 10 x 5 cells inside a ring of blocks.
class FieldEnemies : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_started.clear();
    g_fieldHooks.startEvent = refuseEvent;
    g_partyCount = 4;
    loadRows({
        "############",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "#..........#",
        "############",
    });
  }

  static void centre(float col, float row, float* x, float* z) {
    *x = col;
    *z = row;
    cellToWorld(x, z);
  }
  static int32_t cell(int col, int row) { return row * g_mapWidth + col; }
  // A reference, so tests can write cells as well as read them. The case table uses 1 for a block,
  // 2 for an occupied cell and 3 for water.
  static int8_t& attr(int col, int row) { return g_cellAttr[cell(col, row)]; }
  static WalkerWork* walker(int i) { return taskWork<WalkerWork>(&g_taskPool[i]); }
  // The four walkers, idle, on one cell.
  static void partyAt(float col, float row) {
    float x, z;
    centre(col, row, &x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 270.0f, SPAWN_IDLE), 1);
  }
  static void putWalker(int i, float col, float row) {
    // Writes the coordinates only; the attributes of the old and the new cell stay as they are.
    centre(col, row, &walker(i)->x, &walker(i)->z);
  }
  static TaskSlot* firstFreeEnemySlot() {
    for (int s = SLOT_MAP_OBJECT_FIRST; s < SLOT_MAP_OBJECT_END; ++s)
      if (!g_taskPool[s].inUse) return &g_taskPool[s];
    return nullptr;
  }
  // An enemy of a warp with an object (model 15) on the cell; its work.
  static WalkerWork* enemyAt(float col, float row, float angle, int32_t mode, int32_t tag = 9) {
    // spawnNpcWithMode reports success but not where the enemy went, so the lowest free slot is
    // looked up first, on the rule that this is the one it takes.
    TaskSlot* slot = firstFreeEnemySlot();
    float x, z;
    centre(col, row, &x, &z);
    if (!slot || !spawnNpcWithMode(x, 0.15f, z, angle, 15, tag, mode)) return nullptr;
    return taskWork<WalkerWork>(slot);
  }
  // The slot whose work area the walker is.
  static TaskSlot* slotOf(WalkerWork* w) {
    // Reverses taskWork by stepping back from the work area to the start of its slot. It holds
    // only for pointers into the pool, not for a WalkerWork declared on its own.
    return reinterpret_cast<TaskSlot*>(reinterpret_cast<unsigned char*>(w) -
                                       offsetof(TaskSlot, work));
  }
  // The mesh draws of the enemy's draw (one per part of its model).
  int meshDrawsOf(WalkerWork* w) {
    // Calls the draw directly with the log emptied, so afterwards the log holds this enemy's draws
    // alone; the dormant test relies on that.
    h.graphics.clearLog();
    TaskSlot* s = slotOf(w);
    s->draw(s);
    int n = 0;
    for (const auto& d : h.graphics.draws) n += d.kind == platform::DrawKind::Mesh ? 1 : 0;
    return n;
  }
  void frame(std::vector<int> keys = {}) {
    h.holdKeysInFrame(g_frameCounter + 1, std::move(keys));
    h.step(1);
  }
};

// A walker in sight wins over a trail code, and without either the chaser keeps its facing. If the
// cell ahead is blocked, it tries the side on which walker 3 lies, then the other side, then back.
// With the tail above and both (6, 3) and (5, 2) blocked, facing 0 leads to 90 first and then to
// 270.
TEST_F(FieldEnemies, TheChaserChoosesBetweenTrailSightAndTurningAside) {
  struct Cell {
    int col, row;
    int8_t value;
  };
  struct Case {
    const char* name;
    float facing;
    uint8_t trail;       // the code under the chaser
    float leader[2];     // walkers 0..2
    float tail[2];       // walker 3
    std::vector<Cell> cells;
    int32_t step;        // the heading taken, -1 none
    float speed;
    // Records the side on which the tail lay when the way was blocked, not the step taken: 1 in Z
    // for above, 1 in X for left. With the tail above and that side blocked, Z stays 1 although
    // the step goes to 270.
    int sideStepX, sideStepZ;
  };
  // The chaser stands on (5, 3); (1, 1) and (9, 5) lie on neither its row
  // nor its column.
  const Case cases[] = {
      {"a trail code turns it", 0, 2, {1, 1}, {1, 1}, {}, 90, 0.25f, 0, 0},
      {"a walker in its row outweighs the trail", 0, 2, {9, 3}, {1, 1}, {}, 0, 0.5f, 0, 0},
      {"a walker in its column", 0, 0, {5, 1}, {1, 1}, {}, 90, 0.5f, 0, 0},
      {"a wall hides the walker", 180, 0, {9, 3}, {1, 1}, {{7, 3, 1}}, 180, 0.25f, 0, 0},
      {"water does not", 180, 0, {9, 3}, {1, 1}, {{7, 3, 3}}, 0, 0.5f, 0, 0},
      {"nor another enemy", 180, 0, {9, 3}, {1, 1}, {{7, 3, 2}}, 0, 0.5f, 0, 0},
      {"no walker in sight: it keeps its facing", 270, 0, {1, 1}, {9, 5}, {}, 270, 0.25f, 0, 0},
      {"blocked toward 0, the tail above: 90 first", 0, 0, {9, 5}, {1, 1}, {{6, 3, 1}}, 90, 0.25f,
       0, 1},
      {"blocked toward 0, the tail below: 270 first", 0, 0, {1, 1}, {9, 5}, {{6, 3, 1}}, 270,
       0.25f, 0, 0},
      {"the tail's side blocked too: the other side", 0, 0, {9, 5}, {1, 1},
       {{6, 3, 1}, {5, 2, 2}}, 270, 0.25f, 0, 1},
      {"both sides blocked: back", 0, 0, {9, 5}, {1, 1}, {{6, 3, 1}, {5, 2, 1}, {5, 4, 3}}, 180,
       0.25f, 0, 1},
      {"blocked toward 90, the tail to the left: 180 first", 90, 0, {9, 5}, {1, 1}, {{5, 2, 1}},
       180, 0.25f, 1, 0},
      {"blocked toward 270, the tail to the right: 0 first", 270, 0, {1, 1}, {9, 5}, {{5, 4, 1}},
       0, 0.25f, 0, 0},
      {"boxed in: it stands", 0, 0, {9, 5}, {1, 1},
       {{6, 3, 1}, {4, 3, 2}, {5, 2, 1}, {5, 4, 3}}, -1, 0.25f, 0, 1},
      {"a facing off the axes takes no step", 45, 0, {1, 1}, {9, 5}, {}, -1, 0.25f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // Brings back the attributes of the loaded map that the previous case changed.
    buildPassability();
    partyAt(c.leader[0], c.leader[1]);
    putWalker(3, c.tail[0], c.tail[1]);
    WalkerWork* w = enemyAt(5, 3, c.facing, ENEMY_MODE_CHASE);
    ASSERT_NE(w, nullptr);
    for (const Cell& k : c.cells) attr(k.col, k.row) = k.value;
    g_leaderTrail[cell(5, 3)] = c.trail;
    attr(5, 3) = CELL_OCCUPIED;
    const float x0 = w->x, z0 = w->z;

    // One direct call shows one decision and its first move, without the sub-steps that further
    // frames would add.
    fieldEnemyChase(w);

    // The code is used up even where it did not decide the step, as in the second case, where
    // sight outweighs it.
    EXPECT_EQ(g_leaderTrail[cell(5, 3)], 0);
    EXPECT_EQ(w->speed, c.speed);
    EXPECT_EQ(w->sideStepX, c.sideStepX);
    EXPECT_EQ(w->sideStepZ, c.sideStepZ);
    EXPECT_TRUE(g_started.empty());
    if (c.step < 0) {
      EXPECT_EQ(w->state, fieldEnemyChase);
      EXPECT_EQ(w->x, x0);
      EXPECT_EQ(w->z, z0);
      EXPECT_EQ(attr(5, 3), CELL_OCCUPIED);  // no cell changes
      continue;
    }
    const WalkerStateFn steps[4] = {chaseStep0, chaseStep90, chaseStep180, chaseStep270};
    EXPECT_EQ(w->state, steps[c.step / 90]);
    float x1 = x0, z1 = z0;
    stepAlongHeading(&x1, &z1, x0, z0, static_cast<float>(c.step), c.speed);
    EXPECT_EQ(w->x, x1);
    EXPECT_EQ(w->z, z1);
    // A cell is 2 units wide: 2 / 0.25 = 8 moves at a walk and 2 / 0.5 = 4 at a dash, and the
    // choosing call has already made the first.
    EXPECT_EQ(w->subStepsLeft, c.speed < 0.5f ? 7 : 3);
    const int dc = c.step == 0 ? 1 : c.step == 180 ? -1 : 0;
    const int dr = c.step == 90 ? -1 : c.step == 270 ? 1 : 0;
    // The next cell is marked and the old one freed as soon as the step is chosen, not when the
    // enemy arrives.
    EXPECT_EQ(attr(5 + dc, 3 + dr), CELL_OCCUPIED);
    EXPECT_EQ(attr(5, 3), CELL_FREE);
  }
}

TEST_F(FieldEnemies, AChaserWalksACellIn8FramesAndDashesOneIn4) {
  partyAt(1, 1);
  WalkerWork* w = enemyAt(2, 5, 0, ENEMY_MODE_CHASE);
  ASSERT_NE(w, nullptr);
  float x, z;
  centre(3, 5, &x, &z);
  for (int f = 0; f < 8; ++f) frame();
  EXPECT_EQ(w->state, fieldEnemyChase);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->stepStartX, x);
  // In sight along column 3: four frames a cell, the choosing frame's move
  // included.
  putWalker(0, 3, 1);
  frame();
  EXPECT_EQ(w->facing, 90.0f);
  for (int f = 0; f < 3; ++f) frame();
  EXPECT_EQ(w->state, fieldEnemyChase);
  centre(3, 4, &x, &z);
  EXPECT_EQ(w->z, z);
}

TEST_F(FieldEnemies, ATouchStartsTheEventEveryFrameUntilItIsTaken) {
  partyAt(6, 3);
  WalkerWork* w = enemyAt(5, 3, 0, ENEMY_MODE_CHASE, 4);
  ASSERT_NE(w, nullptr);
  const float x0 = w->x;
  for (int f = 0; f < 3; ++f) frame();
  // The refusing hook leaves the enemy in its chase state, so three frames give three requests for
  // event 4 and no movement.
  EXPECT_EQ(g_started, (std::vector<int32_t>{4, 4, 4}));
  EXPECT_EQ(w->state, fieldEnemyChase);
  EXPECT_EQ(w->x, x0);
  // Diagonal neighbours do not touch; a walker beyond the party's size
  // neither touches nor is it counted.
  g_started.clear();
  putWalker(0, 6, 2);
  putWalker(1, 6, 2);
  putWalker(2, 6, 2);
  putWalker(3, 4, 3);
  // Walker 3 stands on the neighbouring cell (4, 3), but his index lies outside a party of 3; with
  // a party of 4 he counts.
  g_partyCount = 3;
  EXPECT_EQ(touchesParty(w->x, w->z), 0);
  g_partyCount = 4;
  EXPECT_EQ(touchesParty(w->x, w->z), 1);
}

TEST_F(FieldEnemies, AWalledInChaserStandsAndChangesNoCell) {
  partyAt(9, 5);
  WalkerWork* w = enemyAt(5, 3, 0, ENEMY_MODE_CHASE);
  ASSERT_NE(w, nullptr);
  attr(6, 3) = attr(4, 3) = attr(5, 2) = attr(5, 4) = CELL_BLOCKED;
  const std::vector<int8_t> before(g_cellAttr, g_cellAttr + g_mapWidth * g_mapHeight);
  for (int f = 0; f < 120; ++f) frame();
  EXPECT_EQ(w->state, fieldEnemyChase);
  EXPECT_EQ(std::vector<int8_t>(g_cellAttr, g_cellAttr + g_mapWidth * g_mapHeight), before);
  EXPECT_TRUE(g_started.empty());
}

TEST(FieldEnemyHeading, TowardAWalkerAlongItsRowOrColumn) {
  struct Case {
    float dx, dz;  // the walker's offset from the enemy
    int32_t heading;
  };
  // An offset of 0.25 from the line still counts as aligned, while 0.3 does not. Off both row and
  // column the result is 0 whatever the direction, as for (-6, 0.4) and (0.4, -4); the same spot
  // gives 180.
  const Case cases[] = {{6, 0, 0},        {-6, 0, 180}, {0, 4, 90},      {0, -4, 270},
                        {6, 0.25f, 0},    {0.25f, 4, 90}, {0, 0, 180},   {6, 0.4f, 0},
                        {-6, 0.4f, 0},    {0.4f, -4, 0},  {-0.3f, 4, 0}};
  WalkerWork enemy{}, target{};
  for (const Case& c : cases) {
    target.x = enemy.x + c.dx;
    target.z = enemy.z + c.dz;
    EXPECT_EQ(headingToward(&enemy, &target), c.heading) << c.dx << ", " << c.dz;
  }
}

TEST_F(FieldEnemies, SightAlongARowEndsAt51Cells) {
  // Columns 1 to 60 are floor. From column 1 to 51 is 51 cells and still in view; to column 52 is
  // 52 cells and counts as blocked, although no wall stands between.
  loadRows({std::string(62, '#'), "#" + std::string(60, '.') + "#", std::string(62, '#')});
  float x0, z0, x50, z50, x51, z51;
  centre(1, 1, &x0, &z0);
  centre(51, 1, &x50, &z50);
  centre(52, 1, &x51, &z51);
  EXPECT_EQ(isRowBlocked(x0, z0, x50, z50), 0);  // 51 cells, both ends included
  EXPECT_EQ(isRowBlocked(x50, z50, x0, z0), 0);
  EXPECT_EQ(isRowBlocked(x0, z0, x51, z51), 1);  // 52
  EXPECT_EQ(isColumnBlocked(x0, z0, x0, z0), 0);
  // A point off the map sees nothing.
  EXPECT_EQ(isRowBlocked(x0, z0, 500.0f, z0), 1);
}

TEST_F(FieldEnemies, AWandererPursuesWithin12) {
  struct Case {
    const char* name;
    float dx, dz;
    int partyCount;
    bool pursues;
  };
  const Case cases[] = {
      {"12.0 along x", 12.0f, 0, 1, true},
      {"12.01 along x", 12.01f, 0, 1, false},
      {"12.0 along z", 0, -12.0f, 1, true},
      {"a walker beyond the party's size", 2.0f, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    partyAt(1, 1);
    g_partyCount = c.partyCount;
    float x, z;
    centre(1, 3, &x, &z);
    WalkerWork* w = spawnMapCharacter(x, 0.15f, z, 270.0f, 15, 6, NPC_FIELD_ENEMY);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->state, fieldEnemyWander);
    // Keeps the random step from starting in the tested frame: an enemy that goes on wandering
    // counts down to 99, while one that pursues has its timer set to the pause.
    w->timer = 100;
    walker(0)->x = x + c.dx;
    walker(0)->z = z + c.dz;
    frame();
    EXPECT_EQ(w->state, c.pursues ? fieldEnemyPursue : fieldEnemyWander);
    EXPECT_EQ(w->timer, c.pursues ? ENEMY_WANDER_PAUSE : 99);
    EXPECT_EQ(attr(1, 3), CELL_OCCUPIED);
  }
}

TEST_F(FieldEnemies, AWandererStepsAtRandomThenPursuesAndTouches) {
  partyAt(9, 1);
  float x, z;
  centre(3, 3, &x, &z);
  WalkerWork* w = spawnMapCharacter(x, 0.15f, z, 270.0f, 15, 6, NPC_FIELD_ENEMY);
  ASSERT_NE(w, nullptr);
  // Created with timer 0, it picks a random step in its first frame.
  frame();
  EXPECT_EQ(w->state, enemyRandomStep);
  EXPECT_EQ(attr(3, 3), CELL_FREE);
  frame();
  // The choosing frame does not move the enemy; this second frame makes the first of 8 moves and
  // the seven below finish the cell, nine frames in all.
  EXPECT_EQ(w->subStepsLeft, 7);
  EXPECT_EQ(w->facing, static_cast<float>(w->heading));
  for (int f = 0; f < 7; ++f) frame();
  EXPECT_EQ(w->state, fieldEnemyWander);
  EXPECT_EQ(w->subStepsLeft, 0);
  EXPECT_EQ(w->timer, ENEMY_WANDER_PAUSE);
  EXPECT_EQ(cellIndexAt(w->x, w->z) == cell(3, 3), false);

  // The leader comes within 12 in its row: it dashes at him and touches.
  putWalker(0, 8, static_cast<float>(cellIndexAt(w->x, w->z) / g_mapWidth));
  // With the party cut to one below, only the leader counts. After its one step the enemy stands
  // in column 2, 3 or 4, so the leader in column 8 is at most 6 * 2 = 12 units away, just within
  // range.
  for (int i = 1; i < 4; ++i) putWalker(i, 9, 1);
  g_partyCount = 1;
  for (int f = 0; f < 40 && g_started.empty(); ++f) frame();
  ASSERT_EQ(g_started, std::vector<int32_t>{6});
  EXPECT_EQ(cellAttrAt(w->x, w->z), CELL_FREE);
  EXPECT_EQ(w->speed, DASH_SPEED);

  // Out of range it wanders again at walking speed.
  walker(0)->x = 100.0f;
  w->state = fieldEnemyPursue;
  frame();
  EXPECT_EQ(w->state, fieldEnemyWander);
  EXPECT_EQ(w->speed, WALK_SPEED);
  EXPECT_EQ(w->timer, ENEMY_WANDER_PAUSE);
}

TEST_F(FieldEnemies, AWalledInWandererDrawsAgainEveryFrame) {
  partyAt(9, 5);
  g_partyCount = 1;
  float x, z;
  centre(3, 3, &x, &z);
  WalkerWork* w = spawnMapCharacter(x, 0.15f, z, 270.0f, 15, 6, NPC_FIELD_ENEMY);
  // With all four neighbours blocked, no direction drawn can succeed. The enemy stays in
  // enemyRandomStep, and its own cell stays free because choosing to step had already cleared the
  // mark.
  attr(2, 3) = attr(4, 3) = attr(3, 2) = attr(3, 4) = CELL_BLOCKED;
  for (int f = 0; f < 30; ++f) frame();
  EXPECT_EQ(w->state, enemyRandomStep);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->z, z);
  EXPECT_EQ(attr(3, 3), CELL_FREE);
}

TEST_F(FieldEnemies, TheTimedUpdateKeepsTheStepStartAndTheCell) {
  partyAt(9, 5);
  g_partyCount = 1;
  float x, z;
  centre(2, 1, &x, &z);
  WalkerWork* ordinary = spawnMapCharacter(x, 0.15f, z, 0.0f, 15, 6, NPC_FIELD_ENEMY);
  WalkerWork* timed = enemyAt(2, 4, 0, ENEMY_MODE_CHASE);
  ASSERT_NE(timed, nullptr);
  ASSERT_EQ(slotOf(ordinary)->update, updateMapCharacter);
  ASSERT_EQ(slotOf(timed)->update, updateTimedNpc);
  // Both are given the same step in progress, so a difference afterwards comes from their update
  // functions alone.
  for (WalkerWork* w : {ordinary, timed}) {
    w->state = w == timed ? chaseStep0 : enemyWanderStep0;
    w->speed = WALK_SPEED;
    w->subStepsLeft = 7;
  }
  const float start = ordinary->x;
  frame();
  frame();
  EXPECT_EQ(ordinary->stepStartX, start + 0.25f);  // reset before each frame's move
  EXPECT_EQ(timed->stepStartX, start);             // where the step began

  // Cleared alive words: both slots go, only the ordinary one frees its cell.
  attr(2, 1) = attr(2, 4) = CELL_OCCUPIED;
  for (WalkerWork* w : {ordinary, timed}) {
    // A state without behaviour leaves the cells alone, so the attributes read below show what
    // each update did on removal.
    w->state = npcNoBehaviour;
    centre(2, w == timed ? 4 : 1, &w->x, &w->z);
    w->alive = 0;
  }
  TaskSlot* o = slotOf(ordinary);
  TaskSlot* t = slotOf(timed);
  frame();
  EXPECT_FALSE(o->inUse);
  EXPECT_FALSE(t->inUse);
  EXPECT_EQ(attr(2, 1), CELL_FREE);
  EXPECT_EQ(attr(2, 4), CELL_OCCUPIED);
}

TEST_F(FieldEnemies, ALurkerWaits250FramesAfterThePartyHasLeftItsCell) {
  partyAt(3, 3);
  WalkerWork* w = enemyAt(3, 3, 0, ENEMY_MODE_LURK);
  ASSERT_NE(w, nullptr);
  for (int f = 0; f < 20; ++f) frame();
  EXPECT_EQ(w->state, enemyWaitStart);
  EXPECT_EQ(meshDrawsOf(w), 0);
  // Walkers 0..2 leave; the tail still stands on its cell.
  for (int i = 0; i < 3; ++i) putWalker(i, 8, 1);
  frame();
  EXPECT_EQ(w->state, enemyWaitStart);
  putWalker(3, 8, 1);
  // The wait begins only when no walker, the tail included, stands on the cell. This frame sets
  // the timer to its full 250 frames, and the 249 that follow leave it one short.
  frame();
  ASSERT_EQ(w->state, enemyWaitTimer);
  EXPECT_EQ(w->timer, ENEMY_WAIT_FRAMES);
  for (int f = 0; f < ENEMY_WAIT_FRAMES - 1; ++f) frame();
  EXPECT_EQ(w->state, enemyWaitTimer);
  EXPECT_EQ(meshDrawsOf(w), 0);
  frame();
  EXPECT_EQ(w->state, fieldEnemyChase);
  EXPECT_GT(meshDrawsOf(w), 0);
}

TEST_F(FieldEnemies, ALurkerWhoseTimeIsUpWaitsForTheCellToClear) {
  partyAt(8, 1);
  WalkerWork* w = enemyAt(3, 3, 0, ENEMY_MODE_LURK);
  ASSERT_NE(w, nullptr);
  frame();
  ASSERT_EQ(w->state, enemyWaitTimer);
  putWalker(2, 3, 3);  // a follower steps back onto it: the count goes on
  // Runs ten frames past the end: the timer stops at 0 instead of going negative, and the occupied
  // cell holds back the chase.
  for (int f = 0; f < ENEMY_WAIT_FRAMES + 10; ++f) frame();
  EXPECT_EQ(w->state, enemyWaitTimer);
  EXPECT_EQ(w->timer, 0);
  putWalker(2, 8, 1);
  frame();
  EXPECT_EQ(w->state, fieldEnemyChase);
}

TEST_F(FieldEnemies, TheDormantCountdownIsDrawnAndEndsInTheChase) {
  partyAt(9, 5);
  float x, z;
  centre(5, 2, &x, &z);
  WalkerWork* w = spawnDormantEnemy(x, z, 180.0f, 22, 7);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->y, 0.0f);
  EXPECT_EQ(w->timer, ENEMY_WAIT_FRAMES);
  EXPECT_EQ(w->speed, WALK_SPEED);
  EXPECT_EQ(w->facing, 180.0f);
  EXPECT_EQ(w->state, npcNoBehaviour);
  frame();
  const size_t meshes = static_cast<size_t>(meshDrawsOf(w));
  EXPECT_GT(meshes, 0u);
  EXPECT_EQ(h.graphics.draws.size(), meshes);  // no number while it stands
  EXPECT_EQ(attr(5, 2), CELL_FREE);

  // The tag 7 given at creation selects the enemy. The next frame takes it into npcCountdown and
  // turns it from 180 to 90.
  startCountdownOfTag(7);
  frame();
  ASSERT_EQ(w->state, npcCountdown);
  EXPECT_EQ(w->facing, 90.0f);
  EXPECT_EQ(w->heading, 90);

  // The number 250 .. 1 at (310, 10), also when the enemy is out of view,
  // while its cell counts as blocked.
  TaskSlot* s = slotOf(w);
  // Each pass records the number drawn alone, then the enemy's own draw, and compares the leading
  // entries; the number must therefore come before the meshes in the log.
  for (int n = ENEMY_WAIT_FRAMES; n >= 1; --n) {
    h.graphics.clearLog();
    drawSmallNumber(ENEMY_COUNTDOWN_X, ENEMY_COUNTDOWN_Y, n);
    const auto expected = h.graphics.draws;
    h.graphics.clearLog();
    // A plane with a zero normal and a constant of -100 gives -100 for every point, so the enemy
    // is out of view from here on. Its meshes must vanish while the number is still drawn.
    if (n == 100) g_frustumPlanes[0] = platform::Plane{0, 0, 0, -100};
    s->draw(s);
    ASSERT_EQ(h.graphics.draws.size(), expected.size() + (n > 100 ? meshes : 0)) << n;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(h.graphics.draws[i].screen[0].x, expected[i].screen[0].x) << n;
      ASSERT_EQ(h.graphics.draws[i].screen[0].u, expected[i].screen[0].u) << n;
    }
    // The first pass, at 250, comes before the countdown's first update, so the blocked cell is
    // checked from 249 on.
    if (n < ENEMY_WAIT_FRAMES) {
      ASSERT_EQ(attr(5, 2), CELL_BLOCKED) << n;
    }
    frame();
  }
  EXPECT_EQ(w->state, fieldEnemyChase);
  EXPECT_EQ(w->timer, 0);
  EXPECT_EQ(attr(5, 2), CELL_FREE);
  h.graphics.clearLog();
  s->draw(s);
  EXPECT_TRUE(h.graphics.draws.empty());  // out of view, and no number
}

TEST_F(FieldEnemies, WakingAndStoppingEveryEnemyOfAnEvent) {
  partyAt(9, 5);
  WalkerWork* a = enemyAt(1, 1, 0, ENEMY_MODE_CHASE, 3);
  WalkerWork* b = enemyAt(2, 1, 0, ENEMY_MODE_LURK, 3);
  float x, z;
  centre(3, 1, &x, &z);
  WalkerWork* c = spawnMapCharacter(x, 0.15f, z, 0.0f, 15, 3, NPC_FIELD_ENEMY);
  WalkerWork* other = enemyAt(4, 1, 0, ENEMY_MODE_LURK, 4);
  setEnemyStateByEvent(3, 1);
  for (WalkerWork* w : {a, b, c}) EXPECT_EQ(w->state, startNpcCountdown);
  EXPECT_EQ(other->state, enemyWaitStart);
  for (int32_t mode : {0, 2, -1}) {
    setEnemyStateByEvent(3, mode);
    for (WalkerWork* w : {a, b, c}) EXPECT_EQ(w->state, idleWalkerState) << mode;
    EXPECT_EQ(other->state, enemyWaitStart);
    // Wakes the three again, so that the next mode has something to stop.
    setEnemyStateByEvent(3, 1);
  }
  // The countdown command wakes the first of a tag only.
  setEnemyStateByEvent(3, 0);
  // All three were idled first, so b staying idle shows that only a, in the earlier slot, was
  // reached.
  startCountdownOfTag(3);
  EXPECT_EQ(a->state, startNpcCountdown);
  EXPECT_EQ(b->state, idleWalkerState);
}

TEST_F(FieldEnemies, AModelOutsideTheSetDrawsNothingButTheEnemyStillTouches) {
  partyAt(6, 3);
  for (int32_t model : {15, 30, -1, 1000000}) {
    SCOPED_TRACE(model);
    // Removes the enemies but keeps the party. The next enemy then takes the first slot of the
    // range again, which the lookup below relies on.
    killTaskGroup(GROUP_MAP_CHARACTER);
    g_started.clear();
    float x, z;
    centre(5, 3, &x, &z);
    ASSERT_EQ(spawnNpcWithMode(x, 0.15f, z, 0.0f, model, 5, ENEMY_MODE_CHASE), 1);
    WalkerWork* w = taskWork<WalkerWork>(&g_taskPool[SLOT_MAP_OBJECT_FIRST]);
    EXPECT_EQ(meshDrawsOf(w) > 0, model == 15);
    frame();
    EXPECT_EQ(g_started, std::vector<int32_t>{5});
  }
  // Slots 10..29 full: nothing more is created.
  killTaskGroup(GROUP_MAP_CHARACTER);
  for (int i = 0; i < 20; ++i) ASSERT_NE(enemyAt(1, 1, 0, ENEMY_MODE_LURK), nullptr);
  EXPECT_EQ(hasFreeEnemySlot(), 0);
  EXPECT_EQ(spawnNpcWithMode(0, 0, 0, 0, 15, 1, ENEMY_MODE_CHASE), 0);
  EXPECT_EQ(spawnDormantEnemy(0, 0, 0, 15, 1), nullptr);
}

TEST_F(FieldEnemies, AChaserFollowsTheLeaderAroundTheRingAndCatchesHim) {
  loadRows({
      "##########",
      "#........#",
      "#.######.#",
      "#.######.#",
      "#........#",
      "##########",
  });
  float x, z;
  centre(1, 4, &x, &z);
  ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 90.0f, SPAWN_WALK), 1);
  g_partyCount = 1;
  WalkerWork* w = enemyAt(8, 4, 180, ENEMY_MODE_CHASE);
  ASSERT_NE(w, nullptr);
  // Up the left side and along the top, the chaser dashing behind.
  int f = 0;
  // From (8, 4) around the ring to (8, 1) is 7 + 3 + 7 = 17 cells, or 136 frames even at a walk,
  // and the leader is stopped in that corner after 10 cells. The catch therefore falls below 200
  // frames, and the limit of 400 only ends a failing run.
  for (; f < 400 && g_started.empty(); ++f) {
    const WalkerWork* leader = walker(0);
    const int32_t c = cellIndexAt(leader->x, leader->z);
    frame({c % g_mapWidth == 1 && c / g_mapWidth > 1 ? KEY_UP : KEY_RIGHT});
  }
  EXPECT_EQ(g_started.size(), 1u);
  EXPECT_LT(f, 200);
}

}  // namespace
