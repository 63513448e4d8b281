// Helpers of the tests of the battle's commands and effects: units put on
// cells by hand (no battle task), keys set for direct calls of a state, and
// a battle run to a party unit's command menu.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "battle/arena.h"
#include "battle/battle_menu.h"
#include "battle/battle_test_util.h"
#include "core/keyboard.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "render/camera.h"
#include "render/message_window.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace battletest {

// A copy of the record on the given side at (x, z), idle.
inline BattleUnit* placeUnit(const CharacterRecord& record, uint32_t side, float x, float z) {
  CharacterRecord r;
  copyCharacterRecord(r, record);
  r.side = side;
  return spawnUnitGetWork(r, x, UNIT_GROUND_Y, z, side == SIDE_PARTY ? 90.0f : 270.0f);
}
inline BattleUnit* placeCharacter(uint32_t id, float x, float z) {
  return placeUnit(g_characterTable[id], SIDE_PARTY, x, z);
}
inline BattleUnit* placeMonster(uint32_t id, float x, float z) {
  return placeUnit(g_monsterTable[id], SIDE_MONSTERS, x, z);
}

// Only these keys are down this frame, for a state called directly.
inline void setKeys(std::initializer_list<int> keys) {
  for (KeyState& k : g_keys) k.now = k.before = 0;
  for (int k : keys) g_keys[k].now = 0x80;
}
inline void releaseKeys() { setKeys({}); }

inline bool soundRequested(int id) { return g_soundRequests[id].requested != 0; }
inline void clearSounds() {
  for (SoundRequest& r : g_soundRequests) r = SoundRequest{};
}

// Every free slot of 40..89 taken by a stand-in task of another group
// (as the field's paused floor triggers do), so nothing more can spawn.
inline void fillSharedSlots() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (TaskSlot* slot = takeTaskSlot(s)) startTask(slot, GROUP_FLOOR_TRIGGER, nullptr, nullptr);
}

// The open message window, or null.
inline const MessageWindowWork* openMessage() {
  return g_taskPool[SLOT_MESSAGE_WINDOW].inUse ? taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW])
                                              : nullptr;
}
// The codes of the first line queued in the open message window, up to its
// end; empty without a window.
inline std::vector<uint32_t> queuedMessageCodes() {
  std::vector<uint32_t> out;
  if (const MessageWindowWork* w = openMessage())
    for (uint32_t c : w->queuedLines[0].codes) {
      if (c == 0) break;
      out.push_back(c);
    }
  return out;
}

inline int tasksOfGroup(uint32_t group) {
  int n = 0;
  for (int s = 0; s < TASK_SLOT_COUNT; ++s)
    if (g_taskPool[s].inUse && g_taskPool[s].group == group) ++n;
  return n;
}

// The battle's own view without a battle task: the camera 20 behind the
// centre, 60 up, so that the view tests of shots and effects hold.
inline void setBattleView() {
  float ex, ez;
  polarOffset(&ex, &ez, 0, 0, 270, 20);
  setViewAndProjection(platform::Vec3{0, 0, 0}, platform::Vec3{ex, 60, ez});
  updateFrustumPlanes();
}

// A model size for the duration of a test.
class ScopedModelSize {
 public:
  ScopedModelSize(uint32_t model, float radius, float height)
      : model_(model), saved_(g_meshes[model]) {
    g_meshes[model].radius = radius;
    g_meshes[model].height = height;
  }
  ~ScopedModelSize() { g_meshes[model_] = saved_; }
  ScopedModelSize(const ScopedModelSize&) = delete;
  ScopedModelSize& operator=(const ScopedModelSize&) = delete;

 private:
  uint32_t model_;
  MeshRecord saved_;
};

// A unit whose state runs (the zoom holds the acting unit).
inline BattleUnit* runningUnitIn(UnitStateFn state) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->state == state && g_taskPool[s].updateOn) return u;
  return nullptr;
}

class BattleActionTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    initArenaGrid();
  }
  // Runs the battle until a party unit's command menu reads keys.
  BattleUnit* waitForCommandMenu(int maxFrames = 3000) {
    BattleUnit* u = nullptr;
    if (!runUntil([&] { return (u = runningUnitIn(runCommandMenu)) != nullptr; }, maxFrames))
      return nullptr;
    return u;
  }
  // The key is down in the next frame, which is the only one run: what the
  // frame requested can still be seen.
  void tap(int key) {
    h.holdKeysInFrame(g_frameCounter + 1, {key});
    frames(1);
  }
  // Moves the command cursor to the command and confirms it; with `tapped`
  // the confirming frame is the last one run.
  void chooseCommand(const BattleUnit* unit, int32_t command, bool tapped = false) {
    const int32_t row = commandRowOf(unit->record.classId);
    int32_t index = -1;
    for (int32_t i = 0; i < g_commandCounts[row]; ++i)
      if (g_commandTable[row][i] == command) index = i;
    ASSERT_GE(index, 0) << "the class has no command " << command;
    for (int32_t i = 0; i < index; ++i) press(KEY_DOWN);
    if (tapped)
      tap(KEY_RETURN);
    else
      press(KEY_RETURN);
  }
  // Runs until the state reads keys (its zoom, if any, done).
  BattleUnit* waitForState(UnitStateFn state, int maxFrames = 400) {
    BattleUnit* u = nullptr;
    if (!runUntil([&] { return (u = runningUnitIn(state)) != nullptr; }, maxFrames)) return nullptr;
    return u;
  }
};

}  // namespace battletest
