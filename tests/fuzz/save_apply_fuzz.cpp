// A save file loaded into the running game, then played. The input is a save
// file followed by key bytes (one frame's keys each, repeated as needed);
// an input that holds no save plays the keys from a sound save instead. The
// game is booted once on two small maps whose steps start random battles
// soon, so the battle takes the party's records from the file.
//
// A refused file must leave the play-through as it was; an accepted one
// runs FRAMES frames with the keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "booted_game.h"
#include "core/task_pool.h"
#include "frontend/save_file.h"
#include "frontend/title.h"
#include "save_mutator.h"
#include "state/party.h"

namespace {

constexpr int FRAMES = 300;
// Frames that also draw (the panels, gauges and numbers show the records).
constexpr int DRAW_EVERY = 4;

fuzzgame::Game* game() {
  return fuzzgame::bootedGame({fuzzgame::smallMap(1, 3), fuzzgame::smallMap(2, 2)}, {"", ""});
}

// Four walkers on the top row of free cells of the small map.
const std::vector<uint8_t>& soundSave() { return fuzzsave::standInSave(0, -5.0f, 3.0f); }

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return fuzzsave::mutate(data, size, maxSize, seed, soundSave(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgame::Game* g = game();
  size_t saveSize = fuzzsave::saveSizeOf(data, size);
  const uint8_t* save = data;
  if (saveSize == 0) {
    save = soundSave().data();
    saveSize = soundSave().size();
  }
  const uint8_t* keys = save == data ? data + saveSize : data;
  const size_t keyCount = save == data ? size - saveSize : size;

  // From the title, as the load screen would do it.
  returnToTitle();
  resetNewGameState();
  fuzzgame::removeSaveFiles(g);
  g->files.writeWholeFile("save0.dat", save, saveSize);
  SaveGame before, after;
  captureSaveGame(before);
  const LoadResult result = tryLoadSaveFile(0);
  if (result == LOAD_REFUSED) {
    captureSaveGame(after);
    if (std::memcmp(&before, &after, sizeof before) != 0) __builtin_trap();
    fuzzgame::forgetRecords(g);
    return 0;
  }
  for (int frame = 0; frame < FRAMES; ++frame) {
    const uint8_t k = keyCount ? keys[static_cast<size_t>(frame) % keyCount] : 0;
    if (!fuzzgame::runFrameWithKeys(g, k, frame % DRAW_EVERY == 0)) return 0;
  }
  fuzzgame::forgetRecords(g);
  return 0;
}
