// A booted game with the small maps, a field to stand on and a
// play-through whose every saved value differs from a new game's.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/task_slots.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "frontend/save_file.h"
#include "frontend_test_util.h"
#include "render/camera.h"
#include "state/inventory.h"
#include "state/party.h"

namespace frontendtest {

class SaveGameTest : public BootedTitle {
 protected:
  void SetUp() override {
    BootedTitle::SetUp();
    writeMaps();
  }

  // The field of the map with the leader on the cell and the followers on
  // the cells to its right.
  void buildField(int32_t map, int32_t column, int32_t row) {
    killAllTasks();
    ASSERT_EQ(loadMap(map), 1);
    for (int i = 0; i < WALKER_COUNT; ++i) {
      float x = static_cast<float>(column + i), z = static_cast<float>(row);
      cellToWorld(&x, &z);
      WalkerWork* ahead = i == 0 ? nullptr : walker(i - 1);
      ASSERT_NE(spawnPartyWalker(x, WALKER_GROUND_Y, z, 90.0f * static_cast<float>(i), i,
                                 SPAWN_WALK, WALKER_TAG_FIRST + i, ahead),
                nullptr);
    }
    ASSERT_EQ(createFieldViewTask(), 1);
    ASSERT_EQ(createCamera(walker(0)->x, WALKER_GROUND_Y, walker(0)->z, 270.0f, 60.0f,
                           cameraFollowLeader),
              1);
  }

  static WalkerWork* walker(int i) {
    return taskWork<WalkerWork>(&g_taskPool[SLOT_PARTY_WALKER_FIRST + i]);
  }
  static CameraWork* camera() { return taskWork<CameraWork>(&g_taskPool[SLOT_CAMERA]); }

  // Two members, money, flags, items and one captured monster beside a
  // released entry.
  static void fillPlayThrough() {
    clearParty();
    g_partyCount = 2;
    copyCharacterRecord(g_partyTable[0], g_characterTable[3]);
    g_partyTable[0].hp = 57;
    g_partyTable[0].experience = 321;
    g_partyTable[0].status = STATUS_POISON;
    copyCharacterRecord(g_partyTable[1], g_characterTable[0]);
    g_partyTable[1].level = 23;
    g_gold = 4321;
    std::memset(g_eventFlags, 0, sizeof g_eventFlags);
    g_eventFlags[0] = g_eventFlags[17] = g_eventFlags[99] = 1;
    resetInventory();
    g_inventory[10] = InventorySlot{7, 3};
    g_inventory[79] = InventorySlot{33, 99};
    resetMonsterRoster();
    RosterEntry& e = g_monsterRoster[2];
    e.inUse = 1;
    e.chosen = 1;
    copyCharacterRecord(e.record, g_monsterTable[4]);
    e.record.side = SIDE_PARTY;
    e.record.rosterIndex = 2;
    std::memset(static_cast<void*>(&g_monsterRoster[5]), 0, sizeof(RosterEntry));
    g_rosterCount = 1;
  }

  // The bytes of a valid file of the filled play-through standing on map 3.
  std::vector<uint8_t> validFile() {
    fillPlayThrough();
    SaveGame game;
    captureSaveGame(game);
    game.map = 3;
    for (int i = 0; i < WALKER_COUNT; ++i)
      game.walkers[i] = SavedWalker{-6.0f + 2.0f * static_cast<float>(i), 0.15f, 0.0f, 0.0f};
    return encodeSaveGame(game);
  }
};

}  // namespace frontendtest
