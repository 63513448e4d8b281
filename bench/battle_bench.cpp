// One battle frame (draw, then update) on the recording graphics device:
// four party units and six monsters on the arena, a member's command menu
// open with the status panels and every unit's gauges; and a boss with its
// four summons while a spinning monster's 36 shots are in flight under the
// zoomed camera. Prints the time per frame and its share of the 17 ms
// frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/projectile.h"
#include "battle/spin_attack.h"
#include "battle/summons.h"
#include "battle/arena.h"
#include "battle/battle_camera.h"
#include "core/util.h"
#include "render/resources.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "bench_game.h"
#include "core/task_slots.h"
#include "event/event_runner.h"
#include "field/map_data.h"
#include "state/party.h"

namespace {

// Six monsters on far cells, as a scripted battle lists them.
constexpr char SCRIPT[] = "6,0,4,3,1,7,3,2,10,3,3,13,4,4,5,5,5,11,5,";

// The boss イプシロン and a spinning オーク.
constexpr char BOSS_SCRIPT[] = "2,12,8,4,11,6,5,";

BattleUnit* firstUnitWithId(uint32_t side, uint32_t id) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == side && u->record.id == id) return u;
  return nullptr;
}

// A scripted battle up to the first member's command menu.
bool setUpBattle(const char* script = SCRIPT) {
  killAllTasks();
  const int32_t slots[PARTY_MAX] = {0, 1, 2, 3}, ids[PARTY_MAX] = {4, 1, 0, 2};
  setUpParty(slots, ids, PARTY_MAX);
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  std::memcpy(g_eventTexts, script, std::strlen(script));
  g_eventCount = 1;
  EventRunnerWork runner{};
  startScriptedBattle(&runner);
  BattleState* b = battleState();
  if (!b) return false;
  b->eye[1] = BATTLE_NORMAL_EYE_HEIGHT;  // no intro, no message
  b->state = selectNextBattleUnit;
  for (int i = 0; i < 600; ++i) {
    renderFrame();
    updateFrame();
    for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
      if (const BattleUnit* u = unitInSlot(s); u && u->state == runCommandMenu) return true;
  }
  return false;
}

// Frames as they come: the time per frame, its share of the 17 ms frame and
// the draw calls of the last.
void measureFrames(benchmark::State& state, bench::BenchGame& g, const char* label) {
  size_t draws = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    g.graphics.clearLog();
    renderFrame();
    updateFrame();
    draws = g.graphics.draws.size();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.SetLabel(label);
  state.counters["ms_per_frame"] = ms;
  state.counters["share_of_17ms_%"] = 100.0 * ms / bench::FRAME_BUDGET_MS;
  state.counters["draws"] = static_cast<double>(draws);
}

void BM_BattleFrameCommandMenu(benchmark::State& state) {
  bench::BenchGame& g = bench::game();
  if (!g.ok || !setUpBattle()) {
    state.SkipWithError("the battle did not reach a command menu");
    return;
  }
  measureFrames(state, g, "4 party units, 6 monsters, command menu open");
}

BENCHMARK(BM_BattleFrameCommandMenu)->Unit(benchmark::kMillisecond);

// The boss's summons risen around it, then the オーク's spin over: its 36
// shots fanned out around it (held where they are, so that every frame
// flies, tests and draws all 36) while it waits on them, the camera zoomed.
bool setUpBossSpin() {
  if (!setUpBattle(BOSS_SCRIPT)) return false;
  BattleState* b = battleState();
  BattleUnit* boss = firstUnitWithId(SIDE_MONSTERS, 12);
  BattleUnit* spinner = firstUnitWithId(SIDE_MONSTERS, 11);
  if (!boss || !spinner) return false;
  boss->state = placeSummons;
  for (int i = 0; i < 100; ++i) {
    renderFrame();
    updateFrame();
  }
  boss->state = holdUnitIdle;
  clearRangeMap();
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == SIDE_PARTY) u->state = holdUnitIdle;
  spinner->position = platform::Vec3{1.0f, UNIT_GROUND_Y, 5.0f};
  b->currentUnit = spinner;
  b->eye[1] = BATTLE_ZOOM_EYE_HEIGHT;
  spinner->state = spinWaitEffects;
  for (int i = 0; i < SPIN_SHOTS; ++i) {
    float x, z;
    const float heading = SPIN_TURN * static_cast<float>(i);
    polarOffset(&x, &z, spinner->position.x, spinner->position.z, heading, 1.5f);
    if (!spawnBattleProjectile(x, 2.0f, z, heading, 0.0f, spinner->record.attack, SHOT_SHAPE_FLYING,
                               SIDE_PARTY))
      return false;
  }
  int monsters = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->record.side == SIDE_MONSTERS) ++monsters;
  return monsters == 6;
}

void BM_BattleFrameBossSpin(benchmark::State& state) {
  bench::BenchGame& g = bench::game();
  if (!g.ok || !setUpBossSpin()) {
    state.SkipWithError("the boss's summons and the spin were not set up");
    return;
  }
  measureFrames(state, g, "4 party units, the boss and 5 monsters, 36 shots in flight, zoomed");
}

BENCHMARK(BM_BattleFrameBossSpin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
