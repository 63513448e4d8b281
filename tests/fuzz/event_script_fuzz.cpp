// Arbitrary bytes as an event script: the game is booted once on the test
// backends (no display, no sound card, message boxes recorded, files in
// memory), a small map is loaded, and every input becomes the text of events
// 1 and 2. Event 1 is started and the game runs frame by frame, the input's
// bytes also deciding which keys go down, until the event has ended or the
// frame limit is reached. Scripted battles reach the battle's set-up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "battle/battle.h"
#include "booted_game.h"
#include "core/task_pool.h"
#include "event/event_runner.h"
#include "field/map_data.h"
#include "frontend/game_setup.h"
#include "state/party.h"

namespace {

// One command runs a frame: a short script that waits for nothing ends
// inside this, one that waits for keys gets this far and no further. The cap
// keeps the target at a million inputs in ten minutes.
constexpr int kFrameLimit = 24;
// A battle has read its monsters and set up its units within these frames
// of its start; the fight itself is not the script's.
constexpr int kBattleFrames = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgame::Game* g = fuzzgame::bootedGame({fuzzgame::smallMap(0, 10)}, {""});
  killAllTasks();
  fuzzgame::removeSaveFiles(g);
  resetStartState();
  resetNewGameState();
  g_currentMap = 0;
  if (loadMapFromPack(MAP_PACK_FILE) != 1) __builtin_trap();
  const size_t n = std::min<size_t>(size, EVENT_TEXT_BLOCK_SIZE);
  // Only the two blocks the events read; the rest stay as the reset left them.
  std::memset(g_eventTexts, 0, 2 * EVENT_TEXT_BLOCK_SIZE);
  if (n) {
    std::memcpy(g_eventTexts, data, n);
    std::memcpy(g_eventTexts + EVENT_TEXT_BLOCK_SIZE, data, n);
  }
  g_eventCount = 2;
  if (startEvent(1) != 1) __builtin_trap();

  // The frames only update: drawing changes nothing the script reads, and
  // it is most of a frame's cost. One input in four (by its first byte) has
  // the state it reached drawn once at the end, so that the draws of what
  // scripts create are fuzzed too.
  int limit = kFrameLimit;
  for (int frame = 0; frame < limit; ++frame) {
    const uint8_t keys = size ? data[(static_cast<size_t>(frame) * 7) % size] : 0;
    if (!fuzzgame::runFrameWithKeys(g, keys, false)) return 0;
    if (battleState() && limit > frame + kBattleFrames) limit = frame + kBattleFrames;
    if (!eventRunnerWork() && !battleState()) break;
  }
  if (size && (data[0] & 3) == 0) {
    g->graphics.clearLog();
    renderFrame();
  }
  // What the input wrote is gone before the next one, as it was before this.
  fuzzgame::removeSaveFiles(g);
  fuzzgame::forgetRecords(g);
  return 0;
}
