/*
 * Checks which objects the event cells of a map receive from the records in their events' blocks.
 * A test passes rows of cells and a text of blocks ended by '@' to loadEvents, then looks for the
 * results in the global task pool, where an object's tag is its event number. Map characters are
 * observed through a replaced creation hook instead. Flags and pool are shared globals, so the
 * case table clears the flags before each load.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/task_slots.h"
#include "event/event_objects.h"
#include "event/event_text.h"
#include "event/placement.h"
#include "event_test_util.h"

namespace {

using eventtest::EventFieldTest;
using eventtest::g_started;

using Placement = EventFieldTest;

// Event 1 stands at column 2, row 2, which is why the tests ask for centre(2, 2).
const std::vector<std::string> kOneEvent = {".......", ".......", "..1....", "......."};

// A $99 guard whose flag is clear lets reading go on to the next record; a set flag ends it with
// nothing placed. In "$99,5,#1,$99,6,$2,@" flags 5 and 6 must both be clear before $2 is reached
// and a floor trigger appears. In "$2,$3,7,@" the $2 settles the cell, so the talk object is not
// created.
TEST_F(Placement, TheFirstRecordDecidesAndGuardsPassOnlyOnAClearFlag) {
  struct Case {
    const char* text;
    std::vector<int> flagsSet;
    uint32_t group;  // what stands on the cell; 0 nothing
  };
  const Case cases[] = {
      {"$99,5,$3,7,@", {}, GROUP_TALK_OBJECT},
      {"$99,5,$3,7,@", {5}, 0},
      {"$99,5,#1,$99,6,$2,@", {}, GROUP_FLOOR_TRIGGER},
      {"$99,5,#1,$99,6,$2,@", {6}, 0},
      {"$99,5,#1,$99,6,$2,@", {5}, 0},
      {"$99,100,$2,@", {}, 0},
      {"$99,,$2,@", {1}, GROUP_FLOOR_TRIGGER},  // an empty index is flag 0
      {"#1,2,3,@", {}, 0},
      {"$150,$2,@", {}, 0},
      {"$4,$2,@", {}, 0},
      {"#3,1,$2,#4,@", {}, GROUP_FLOOR_TRIGGER},
      {"$2,$3,7,@", {}, GROUP_FLOOR_TRIGGER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (uint32_t& f : g_eventFlags) f = 0;
    for (int f : c.flagsSet) g_eventFlags[f] = 1;
    loadEvents(kOneEvent, c.text);
    EXPECT_EQ(liveObjects(), c.group ? 1 : 0);
    EXPECT_FALSE(g_taskPool[SLOT_AUTO_RUN_EVENT].inUse);
    if (!c.group) continue;
    TaskSlot* s = objectOfGroup(c.group);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tag, 1u);
    float x, z;
    centre(2, 2, &x, &z);
    if (c.group == GROUP_TALK_OBJECT) {
      const TalkObjectWork* w = taskWork<TalkObjectWork>(s);
      EXPECT_EQ(w->modelId, 7u);
      EXPECT_EQ(w->x, x);
      EXPECT_EQ(w->z, z);
      EXPECT_FLOAT_EQ(w->y, 0.15f);
    } else {
      const FloorTriggerWork* w = taskWork<FloorTriggerWork>(s);
      EXPECT_EQ(w->eventNumber, 1u);
      EXPECT_EQ(w->x, x);
      EXPECT_EQ(w->z, z);
      EXPECT_EQ(w->y, 0.0f);
    }
  }
}

struct NpcCall {
  float x, y, z;
  int32_t n;
  uint32_t model, angle, kind;
};
std::vector<NpcCall> g_npcCalls;

// The three reads share pos, so their order must match the record: after $1 the text 3,90,0 gives
// model 3, angle 90 and kind 0.
int recordNpc(float x, float y, float z, int32_t n, uint32_t* pos, const uint8_t* block) {
  NpcCall c{x, y, z, n, 0, 0, 0};
  c.model = readNumber(pos, block);
  c.angle = readNumber(pos, block);
  c.kind = readNumber(pos, block);
  g_npcCalls.push_back(c);
  return 1;
}

TEST_F(Placement, AMapCharacterRecordGoesToItsCreatorWithItsFields) {
  g_npcCalls.clear();
  g_placementHooks.spawnNpcFromRecord = recordNpc;
  loadEvents(kOneEvent, "$99,5,$1,3,90,0,#1,@");
  ASSERT_EQ(g_npcCalls.size(), 1u);
  float x, z;
  centre(2, 2, &x, &z);
  EXPECT_EQ(g_npcCalls[0].x, x);
  EXPECT_EQ(g_npcCalls[0].z, z);
  EXPECT_FLOAT_EQ(g_npcCalls[0].y, 0.15f);
  EXPECT_EQ(g_npcCalls[0].n, 1);
  EXPECT_EQ(g_npcCalls[0].model, 3u);
  EXPECT_EQ(g_npcCalls[0].angle, 90u);
  EXPECT_EQ(g_npcCalls[0].kind, 0u);
  // The call list is not cleared here, so a size that stays at 1 shows that the set flag kept the
  // creator from being called.
  g_eventFlags[5] = 1;
  loadEvents(kOneEvent, "$99,5,$1,3,90,0,#1,@");
  EXPECT_EQ(g_npcCalls.size(), 1u);
}

TEST_F(Placement, CellsArePlacedTopRowFirstAndOnlyTheFirstAutoRunIsCreated) {
  loadEvents({".......", "...2...", ".1.....", ".4..3..", "..3...."},
             "$0,@$0,@$2,@$2,@");
  // Event 2 stands on the earlier cell: its trigger takes slot 101.
  ASSERT_TRUE(g_taskPool[SLOT_AUTO_RUN_EVENT].inUse);
  EXPECT_EQ(g_taskPool[SLOT_AUTO_RUN_EVENT].group, GROUP_AUTO_RUN_EVENT);
  EXPECT_EQ(g_taskPool[SLOT_AUTO_RUN_EVENT].tag, 2u);
  // Floor triggers in row-major order; both cells of event 3 get one.
  ASSERT_EQ(liveObjects(), 3);
  EXPECT_EQ(g_taskPool[40].tag, 4u);
  EXPECT_EQ(g_taskPool[41].tag, 3u);
  EXPECT_EQ(g_taskPool[42].tag, 3u);

  // Its first update starts the event, refused or not, and ends the trigger.
  h.step(1);
  EXPECT_EQ(g_started, std::vector<int32_t>{2});
  EXPECT_FALSE(g_taskPool[SLOT_AUTO_RUN_EVENT].inUse);
  h.step(2);
  EXPECT_EQ(g_started.size(), 1u);
}

TEST_F(Placement, EventsWithoutADecodedBlockAreNotPlaced) {
  // Two event cells: event 5 lies above the map's event count of 2.
  loadEvents({".......", ".1.....", "...5...", "......."}, "$2,@$2,@$2,@$2,@$2,@");
  ASSERT_EQ(g_eventCount, 2);
  ASSERT_EQ(liveObjects(), 1);
  TaskSlot* trigger = objectOfGroup(GROUP_FLOOR_TRIGGER);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->tag, 1u);

  // Even with the event count raised past the 24 blocks, an event without
  // one is not placed.
  g_eventCount = 40;
  killAllTasks();
  // With 7 cells a row, index 2 * 7 + 3 = 17 is where event 5 stood. Number 30 is within the
  // raised count of 40, so only the lack of a block can reject it.
  g_mapEventCells[2 * 7 + 3] = 30;
  placeEventObjects();
  EXPECT_EQ(liveObjects(), 1);
  g_eventCount = 0;
}

TEST_F(Placement, ObjectsAreNotCreatedWhenTheirSlotsAreFull) {
  loadEvents({}, "");
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) g_taskPool[s].inUse = 1;
  std::vector<uint8_t> block(EVENT_TEXT_BLOCK_SIZE, 0);
  uint32_t pos = 0;
  EXPECT_EQ(spawnFloorTrigger(1, 0, 1, 1), 0);
  EXPECT_EQ(createTalkObject(1, 0, 1, 1, &pos, block.data()), 0);
  // The auto-run trigger has a slot of its own outside the shared range: the first call succeeds
  // while that range is full, and the second is refused and leaves event 1 in place.
  EXPECT_EQ(spawnAutoEvent(1, &pos, block.data()), 1);
  EXPECT_EQ(spawnAutoEvent(2, &pos, block.data()), 0);
  EXPECT_EQ(g_taskPool[SLOT_AUTO_RUN_EVENT].tag, 1u);
  killAllTasks();
}

}  // namespace
