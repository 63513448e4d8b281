#include <gtest/gtest.h>

#include <vector>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/encounter_ward.h"
#include "field/field_view.h"
#include "field/grid.h"
#include "field/name_plate.h"
#include "field/walkers.h"
#include "core/keyboard.h"
#include "field_test_util.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "render/resources.h"
#include "state/party.h"

namespace {

using fieldtest::FieldTest;
using platform::DrawKind;
using platform::RecordedDraw;

TaskSlot& wardSlot() { return g_taskPool[SLOT_ENCOUNTER_WARD]; }
EncounterWardWork* ward() { return taskWork<EncounterWardWork>(&wardSlot()); }
bool messageOpen() { return g_taskPool[SLOT_MESSAGE_WINDOW].inUse != 0; }

// A stand-in leader whose sub-steps the test sets frame by frame.
class Ward : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    TaskSlot* slot = takeTaskSlot(0);
    startTask(slot, GROUP_PARTY_WALKER, nullptr, nullptr);
    leader = taskWork<WalkerWork>(slot);
    leader->alive = 1;
    g_encounterInterval = 10;
  }
  // One frame with the leader at the given sub-step.
  void frameAt(int32_t subStepsLeft) {
    leader->subStepsLeft = subStepsLeft;
    ASSERT_EQ(h.step(1), 1);
  }
  // A whole step: sub-steps 8 down to 1, then standing.
  void walkStep() {
    for (int32_t s = 8; s >= 1; --s) frameAt(s);
  }
  WalkerWork* leader = nullptr;
};

TEST_F(Ward, CountsLeaderStepsHoldingTheCountdownThenEndsWithItsMessage) {
  for (int32_t steps : {1, 3}) {
    SCOPED_TRACE(steps);
    ASSERT_EQ(startEncounterWard(steps), 1);
    EXPECT_EQ(wardSlot().group, GROUP_ENCOUNTER_WARD);
    for (int32_t i = 1; i <= steps; ++i) {
      g_encounterCountdown = 0;
      walkStep();
      EXPECT_EQ(ward()->steps, steps - i);
      EXPECT_EQ(g_encounterCountdown, 10);
    }
    // Out of steps but still walking the next one: no message yet.
    frameAt(5);
    ASSERT_TRUE(wardSlot().inUse);
    EXPECT_FALSE(messageOpen());
    g_encounterCountdown = 0;
    frameAt(0);
    EXPECT_FALSE(wardSlot().inUse);
    EXPECT_EQ(g_encounterCountdown, 10);  // a full interval before the next battle
    ASSERT_TRUE(messageOpen());
    auto* window = taskWork<MessageWindowWork>(&g_taskPool[SLOT_MESSAGE_WINDOW]);
    EXPECT_EQ(window->closeMode, MESSAGE_CLOSE_ALL);
    EXPECT_EQ(window->y, 366.0f);
    EXPECT_EQ(window->tint, 0x64FFFFFFu);
    constexpr auto text = glyphs::codesOf(U"まよけのこうかが　きれた");
    const GlyphLine& shown = window->queuedLines[0];  // shown from the next frame
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(shown.codes[i], text[i]);
    EXPECT_EQ(shown.codes[text.size()], 0u);
    g_taskPool[SLOT_MESSAGE_WINDOW].inUse = 0;
    setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  }
}

TEST_F(Ward, StandingWithoutLeaderOrInABattleCountsNothing) {
  startEncounterWard(2);
  frameAt(0);
  frameAt(8);
  EXPECT_EQ(ward()->steps, 2);
  // Without a leader nothing counts and nothing ends; the countdown is held.
  g_taskPool[0].inUse = 0;
  startEncounterWard(0);
  g_encounterCountdown = 0;
  ASSERT_EQ(h.step(3), 3);
  EXPECT_TRUE(wardSlot().inUse);
  EXPECT_EQ(g_encounterCountdown, 10);
  // A battle ends it silently and leaves the countdown alone.
  takeTaskSlot(SLOT_BATTLE_CONTROLLER)->inUse = 1;
  g_encounterCountdown = 0;
  ASSERT_EQ(h.step(1), 1);
  EXPECT_FALSE(wardSlot().inUse);
  EXPECT_FALSE(messageOpen());
  EXPECT_EQ(g_encounterCountdown, 0);
}

