// One battle frame (draw, then update) on the recording graphics device:
// four party units and six monsters on the arena, a member's command menu
// open with the status panels and every unit's gauges. Prints the time per
// frame and its share of the 17 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "battle/battle.h"
#include "battle/battle_menu.h"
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

// A scripted battle up to the first member's command menu.
bool setUpBattle() {
  killAllTasks();
  const int32_t slots[PARTY_MAX] = {0, 1, 2, 3}, ids[PARTY_MAX] = {4, 1, 0, 2};
  setUpParty(slots, ids, PARTY_MAX);
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  std::memcpy(g_eventTexts, SCRIPT, sizeof SCRIPT - 1);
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

void BM_BattleFrameCommandMenu(benchmark::State& state) {
  bench::BenchGame& g = bench::game();
  if (!g.ok || !setUpBattle()) {
    state.SkipWithError("the battle did not reach a command menu");
    return;
  }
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
  state.SetLabel("4 party units, 6 monsters, command menu open");
  state.counters["ms_per_frame"] = ms;
  state.counters["share_of_17ms_%"] = 100.0 * ms / bench::FRAME_BUDGET_MS;
  state.counters["draws"] = static_cast<double>(draws);
}

BENCHMARK(BM_BattleFrameCommandMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
