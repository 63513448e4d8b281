// Fuzz target: the save file reader, and the writer on whatever it accepts
// (what it writes must read back to the same bytes).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SaveGame game, back;
  if (!decodeSaveGame(data, size, game)) return 0;
  const std::vector<uint8_t> bytes = encodeSaveGame(game);
  if (!decodeSaveGame(bytes.data(), bytes.size(), back)) std::abort();
  if (encodeSaveGame(back) != bytes) std::abort();
  return 0;
}