TEST_F(Ward, SecondUseRestartsAndMapChangeKeepsIt) {
  startEncounterWard(100);
  ward()->steps = 40;
  startEncounterWard(100);
  EXPECT_EQ(ward()->steps, 100);
  killTasksBelow195();
  EXPECT_TRUE(wardSlot().inUse);
  EXPECT_FALSE(g_taskPool[0].inUse);
  EXPECT_EQ(ward()->steps, 100);
}

TEST_F(Ward, DrawsItsLabelAndTheStepsLeft) {
  startEncounterWard(57);
  drawEncounterWard(&wardSlot());
  ASSERT_EQ(h.graphics.draws.size(), 3u);  // label, two digits
  const RecordedDraw& label = h.graphics.draws[0];
  EXPECT_EQ(label.texture, g_uiAtlas);
  EXPECT_EQ(label.screen[0].diffuse, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(label.screen[0].x, 250.0f - 0.5f);
  EXPECT_FLOAT_EQ(label.screen[0].y, 4.0f - 0.5f);
  EXPECT_FLOAT_EQ(label.screen[0].u, 179.0f / 2048.0f);
  EXPECT_FLOAT_EQ(h.graphics.draws[1].screen[0].x, 350.0f - 0.5f);
  EXPECT_FLOAT_EQ(h.graphics.draws[1].screen[0].y, 5.0f - 0.5f);
}

// The field view's quads on the screen's top left corner, by width.
std::vector<float> cornerQuadWidths(const std::vector<RecordedDraw>& draws) {
  std::vector<float> widths;
  for (const RecordedDraw& d : draws)
    if (d.kind == DrawKind::Screen && d.screen[0].x == -0.5f && d.screen[0].y == -0.5f)
      widths.push_back(d.screen[2].x - d.screen[0].x);
  return widths;
}

TEST_F(FieldTest, TheFieldViewDrawsTheCurrentMapsNamePlate) {
  loadRows({".."});
  ASSERT_EQ(createFieldViewTask(), 1);
  struct Case {
    int32_t map;
    float width;  // 1: the one-texel stand-in; 0: nothing drawn
  };
  for (Case c : {Case{1, 51.0f}, Case{17, 112.0f}, Case{0, 1.0f}, Case{14, 1.0f}}) {
    SCOPED_TRACE(c.map);
    g_currentMap = c.map;
    h.graphics.clearLog();
    ASSERT_EQ(h.step(1), 1);
    EXPECT_EQ(cornerQuadWidths(h.graphics.draws), std::vector<float>{c.width});
  }
  for (int32_t map : {-1, 23}) {
    h.graphics.clearLog();
    drawMapNamePlate(0.0f, 0.0f, map);
    EXPECT_TRUE(h.graphics.draws.empty());
  }
}

// Real walking on a map with a battle due every two steps: the ward's three
// steps pass without one, and its message comes as the third step ends.
TEST_F(FieldTest, WalkingUnderTheWardMeetsNoBattle) {
  loadRows({"##########", "#........#", "##########"}, 1, 2);
  float x = 1.0f, z = 1.0f;
  cellToWorld(&x, &z);
  ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_WALK), 1);
  ASSERT_EQ(startEncounterWard(3), 1);
  h.holdKeys({KEY_RIGHT});
  int frame = 0;
  while (!messageOpen() && frame < 100) {
    ASSERT_EQ(h.step(1), 1);
    ++frame;
    ASSERT_FALSE(g_taskPool[SLOT_ENCOUNTER_TRANSITION].inUse) << frame;
  }
  EXPECT_EQ(frame, 3 * 8);
  EXPECT_FALSE(wardSlot().inUse);
  EXPECT_EQ(g_encounterCountdown, 2);
  EXPECT_EQ(g_taskPool[0].updateOn, 0u);  // the message holds the field
}

}  // namespace
