/*
 * Follows a random battle from the step countdown through the spiral transition to the call of the
 * battle hook. Completed steps lower g_encounterCountdown; once it is 0, the leader's next
 * standing update starts the effect in its own slot, with the other tasks frozen. After 19 updates
 * that slot is free and, if a battle was wanted, startBattle has been called with drawing switched
 * off; a recorder takes its place here. A second fixture starts the same effect through event
 * command 50, without a battle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/event_test_util.h"
#include "event/encounter_commands.h"
#include "field/encounter.h"
#include "field/field_hooks.h"
#include "field/walkers.h"
#include "field_test_util.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/party.h"

namespace {

using fieldtest::FieldTest;

WalkerWork* leader() { return taskWork<WalkerWork>(&g_taskPool[0]); }
EncounterEffectWork* effect() {
  return taskWork<EncounterEffectWork>(&g_taskPool[SLOT_ENCOUNTER_TRANSITION]);
}
bool effectLive() { return g_taskPool[SLOT_ENCOUNTER_TRANSITION].inUse != 0; }

// What the battle hook saw when it was called.
struct BattleCall {
  uint32_t returnToMap;
  uint32_t frame;
  bool othersDrawing;
};
std::vector<BattleCall> g_battles;

// Looks through the whole pool at the moment of the call, since the draw flags may have changed by
// the time the test can look.
int recordBattle(uint32_t returnToMap) {
  bool drawing = false;
  for (int s = 0; s < TASK_SLOT_COUNT; ++s)
    if (g_taskPool[s].inUse && g_taskPool[s].drawOn) drawing = true;
  g_battles.push_back({returnToMap, g_frameCounter, drawing});
  return 1;
}

// Does nothing as update or draw, so a task given it only keeps a slot busy.
void idle(TaskSlot*) {}

// A corridor of 12 floor cells on a map with random battles every 10 steps;
// an event number on column 12.
class Encounter : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_battles.clear();
    g_fieldHooks.startBattle = recordBattle;
    databuild::MapDef m = fieldtest::mapOfRows({"##############", "#............#", "##############"},
                                               1, 10);
    // The map is 14 cells wide, so this is index 26, column 12 of row 1; it must be set before
    // loadMap gets the definition.
    m.events[1 * 14 + 12] = 5;
    loadMap(m);
    g_encounterPaused = 0;
  }
  void spawnAt(float col) {
    float x = col, z = 1.0f;
    cellToWorld(&x, &z);
    ASSERT_EQ(spawnParty(x, WALKER_GROUND_Y, z, 0.0f, SPAWN_WALK), 1);
  }
  // Holds Right until the transition starts; returns the frames run (0
  // when it never did within the limit).
  int walkUntilEncounter(int limit) {
    h.holdKeys({KEY_RIGHT});
    for (int f = 1; f <= limit; ++f) {
      h.step(1);
      if (effectLive()) return f;
    }
    return 0;
  }
  // Cells are 2 units wide and column 0 has its centre at x = -13, so x = 9 gives (9 + 13) / 2 =
  // 11. Rounding picks the nearest column while the leader is between two.
  static int column() { return static_cast<int>(std::lround((leader()->x + 13.0f) / 2.0f)); }
};

TEST_F(Encounter, TheTenthCompletedStepBringsTheTransitionOnTheNextStandingUpdate) {
  spawnAt(1);
  EXPECT_EQ(g_encounterCountdown, 10);
  // Ten steps of eight frames, then the standing update of the next frame.
  EXPECT_EQ(walkUntilEncounter(200), 81);
  EXPECT_EQ(column(), 11);
  EXPECT_EQ(leader()->state, &leaderWalkState);
  EXPECT_EQ(g_encounterCountdown, 10);
  EXPECT_EQ(g_soundRequests[SOUND_END].requested, 1);
  // Everything but the transition is frozen, and still drawn.
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(g_taskPool[s].updateOn, 0u);
    EXPECT_EQ(g_taskPool[s].drawOn, 1u);
  }
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_TRANSITION].updateOn, 1u);
  EXPECT_EQ(g_taskPool[SLOT_ENCOUNTER_TRANSITION].group, GROUP_ENCOUNTER_TRANSITION);
  // Right is still held, since walkUntilEncounter does not release it, so only the freeze keeps
  // the leader in place.
  float x = leader()->x;
  h.step(5);
  EXPECT_EQ(leader()->x, x);
}

TEST_F(Encounter, ADueBattleWaitsForAnEventCellTheMenuAndTheRunner) {
  struct Case {
    const char* why;
    float column;
    int busySlot;  // -1 none
    int want;
  };
  const Case cases[] = {
      {"free cell", 3, -1, 1},
      {"event cell", 12, -1, 0},
      {"field menu open", 3, SLOT_FIELD_MENU, 0},
      {"event running", 3, SLOT_EVENT_RUNNER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    killAllTasks();
    if (c.busySlot >= 0) startTask(takeTaskSlot(c.busySlot), 1, idle, idle);
    g_encounterCountdown = 0;
    float x = c.column, z = 1.0f;
    cellToWorld(&x, &z);
    EXPECT_EQ(tryRandomEncounter(x, z), c.want);
    // A refused battle stays due: the countdown remains at 0 and is not set back to 10.
    EXPECT_EQ(g_encounterCountdown, c.want ? 10 : 0);
    EXPECT_EQ(effectLive(), c.want == 1);
  }
  killAllTasks();
  // x = -7 is the free column 3, so the countdown of 1 is the only reason for the refusal.
  g_encounterCountdown = 1;
  EXPECT_EQ(tryRandomEncounter(-7.0f, 0.0f), 0);
  // Off the map there is no cell to stand on.
  g_encounterCountdown = 0;
  EXPECT_EQ(tryRandomEncounter(-40.0f, 0.0f), 0);
  EXPECT_EQ(g_encounterCountdown, 0);
}

TEST_F(Encounter, TheBattleStartsOnTheFirstStandingUpdateOnceTheMenuCloses) {
  spawnAt(3);
  g_encounterCountdown = 0;
  startTask(takeTaskSlot(SLOT_FIELD_MENU), 1, idle, idle);
  h.step(3);
  EXPECT_FALSE(effectLive());
  // The slot is freed by hand and no key is held, so the leader's standing update alone has to
  // notice the change.
  g_taskPool[SLOT_FIELD_MENU].inUse = 0;
  h.step(1);
  EXPECT_TRUE(effectLive());
}

TEST_F(Encounter, TheSpiralTakesNineteenUpdatesThenHidesEverythingAndStartsTheBattle) {
  spawnAt(3);
  // The stop comes first, so the transition started next keeps its own update on.
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  ASSERT_EQ(startEncounterEffect(0), 1);
  EXPECT_EQ(startEncounterEffect(0), 0);  // one at a time
  const uint32_t first = g_frameCounter + 1;
  for (int u = 1; u <= 18; ++u) {
    // Clearing before each frame leaves only the draws of update 18 for the checks below. At that
    // point the distance is 640 - 32 * 18 = 64.
    h.graphics.clearLog();
    h.step(1);
    ASSERT_TRUE(effectLive()) << u;
    EXPECT_EQ(effect()->quads[0].distance, 640.0f - 32.0f * static_cast<float>(u));
  }
  // Each frame draws the four quads over the field with the black square.
  int quads = 0;
  for (const platform::RecordedDraw& d : h.graphics.draws) {
    if (d.kind != platform::DrawKind::Screen || d.texture != g_uiAtlas) continue;
    ++quads;
    EXPECT_EQ(d.screen[0].diffuse, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(d.screen[0].u * 2048.0f, 3.0f);
    EXPECT_FLOAT_EQ(d.screen[2].v * 2048.0f, 532.0f);
  }
  EXPECT_EQ(quads, 4);
  EXPECT_TRUE(g_battles.empty());
  h.step(1);
  EXPECT_FALSE(effectLive());
  ASSERT_EQ(g_battles.size(), 1u);
  EXPECT_EQ(g_battles[0].returnToMap, 0u);
  // first is the frame of update 1, so first + 18 is that of update 19.
  EXPECT_EQ(g_battles[0].frame, first + 18);
  EXPECT_FALSE(g_battles[0].othersDrawing);
}

TEST_F(Encounter, WithoutABattleTheTransitionOnlyEnds) {
  spawnAt(3);
  ASSERT_EQ(startEncounterEffect(1), 1);
  h.step(19);
  EXPECT_FALSE(effectLive());
  EXPECT_TRUE(g_battles.empty());
  EXPECT_EQ(g_taskPool[0].drawOn, 1u);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
}

TEST_F(Encounter, UntilBattlesExistTheFieldComesBackAfterTheTransition) {
  // The default hook is asked for a battle here, yet both flags must be on again at the end,
  // despite the stop below.
  g_fieldHooks.startBattle = defaultFieldHooks().startBattle;
  spawnAt(3);
  setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
  ASSERT_EQ(startEncounterEffect(0), 1);
  h.step(19);
  EXPECT_FALSE(effectLive());
  EXPECT_EQ(g_taskPool[0].drawOn, 1u);
  EXPECT_EQ(g_taskPool[0].updateOn, 1u);
}

TEST_F(Encounter, QuadsStartBeyondTheEdgesAndTheirCornersTurnWithTheAngle) {
  ASSERT_EQ(startEncounterEffect(1), 1);
  const EncounterEffectWork* w = effect();
  // Right of, below, left of and above the screen (pi taken as 3.14).
  for (int q = 0; q < 4; ++q) {
    // 3.14 must match the value the effect uses: at q = 1, cos(1.57) * 640 is about 0.51, ten
    // times the tolerance, while an exact pi would give 0.
    float a = static_cast<float>(90 * q) * 3.14f / 180.0f;
    EXPECT_NEAR(w->quads[q].x, 320.0f + std::cos(a) * 640.0f, 0.05f) << q;
    EXPECT_NEAR(w->quads[q].y, 240.0f + std::sin(a) * 640.0f, 0.05f) << q;
    EXPECT_EQ(w->quads[q].distance, 640.0f);
    EXPECT_EQ(w->quads[q].angle, static_cast<float>(90 * q + 40));
  }
  // The corners lie 452 from the centre at angle + 135, + 55, - 25, - 105,
  // and the angle comes back into 0..360.
  struct Case {
    float angle, corners[4], after;
  };
  // The corners use the angle as it is before the turn of 40. From 350, 350 + 135 = 485 becomes
  // 125, and the new angle 390 becomes 30.
  const Case cases[] = {{0, {135, 55, 335, 255}, 40}, {350, {125, 45, 325, 245}, 30}};
  for (const Case& c : cases) {
    EncounterQuad quad{};
    quad.angle = c.angle;
    placeEncounterQuadCorners(&quad);
    EXPECT_EQ(quad.angle, c.after);
    for (int k = 0; k < 4; ++k) {
      float a = c.corners[k] * 3.14f / 180.0f;
      EXPECT_NEAR(quad.corners[2 * k], std::cos(a) * 452.0f, 0.05f) << k;
      EXPECT_NEAR(quad.corners[2 * k + 1], std::sin(a) * 452.0f, 0.05f) << k;
    }
  }
}

class EncounterCommand : public eventtest::EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    g_battles.clear();
    g_fieldHooks.startBattle = recordBattle;
  }
};

TEST_F(EncounterCommand, PlaysTheTransitionAndGoesOnTheUpdateAfterItsSlotIsFree) {
  start("#50,#2,4,#99,");
  frames(2);  // enter, command 50 and the first spiral update
  EXPECT_TRUE(effectLive());
  EXPECT_EQ(effect()->noBattle, 1u);
  EXPECT_EQ(runner()->step, &waitEncounterEffect);
  // One update has run, so 17 more make 18, one short of the end.
  frames(17);
  EXPECT_TRUE(effectLive());
  frame();  // the 19th update frees the slot
  EXPECT_FALSE(effectLive());
  frame();  // the wait sees the slot free
  // Flag 4 is set by the next command, #2,4, so it shows when the script goes on.
  EXPECT_EQ(g_eventFlags[4], 0u);
  frame();
  EXPECT_EQ(g_eventFlags[4], 1u);
  EXPECT_TRUE(g_battles.empty());
}

}  // namespace
