/*
 * Runs warps and map reloads, by direct call and as script commands, over small maps told apart by
 * their width. A change fades out, loads the map on the last fade-out update, then fades in and
 * frees its slot; alpha moves by 10 per update for a warp and by 5 for a reload, and an instant
 * warp skips the fades. A task in slot 50 and one in the ward's slot show what a change frees,
 * freezes and releases. NPC creation goes through a global hook that the fixture replaces and puts
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_runner.h"
#include "event/warp_commands.h"
#include "field/grid.h"
#include "field/map_change.h"
#include "field/walkers.h"
#include "frontend_test_util.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"
#include "state/party.h"

namespace {

using frontendtest::intervalOfMap;
using frontendtest::widthOfMap;

// Does not check that the slot is in use, so it can also read what a freed warp left behind, as
// the last test does.
WarpWork* warp() { return taskWork<WarpWork>(&g_taskPool[SLOT_WARP]); }
MapReloadWork* reload() { return taskWork<MapReloadWork>(&g_taskPool[SLOT_MAP_RELOAD]); }
void idle(TaskSlot*) {}

struct NpcCall {
  int count;
  float x, y, z, heading;
  int32_t model, tag, mode;
} s_npc;
void recordNpc(float x, float y, float z, float heading, int32_t model, int32_t tag,
               int32_t mode) {
  s_npc = NpcCall{s_npc.count + 1, x, y, z, heading, model, tag, mode};
  // A field enemy of the new map, to see which groups run during the fade-in.
  if (TaskSlot* s = takeTaskSlot(SLOT_MAP_OBJECT_FIRST)) startTask(s, GROUP_MAP_CHARACTER, idle, idle);
}

class MapChange : public frontendtest::BootedTitle {
 protected:
  void SetUp() override {
    BootedTitle::SetUp();
    writeMaps();
    killAllTasks();
    s_npc = NpcCall{};
    g_mapChangeHooks.spawnNpcWithMode = recordNpc;
  }
  // The hooks are global, so without this a later test in the same program would still call
  // recordNpc.
  void TearDown() override { g_mapChangeHooks = defaultMapChangeHooks(); }

  // A task of the field (freed by a map change) and one in the ward's slot.
  void addFieldAndWard() {
    startTask(takeTaskSlot(50), GROUP_TALK_OBJECT, idle, idle);
    startTask(takeTaskSlot(SLOT_ENCOUNTER_WARD), GROUP_ENCOUNTER_WARD, idle, idle);
  }
  // Runs a script command on a runner work area whose event block holds args.
  void runCommand(uint32_t op, const std::string& args) {
    std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
    std::memcpy(g_eventTexts, args.data(), args.size());
    runner_ = EventRunnerWork{};
    EventCommand c = eventCommand(op);
    ASSERT_NE(c.handler, nullptr);
    EXPECT_EQ(c.wait, nullptr);
    c.handler(&runner_);
    // The command must consume every number with its trailing comma, or the script would read on
    // from the wrong place.
    EXPECT_EQ(runner_.readPos, args.size());
  }
  // The width changes with the loaded data, while g_currentMap can name the new map before the
  // load, as OP_MOVE_TO_MAP sets it at once.
  bool mapLoaded(int m) const { return g_mapWidth == widthOfMap(m); }

  EventRunnerWork runner_{};
};

TEST_F(MapChange, AWarpFadesOutIn26UpdatesEntersTheMapAndFadesInIn26) {
  addFieldAndWard();
  // The arguments are cell x, drop, cell z, heading, map, instant and party mode. The second
  // request is refused while the slot is taken and does not disturb the first: map 4 is entered,
  // not 1.
  ASSERT_EQ(startWarp(2, 0, 3, 90, 4, 0, SPAWN_IDLE), 1);
  EXPECT_EQ(startWarp(1, 0, 1, 0, 1, 0, 0), 0);
  for (int f = 1; f <= 25; ++f) {
    h.step(1);
    ASSERT_EQ(warp()->alpha, 10 * f);
  }
  EXPECT_FALSE(mapLoaded(4));
  // The overlay as drawn in the next frame: 20 x 15 tiles at alpha 250.
  h.graphics.clearLog();
  h.step(1);
  const std::vector<ScreenImage> tiles = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(tiles.size(), 300u);
  // Drawing uses the alpha of the update before, so this frame shows 250 (0xFA) although its own
  // update brings alpha to 255.
  EXPECT_EQ(tiles[0].tint, 0xFAFFFFFFu);
  EXPECT_EQ(tiles[0].texel, (Rect4{3, 500, 35, 532}));
  EXPECT_EQ(tiles[299].screen, (Rect4{608, 448, 640, 480}));

  // Update 26: the map is entered under a full overlay.
  EXPECT_EQ(warp()->alpha, 255);
  EXPECT_TRUE(mapLoaded(4));
  EXPECT_EQ(g_currentMap, 4);
  EXPECT_EQ(g_encounterCountdown, intervalOfMap(4));
  EXPECT_FALSE(slotLive(50));
  ASSERT_TRUE(slotLive(SLOT_ENCOUNTER_WARD));
  for (int s : {0, 1, 2, 3, SLOT_FIELD_VIEW, SLOT_CAMERA}) ASSERT_TRUE(slotLive(s)) << s;
  float x = 2, z = 3;
  cellToWorld(&x, &z);
  const WalkerWork* leader = taskWork<WalkerWork>(&g_taskPool[0]);
  EXPECT_EQ(leader->x, x);
  EXPECT_EQ(leader->z, z);
  EXPECT_EQ(leader->y, WALKER_GROUND_Y);
  EXPECT_EQ(leader->heading, 90);
  // During the fade-in the party and the ward are held while the camera and the field view run, so
  // the new map is shown before anything on it counts or walks.
  EXPECT_EQ(g_taskPool[0].updateOn, 0u);
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_WARD].updateOn, 0u);
  EXPECT_EQ(g_taskPool[SLOT_CAMERA].updateOn, 1u);
  EXPECT_EQ(g_taskPool[SLOT_FIELD_VIEW].updateOn, 1u);

  for (int f = 1; f <= 25; ++f) {
    h.step(1);
    ASSERT_EQ(warp()->alpha, 255 - 10 * f);
  }
  // 25 updates leave alpha at 255 - 250 = 5, so one more is needed to end the fade and release the
  // held tasks.
  ASSERT_TRUE(slotLive(SLOT_WARP));
  h.step(1);
  EXPECT_FALSE(slotLive(SLOT_WARP));
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_WARD].updateOn, 1u);
}

TEST_F(MapChange, AReloadFadesIn51And51UpdatesAndBuildsNothing) {
  addFieldAndWard();
  ASSERT_EQ(startMapReload(0, 6), 1);
  EXPECT_EQ(startMapReload(0, 6), 0);
  for (int f = 1; f <= 50; ++f) {
    h.step(1);
    ASSERT_EQ(reload()->alpha, 5 * f);
  }
  EXPECT_FALSE(mapLoaded(6));
  h.step(1);
  EXPECT_EQ(reload()->alpha, 255);
  EXPECT_TRUE(mapLoaded(6));
  EXPECT_EQ(g_currentMap, 6);
  EXPECT_FALSE(slotLive(50));
  for (int s : {0, SLOT_FIELD_VIEW, SLOT_CAMERA}) EXPECT_FALSE(slotLive(s)) << s;
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_WARD].updateOn, 0u);
  for (int f = 1; f <= 50; ++f) {
    h.step(1);
    ASSERT_EQ(reload()->alpha, 255 - 5 * f);
  }
  ASSERT_TRUE(slotLive(SLOT_MAP_RELOAD));
  h.step(1);
  EXPECT_FALSE(slotLive(SLOT_MAP_RELOAD));
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_WARD].updateOn, 1u);
}

TEST_F(MapChange, MoveToMapReadsItsNumbersAndReplacesAMapOutOfRangeBy0) {
  struct Case {
    const char* map;
    int32_t want;
  };
  // 23 is the first index past the pack, whose last map is 22. Starting from map 9 makes the fall
  // back to 0 visible.
  for (const Case& c : {Case{"5", 5}, Case{"23", 0}, Case{"999999", 0}}) {
    killAllTasks();
    g_currentMap = 9;
    requestSound(SOUND_HIT, 0);
    // The numbers are map, instant, party mode, cell x, drop, cell z and heading, a different
    // order from startWarp's parameters.
    runCommand(OP_MOVE_TO_MAP, std::string(c.map) + ",0,1,3,0,2,180,");
    EXPECT_EQ(g_currentMap, c.want) << c.map;  // at once, before the fade
    EXPECT_EQ(g_soundRequests[SOUND_HIT].requested, 0u);
    ASSERT_TRUE(slotLive(SLOT_WARP));
    const WarpWork* w = warp();
    EXPECT_EQ(w->map, c.want);
    EXPECT_EQ(w->instant, 0u);
    EXPECT_EQ(w->partyMode, 1);
    EXPECT_EQ(w->cellX, 3);
    EXPECT_EQ(w->drop, 0);
    EXPECT_EQ(w->cellZ, 2);
    EXPECT_EQ(w->heading, 180);
    EXPECT_EQ(w->state, warpFadeOut);
  }
  EXPECT_EQ(clampMapIndex(-1), 0);
  EXPECT_EQ(clampMapIndex(22), 22);
}

TEST_F(MapChange, ReloadAndMoveWithObjectReplaceAMapOutOfRangeBy0) {
  runCommand(OP_RELOAD_MAP, "30,");
  ASSERT_TRUE(slotLive(SLOT_MAP_RELOAD));
  EXPECT_EQ(reload()->map, 0);
  EXPECT_EQ(reload()->alpha, 0);

  g_currentMap = 9;
  // The object's numbers begin at the eighth, cell x 4, and end with the tag, 12; checking both
  // ends catches a shift in between.
  runCommand(OP_MOVE_TO_MAP_WITH_OBJECT, "23,0,1,2,0,3,90,4,0,1,270,7,2,12,");
  EXPECT_EQ(g_currentMap, 9);  // changes only with the load
  ASSERT_TRUE(slotLive(SLOT_WARP));
  EXPECT_EQ(warp()->map, 0);
  EXPECT_EQ(warp()->objectCellX, 4);
  EXPECT_EQ(warp()->objectTag, 12);
  EXPECT_EQ(warp()->state, warpWithObjectFadeOut);
}

TEST_F(MapChange, AWarpWithObjectPlacesItsFieldEnemyAndLetsMapCharactersRun) {
  // WarpObject holds mode 2 before tag 12, while the hook takes the tag before the mode, so
  // unequal values catch a swap.
  const WarpObject enemy{4, 1, 2, 270, 7, 2, 12};
  ASSERT_EQ(startWarpWithObject(2, 0, 3, 90, 5, 0, SPAWN_IDLE, enemy), 1);
  h.step(26);
  ASSERT_TRUE(mapLoaded(5));
  ASSERT_EQ(s_npc.count, 1);
  float x = 4, z = 2;
  cellToWorld(&x, &z);
  EXPECT_EQ(s_npc.x, x);
  EXPECT_EQ(s_npc.y, 1.0f);
  EXPECT_EQ(s_npc.z, z);
  EXPECT_EQ(s_npc.heading, 270.0f);
  EXPECT_EQ(s_npc.model, 7);
  EXPECT_EQ(s_npc.tag, 12);
  EXPECT_EQ(s_npc.mode, 2);
  EXPECT_EQ(g_taskPool[SLOT_MAP_OBJECT_FIRST].updateOn, 1u);
  EXPECT_EQ(g_taskPool[0].updateOn, 0u);
  h.step(26);
  EXPECT_FALSE(slotLive(SLOT_WARP));
}

TEST_F(MapChange, AnInstantMoveDropsThePartyInAtOnceWithEverythingRunning) {
  // The second number makes the move instant, so one update loads the map and frees the warp.
  // Party mode 2 puts the walkers in the air even with drop 0.
  runCommand(OP_MOVE_TO_MAP, "1,1,2,3,0,2,90,");
  h.step(1);
  EXPECT_TRUE(mapLoaded(1));
  EXPECT_FALSE(slotLive(SLOT_WARP));
  for (int i = 0; i < WALKER_COUNT; ++i) {
    ASSERT_TRUE(slotLive(i));
    EXPECT_GE(taskWork<WalkerWork>(&g_taskPool[i])->y, 60.0f);
    EXPECT_EQ(g_taskPool[i].updateOn, 1u);
  }
  // A drop starts every walker in the air whatever its mode.
  killAllTasks();
  ASSERT_EQ(startWarp(2, 1, 2, 0, 2, 1, SPAWN_IDLE), 1);
  h.step(1);
  EXPECT_EQ(taskWork<WalkerWork>(&g_taskPool[0])->y, WARP_DROP_Y);
}

TEST_F(MapChange, AMapThatCannotBeLoadedEndsInTheTitle) {
  struct Case {
    const char* name;
    int (*start)();
    int frames;
  };
  // The frame count is the update that tries the load: the last of the fade-out, or the first when
  // instant.
  const Case cases[] = {
      {"warp", [] { return startWarp(2, 0, 2, 0, 3, 0, 0); }, 26},
      {"instant warp", [] { return startWarp(2, 0, 2, 0, 3, 1, 0); }, 1},
      {"warp with object",
       [] { return startWarpWithObject(2, 0, 2, 0, 3, 0, 0, WarpObject{2, 0, 2, 0, 0, 0, 9}); }, 26},
      {"reload", [] { return startMapReload(0, 3); }, 51},
  };
  h.writeFile(MAP_PACK_FILE, {});
  for (const Case& c : cases) {
    killAllTasks();
    // Silence first, so the opening music checked below must have been started by the title.
    stopMusic();
    h.window.messages.clear();
    addFieldAndWard();
    ASSERT_EQ(c.start(), 1);
    h.step(c.frames);
    ASSERT_EQ(h.window.messages.size(), 2u) << c.name;
    EXPECT_EQ(h.window.messages[0].text, MAP_LOAD_FAIL_TEXT);
    EXPECT_EQ(h.window.messages[1].text, NO_DATA_FILE_TEXT);
    EXPECT_EQ(h.window.messages[1].caption, "");
    EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN)) << c.name;
    // Only the title is left: a failed load also ends the ward, which a successful change keeps.
    EXPECT_EQ(liveSlotCount(), 1) << c.name;
    EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
    EXPECT_EQ(s_npc.count, 0);
  }
  // The freed warp was left as it stood when the title took over.
  EXPECT_EQ(warp()->state, warpWithObjectFadeOut);
}

}  // namespace
