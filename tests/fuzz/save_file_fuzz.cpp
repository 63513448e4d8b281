// Fuzz target: the save file reader, and the writer on whatever it accepts
// (what it writes must read back to the same bytes). The mutator keeps the
// file's size and sets single fields to the edges of their ranges, so every
// check of the reader is reached.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/save_file.h"
#include "save_mutator.h"

namespace {

const std::vector<uint8_t>& soundSave() { return fuzzsave::standInSave(3, 1.0f, 1.0f); }

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return fuzzsave::mutate(data, size, maxSize, seed, soundSave(), false);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SaveGame game, back;
  if (!decodeSaveGame(data, size, game)) return 0;
  const std::vector<uint8_t> bytes = encodeSaveGame(game);
  if (!decodeSaveGame(bytes.data(), bytes.size(), back)) std::abort();
  if (encodeSaveGame(back) != bytes) std::abort();
  return 0;
}
