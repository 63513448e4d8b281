/*
 * Runs short scripts as event 1 and checks what the commands leave behind in flags, inventory, map
 * cells, party, camera and task slots. A script is plain text: a # and a number name a command,
 * its arguments follow with commas, and other text is passed over. The fixture's start() loads and
 * starts the event, frame() advances it, and runToEnd() does both until the runner's slot is free.
 * Tables of cases share one test, so each round first kills the tasks and resets the state it is
 * going to compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "event/event_commands.h"
#include "event/party_commands.h"
#include "event/runner_parts.h"
#include "event_test_util.h"
#include "field/field_view.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "state/inventory.h"

namespace {

using eventtest::EventTest;

class Commands : public EventTest {
 protected:
  // Starts event 1 and runs frames until it has ended (at most `limit`);
  // returns the frames run.
  int runToEnd(const std::string& text, int limit = 100) {
    start(text);
    for (int f = 1; f <= limit; ++f) {
      frame();
      if (!running()) return f;
    }
    // 0 stands for an event still running after `limit` frames, so callers that expect more than 0
    // are checking that it ended.
    return 0;
  }
  static void setParty(std::vector<int32_t> ids) {
    std::vector<int32_t> slots;
    for (size_t i = 0; i < ids.size(); ++i) slots.push_back(static_cast<int32_t>(i));
    // Slot i gets ids[i]. A failed ASSERT leaves only this helper, and the calling test runs on
    // with the failure recorded.
    ASSERT_EQ(setUpParty(slots.data(), ids.data(), static_cast<int32_t>(ids.size())), 1);
  }
};

TEST_F(Commands, OneCommandRunsAFrameAndEmptyOpcodesDoNothing) {
  // Frame 1 enters the interpreter; each command then takes one frame.
  start("$0,note#0,#48,junk,#120,#2,7,#99,");
  // Frame 1 enters, and frames 2 to 4 go to commands 0, 48 and 120, which have no handler but
  // still cost a frame each. The words between them cost nothing. Command 2 then runs in frame 5
  // and command 99 in frame 6.
  frames(4);
  EXPECT_EQ(g_eventFlags[7], 0u);
  frame();
  EXPECT_EQ(g_eventFlags[7], 1u);
  frame();
  EXPECT_FALSE(running());
  for (uint32_t op : {0u, 48u, 96u, 120u}) EXPECT_EQ(eventCommand(op).handler, nullptr) << op;
}

TEST_F(Commands, ABlockWithoutACommandEndsInItsSecondFrame) {
  start("$1,3,0,0,no commands here");
  frame();
  EXPECT_TRUE(running());
  frame();
  EXPECT_FALSE(running());
  // The freed slot keeps its work.
  const EventRunnerWork* w = taskWork<EventRunnerWork>(&g_taskPool[SLOT_EVENT_RUNNER]);
  EXPECT_EQ(w->active, 0u);
  // The search for a command stops on the block's last byte, index 10239 of 10240, and does not
  // step past it.
  EXPECT_EQ(w->readPos, static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE - 1));
}

TEST_F(Commands, WaitTakesMaxNOneAndOneFrames) {
  for (int n : {0, 1, 2, 5}) {
    SCOPED_TRACE(n);
    killAllTasks();
    g_eventFlags[1] = 0;
    start("#10," + std::to_string(n) + ",#2,1,#99,");
    frames(2);  // enter, command 10
    // Frames from command 10 to command 2. For n = 5 that is 6: the flag is still clear after five
    // frames and set by the sixth. For n = 0 it is 2, the same as for n = 1.
    const int later = std::max(n, 1) + 1;
    frames(later - 1);
    EXPECT_EQ(g_eventFlags[1], 0u);
    frame();
    EXPECT_EQ(g_eventFlags[1], 1u);
    EXPECT_EQ(taskWork<EventRunnerWork>(&g_taskPool[SLOT_EVENT_RUNNER])->waitFrames, 0);
  }
}

TEST_F(Commands, FlagSoundAndSaveCommands) {
  struct Case {
    const char* name;
    std::string script;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"flag 99 is set", "#2,99,",
       [] { EXPECT_EQ(g_eventFlags[99], 1u); }},
      {"flag 100 sets nothing", "#2,100,",
       [] {
         for (uint32_t f : g_eventFlags) EXPECT_EQ(f, 0u);
       }},
      {"sound 25 plays", "#3,25,#99,", [] { EXPECT_TRUE(soundRequested(25)); }},
      {"save allowed by 1 only", "#35,1,", [] { EXPECT_EQ(g_saveAllowed, 1); }},
      {"save refused by 2", "#35,2,", [] { EXPECT_EQ(g_saveAllowed, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    for (uint32_t& f : g_eventFlags) f = 0;
    // Starts from the opposite of what the save cases expect, 0 for "#35,1," and 1 for the others,
    // so that a command that did nothing would fail.
    g_saveAllowed = 1 - (c.script == "#35,1," ? 1 : 0);
    start(c.script + "#99,");
    frames(2);
    c.check();
  }
}

TEST_F(Commands, SoundsBeyondTheEffectsPlayNothing) {
  for (int id : {26, 27, 28, 99}) {
    SCOPED_TRACE(id);
    killAllTasks();
    const size_t callsBefore = h.audio.device()->calls.size();
    start("#3," + std::to_string(id) + ",#99,");
    frames(2);
    for (const SoundRequest& r : g_soundRequests) EXPECT_EQ(r.requested, 0u);
    // The device's call count is compared as well, because music would not show up among the
    // effect requests.
    EXPECT_EQ(h.audio.device()->calls.size(), callsBefore);  // music untouched
  }
}

TEST_F(Commands, BranchesJumpByFlagOrItem) {
  // Flag 5 set means label 2; for the item, holding it means label 2.
  const std::string tail = "one,two,#99,one#2,1,#99,two#2,2,#99,";
  struct Case {
    const char* name;
    std::string head;
    uint32_t flag0, flag5;
    bool holdItem;
    uint32_t expectedFlag;
  };
  const Case cases[] = {
      {"flag clear", "#33,5,", 0, 0, false, 1},
      {"flag set", "#33,5,", 0, 1, false, 2},
      {"flag 100 reads flag 0 (clear)", "#33,100,", 0, 1, false, 1},
      {"flag 100 reads flag 0 (set)", "#33,100,", 1, 0, false, 2},
      {"item missing", "#40,20,", 0, 0, false, 1},
      {"item held", "#40,20,", 0, 0, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    for (uint32_t& f : g_eventFlags) f = 0;
    g_eventFlags[0] = c.flag0;
    g_eventFlags[5] = c.flag5;
    for (InventorySlot& s : g_inventory) s = InventorySlot{ITEM_NONE, 0};
    // The last entry of the inventory, so the search has to cover the whole of it.
    if (c.holdItem) g_inventory[79] = InventorySlot{20, 1};
    EXPECT_GT(runToEnd(c.head + tail), 0);
    // A sum of 1 means that exactly one branch ran; running on from "one" into "two" would give 2.
    EXPECT_EQ(g_eventFlags[1] + g_eventFlags[2], 1u);
    EXPECT_EQ(g_eventFlags[c.expectedFlag], 1u);
  }
}

TEST_F(Commands, RemoveItemEmptiesEveryEntryOfTheItem) {
  for (InventorySlot& s : g_inventory) s = InventorySlot{ITEM_NONE, 0};
  g_inventory[0] = {7, 99};
  g_inventory[3] = {7, 1};
  g_inventory[4] = {8, 2};
  g_inventory[79] = {7, 5};
  runToEnd("#41,7,");
  for (int i : {0, 3, 79}) {
    EXPECT_EQ(g_inventory[i].itemId, ITEM_NONE) << i;
    EXPECT_EQ(g_inventory[i].count, 0) << i;
  }
  EXPECT_EQ(g_inventory[4].itemId, 8u);  // not compacted, others kept
  EXPECT_EQ(hasItem(7), 0);
}

TEST_F(Commands, MapCellCommandsStayOnTheMap) {
  // The map is 6 x 5; column 6 would be row 1's first cell.
  struct Case {
    const char* name;
    std::string script;
    // Row times 6 plus column: "#22,2,3" changes entry 20. Without a check of the column,
    // "#22,6,0" would change entry 6, which belongs to the next row.
    int changedIndex;  // -1: nothing changes
  };
  const Case cases[] = {
      {"code on the map", "#22,2,3,99,", 3 * 6 + 2},
      {"code at the last cell", "#22,5,4,99,", 4 * 6 + 5},
      {"code past the row's end", "#22,6,0,99,", -1},
      {"code below the last row", "#22,0,5,99,", -1},
      {"free a cell on the map", "#25,0,0,", 0},
      {"free a cell past the row's end", "#25,6,1,", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    // Loaded anew for each case, so that a cell changed by the case before does not count as a
    // change here.
    loadRows({"######", "#....#", "#....#", "#....#", "######"});
    g_eventCount = 3;
    std::vector<int8_t> cells(g_mapCells, g_mapCells + 30), attrs(g_cellAttr, g_cellAttr + 30);
    runToEnd(c.script);
    for (int i = 0; i < 30; ++i) {
      const bool changed = g_mapCells[i] != cells[i] || g_cellAttr[i] != attrs[i];
      EXPECT_EQ(changed, i == c.changedIndex) << i;
    }
    // The third character tells command 22 from 25. Command 22 writes just the code, and the
    // attribute stays as it was.
    if (c.changedIndex >= 0 && c.script[2] == '2') {
      EXPECT_EQ(g_mapCells[c.changedIndex], 99);
      EXPECT_EQ(g_cellAttr[c.changedIndex], attrs[c.changedIndex]);  // until command 47
    }
  }
  // Command 47 rebuilds the attributes from the codes.
  g_mapCells[7] = 17;
  runToEnd("#47,");
  EXPECT_EQ(g_cellAttr[7], CELL_BLOCKED);
}

// The arguments are k and then k character ids. Place i takes the record with the i-th id, looked
// up among the first k places as they were before the command. "3,2,0,1" on 0, 1, 2, 3 gives 2, 0,
// 1, 3.
TEST_F(Commands, ReorderPermutesTheFirstKPlaces) {
  struct Case {
    const char* name;
    std::string args;
    std::vector<uint32_t> ids;  // the party's ids afterwards
  };
  const Case cases[] = {
      {"a real reorder", "3,2,0,1,", {2, 0, 1, 3}},
      {"the first two only", "2,1,0,", {1, 0, 2, 3}},
      {"k = 2 matching none", "2,5,6,", {0, 1, 2, 3}},
      {"an id beyond the first k is not taken", "2,3,0,", {0, 0, 2, 3}},
      {"k = 0", "0,1,0,", {0, 1, 2, 3}},
      {"k = 5", "5,3,2,1,0,0,", {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    setParty({0, 1, 2, 3});
    g_partyTable[0].hp = 1;  // the whole record moves
    runToEnd("#27," + c.args);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_partyTable[i].id, c.ids[static_cast<size_t>(i)]) << i;
    for (int i = 0; i < 4; ++i)
      if (g_partyTable[i].id == 0) {
        EXPECT_EQ(g_partyTable[i].hp, 1);
      }
    EXPECT_EQ(g_partyCount, 4);
  }
}

TEST_F(Commands, HealAllRestoresThePartyAndTheRosterInUse) {
  setParty({0, 1});
  // Hurts the whole table, not just the two members, so that entry 2 can show where healing stops.
  for (CharacterRecord& r : g_partyTable) {
    r.hp = 1;
    r.mp = 0;
    r.status = STATUS_POISON | STATUS_PARALYSIS;
  }
  resetMonsterRoster();
  g_monsterRoster[4].inUse = 1;
  g_monsterRoster[4].record = g_monsterTable[2];
  g_monsterRoster[4].record.hp = 1;
  // Its hp is 0 after the reset, so healing it by mistake would raise it to 50.
  g_monsterRoster[5].record.hpMax = 50;  // not in use: untouched
  runToEnd("#21,");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g_partyTable[i].hp, g_partyTable[i].hpMax);
    EXPECT_EQ(g_partyTable[i].mp, g_partyTable[i].mpMax);
    EXPECT_EQ(g_partyTable[i].status, 0u);
  }
  EXPECT_EQ(g_partyTable[2].hp, 1);  // beyond the party count
  EXPECT_EQ(g_monsterRoster[4].record.hp, g_monsterRoster[4].record.hpMax);
  EXPECT_EQ(g_monsterRoster[5].record.hp, 0);
}

// Update and draw for tasks that are there just to hold a slot, a group and a tag.
void nothing(TaskSlot*) {}

TEST_F(Commands, RemoveObjectFreesTheFirstWalkerOrCharacterWithTheTag) {
  auto make = [](int slot, uint32_t group, uint32_t tag) {
    TaskSlot* s = takeTaskSlot(slot);
    startTask(s, group, nothing, nothing);
    s->tag = tag;
  };
  make(10, 16, 5);                   // a talk object: not removed by 20
  make(11, GROUP_MAP_CHARACTER, 5);  // removed
  make(12, GROUP_MAP_CHARACTER, 5);  // the second stays
  make(40, GROUP_FLOOR_TRIGGER, 5);
  runToEnd("#20,5,");
  EXPECT_EQ(g_taskPool[10].inUse, 1u);
  EXPECT_EQ(g_taskPool[11].inUse, 0u);
  EXPECT_EQ(g_taskPool[12].inUse, 1u);
  // Command 23 removes every task with the tag.
  runToEnd("#23,5,");
  // The three tasks left with tag 5 belong to three different groups; command 23 goes by the tag
  // alone.
  for (int i : {10, 12, 40}) EXPECT_EQ(g_taskPool[i].inUse, 0u) << i;
}

TEST_F(Commands, GotoEventContinuesWithThatEventFromItsStart) {
  // Event 1 restarts itself once (flag 5 tells the second pass), then goes
  // on to event 2; a number without a block is passed over.
  setEvent(2, "$0,#2,6,#99,");
  // First pass: flag 5 is clear, so label a sets it and command 98 restarts event 1. Second pass:
  // the flag leads to label b, where 0 and 4 name no event and are passed over, and 2 goes on to
  // event 2, which sets flag 6.
  EXPECT_GT(runToEnd("#33,5,a,b,a#2,5,#98,1,b#98,0,#98,4,#98,2,"), 0);
  EXPECT_EQ(g_eventFlags[5], 1u);
  EXPECT_EQ(g_eventFlags[6], 1u);
  EXPECT_EQ(taskWork<EventRunnerWork>(&g_taskPool[SLOT_EVENT_RUNNER])->eventIndex, 1u);
}

TEST_F(Commands, EndStopsBeforeTheNextCommand) {
  // Entry and command 99 make two frames. The three further frames would give command 2 time to
  // run if the event had gone on.
  EXPECT_EQ(runToEnd("#99,#2,1,"), 2);
  frames(3);
  EXPECT_EQ(g_eventFlags[1], 0u);
}

TEST_F(Commands, SetupPartyBuildsTheFieldOnce) {
  // Any value but START_GOLD will do; it shows that the set-up writes the gold.
  g_gold = 5;
  // At cell (2, 1) heading 90, walking; three members: slot 0 gets
  // character 4, slot 1 character 0, slot 2 character 7; camera at (3, 3),
  // fixed.
  EXPECT_GT(runToEnd("#1,2,1,90,0,3,1,0,2,0,4,7,3,3,1,"), 0);
  ASSERT_EQ(g_partyCount, 3);
  EXPECT_EQ(g_partyTable[0].id, 4u);
  EXPECT_EQ(g_partyTable[1].id, 0u);
  EXPECT_EQ(g_partyTable[2].id, 7u);
  EXPECT_EQ(g_gold, START_GOLD);
  float x = 2, z = 1;
  cellToWorld(&x, &z);
  // All the walkers are placed on the same cell, although the party has just three members.
  for (int i = 0; i < WALKER_COUNT; ++i) {
    ASSERT_EQ(g_taskPool[i].group, GROUP_PARTY_WALKER);
    const WalkerWork* w = taskWork<WalkerWork>(&g_taskPool[i]);
    EXPECT_EQ(w->x, x);
    EXPECT_EQ(w->z, z);
    EXPECT_EQ(w->heading, 90);
  }
  EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[0])->state, &leaderWalkState);
  ASSERT_EQ(g_taskPool[SLOT_CAMERA].group, GROUP_CAMERA);
  const CameraWork* cam = taskWork<CameraWork>(&g_taskPool[SLOT_CAMERA]);
  float cx = 3, cz = 3;
  cellToWorld(&cx, &cz);
  EXPECT_EQ(cam->targetX, cx);
  EXPECT_EQ(cam->targetZ, cz);
  EXPECT_EQ(cam->heading, 270.0f);
  EXPECT_EQ(cam->eyeHeight, 60.0f);
  EXPECT_EQ(cam->state, &keepCameraFixed);
  EXPECT_EQ(g_taskPool[SLOT_FIELD_VIEW].group, GROUP_FIELD_VIEW);
}

TEST_F(Commands, SetupPartyWithBadArgumentsDoesNothing) {
  const char* bad[] = {
      "#1,2,1,90,0,5,0,1,2,3,4,0,1,2,3,4,3,3,0,",  // five members
      "#1,2,1,90,0,2,0,0,1,2,3,3,0,",              // slot 0 twice
      "#1,2,1,90,0,2,0,2,1,2,3,3,0,",              // slot 2 of a party of two
      "#1,2,1,90,0,1,0,12,3,3,0,",                 // character 12
      "#1,6,1,90,0,1,0,1,3,3,0,",                  // column 6 of 6
      "#1,2,5,90,0,1,0,1,3,3,0,",                  // row 5 of 5
      "#1,2,1,90,0,1,0,1,3,9,0,",                  // camera below the map
  };
  for (const char* script : bad) {
    SCOPED_TRACE(script);
    killAllTasks();
    g_gold = 5;
    g_partyCount = 2;
    EXPECT_GT(runToEnd(script), 0);
    // Gold, party count and the three slots are all untouched, so the arguments are checked before
    // anything is written. The event itself still runs to its end.
    EXPECT_EQ(g_gold, 5);
    EXPECT_EQ(g_partyCount, 2);
    EXPECT_EQ(g_taskPool[0].inUse, 0u);
    EXPECT_EQ(g_taskPool[SLOT_CAMERA].inUse, 0u);
    EXPECT_EQ(g_taskPool[SLOT_FIELD_VIEW].inUse, 0u);
  }
}

TEST_F(Commands, PartyControlHandsTheWalkersToTheKeysOrIdlesThem) {
  // Set up standing idle, then walking, then idle again.
  start("#1,2,1,90,1,2,0,1,0,1,3,3,0,#7,0,#10,1,#7,1,");
  frames(3);  // enter, set-up, the first control command
  EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[0])->state, &leaderWalkState);
  for (int i = 1; i < WALKER_COUNT; ++i)
    EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[i])->state, &followerWaitState) << i;
  // Command 10 runs in the first of these frames and command 7 with 1 two frames later; the last
  // frame ends the event.
  frames(4);
  for (int i = 0; i < WALKER_COUNT; ++i)
    EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[i])->state, &idleWalkerState) << i;
}

}  // namespace
