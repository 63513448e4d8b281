#include <gtest/gtest.h>

#include <vector>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_objects.h"
#include "field/map_characters.h"
#include "event_test_util.h"
#include "field/walkers.h"

namespace {

using eventtest::EventFieldTest;
using eventtest::g_started;

WalkerWork* leader() { return taskWork<WalkerWork>(&g_taskPool[0]); }

class EventObjects : public EventFieldTest {
 protected:
  void spawnAt(float col, float row) {
    float x, z;
    centre(col, row, &x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 45.0f, SPAWN_WALK), 1);
  }
  // Holds the key for `cells` whole steps, then lets go for a frame.
  void walk(int key, int cells) {
    h.holdKeys({key});
    h.step(8 * cells);
    h.holdKeys({});
    h.step(1);
  }
  void press(int key) {
    h.holdKeys({key});
    h.step(1);
    h.holdKeys({});
    h.step(1);
  }
  bool leaderAt(float col, float row) {
    float x, z;
    centre(col, row, &x, &z);
    return leader()->x == x && leader()->z == z;
  }
};

TEST_F(EventObjects, AFloorTriggerFiresWhenTheLeaderComesToRestOnIt) {
  loadEvents({".......", ".......", "..1....", "......."}, "$2,@");
  // Placed under the leader, it waits until the leader has stood elsewhere.
  spawnAt(2, 2);
  h.step(10);
  walk(KEY_RIGHT, 2);
  ASSERT_TRUE(leaderAt(4, 2));
  EXPECT_TRUE(g_started.empty());
  // Walking across it without stopping fires it once.
  walk(KEY_LEFT, 3);
  ASSERT_TRUE(leaderAt(1, 2));
  EXPECT_EQ(g_started, std::vector<int32_t>{1});
  // Stopping on it fires it again, standing there does not.
  walk(KEY_RIGHT, 1);
  h.step(20);
  EXPECT_EQ(g_started, (std::vector<int32_t>{1, 1}));
  // A trigger needs the leader idle and within 0.25 of its point.
  TaskSlot* trigger = objectOfGroup(GROUP_FLOOR_TRIGGER);
  ASSERT_NE(trigger, nullptr);
  FloorTriggerWork* w = taskWork<FloorTriggerWork>(trigger);
  EXPECT_EQ(isLeaderOnPoint(w), 1);
  leader()->x += 0.25f;
  EXPECT_EQ(isLeaderOnPoint(w), 1);
  leader()->x += 0.125f;
  EXPECT_EQ(isLeaderOnPoint(w), 0);
  leader()->x -= 0.375f;
  leader()->subStepsLeft = 1;
  EXPECT_EQ(isLeaderOnPoint(w), 0);
}

TEST_F(EventObjects, AConfirmBesideATalkObjectStartsItsEventAndTurnsTheLeader) {
  struct Side {
    float col, row;
    float facing;
  };
  // The object stands at column 3, row 2.
  const Side sides[] = {{2, 2, 0}, {4, 2, 180}, {3, 1, 270}, {3, 3, 90}};
  for (const Side& s : sides) {
    SCOPED_TRACE(s.facing);
    loadEvents({".......", ".......", "...1...", "......."}, "$3,7,@");
    g_started.clear();
    spawnAt(s.col, s.row);
    h.step(1);
    press(KEY_RETURN);
    EXPECT_EQ(g_started, std::vector<int32_t>{1});
    EXPECT_EQ(leader()->facing, s.facing);
  }
}

TEST_F(EventObjects, ATalkObjectBlocksItsCellAndAnswersAgainOnlyAfterTheLeaderLeft) {
  loadEvents({".......", ".......", "...1...", "......."}, "$3,7,@");
  float ox, oz;
  centre(3, 2, &ox, &oz);
  EXPECT_EQ(cellAttrAt(ox, oz), CELL_OCCUPIED);
  spawnAt(2, 2);
  walk(KEY_RIGHT, 1);
  EXPECT_TRUE(leaderAt(2, 2));
  EXPECT_EQ(cellAttrAt(ox, oz), CELL_OCCUPIED);

  press(KEY_Z);
  press(KEY_RETURN);  // still beside it: it waits for the leader to leave
  EXPECT_EQ(g_started, std::vector<int32_t>{1});
  walk(KEY_UP, 1);  // diagonal to it now
  press(KEY_RETURN);
  EXPECT_EQ(g_started.size(), 1u);
  walk(KEY_DOWN, 1);
  press(KEY_RETURN);
  EXPECT_EQ(g_started, (std::vector<int32_t>{1, 1}));

  // Freed, it gives its cell back.
  TaskSlot* object = objectOfGroup(GROUP_TALK_OBJECT);
  ASSERT_NE(object, nullptr);
  taskWork<TalkObjectWork>(object)->alive = 0;
  h.step(1);
  EXPECT_EQ(objectOfGroup(GROUP_TALK_OBJECT), nullptr);
  EXPECT_EQ(cellAttrAt(ox, oz), CELL_FREE);
}

TEST_F(EventObjects, ATalkObjectIsDrawnFacingTheViewerWhenItsModelExists) {
  auto meshDraws = [&] {
    std::vector<platform::RecordedDraw> d;
    for (const auto& r : h.graphics.draws)
      if (r.kind == platform::DrawKind::Mesh) d.push_back(r);
    return d;
  };
  loadEvents({".......", ".......", "...1...", "......."}, "$3,7,@");
  h.graphics.clearLog();
  h.step(1);
  std::vector<platform::RecordedDraw> drawn = meshDraws();
  ASSERT_FALSE(drawn.empty());
  float x, z;
  centre(3, 2, &x, &z);
  const platform::Matrix& m = drawn[0].worldMatrix;
  EXPECT_NEAR(m.m[0][0], 1.0f, 1e-5f);  // turned by -90 - 270 degrees
  EXPECT_NEAR(m.m[2][2], 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m.m[3][0], x);
  EXPECT_FLOAT_EQ(m.m[3][1], 0.15f);
  EXPECT_FLOAT_EQ(m.m[3][2], z);

  loadEvents({".......", ".......", "...1...", "......."}, "$3,99,@");
  h.graphics.clearLog();
  h.step(1);
  EXPECT_TRUE(meshDraws().empty());
}

TEST_F(EventObjects, AdjacencyIsByCellIndex) {
  loadEvents({}, "");
  float px, pz;
  centre(3, 2, &px, &pz);
  EXPECT_EQ(isLeaderAdjacent(px, pz), 0);  // no leader
  struct Case {
    float col, row;
    int adjacent;
  };
  // Column 6 of row 1 is the cell before column 0 of row 2.
  const Case cases[] = {{2, 2, 1}, {4, 2, 1}, {3, 1, 1}, {3, 3, 1},
                        {3, 2, 0}, {2, 1, 0}, {5, 2, 0}, {6, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
    killAllTasks();
    spawnAt(c.col, c.row);
    EXPECT_EQ(isLeaderAdjacent(px, pz), c.adjacent);
  }
  float wx, wz;
  centre(0, 2, &wx, &wz);
  EXPECT_EQ(isLeaderAdjacent(wx, wz), 1);  // the leader is still on column 6, row 1
  EXPECT_EQ(isLeaderAdjacent(-100.0f, 0.0f), 0);
  killAllTasks();
}

}  // namespace
