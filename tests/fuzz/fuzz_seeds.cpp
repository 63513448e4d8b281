// fuzz_seeds <dir>: writes the seed inputs that are made from the game's own
// writers (a minimal data archive, small map packs, sound save files with
// and without keys) into <dir>/<target>/, beside the committed seeds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "booted_game.h"
#include "platform/testing/scratch.h"
#include "save_mutator.h"

namespace {

bool put(const std::filesystem::path& dir, const char* target, const char* name, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(dir / target, ec);
  std::string error;
  if (platform::writeFileBytes((dir / target / name).string(), bytes.data(), bytes.size(), &error)) return true;
  std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
  return false;
}

// Walks right and left (random battles start within a few steps), then
// confirms and backs out, and opens the field menu.
std::vector<uint8_t> walkAndFightKeys() {
  std::vector<uint8_t> k;
  for (int round = 0; round < 2; ++round) {
    k.insert(k.end(), 24, 0x04);
    k.push_back(0);
    k.insert(k.end(), 24, 0x08);
    k.push_back(0);
  }
  for (int i = 0; i < 30; ++i) k.push_back(i % 2 ? 0x20 : 0);
  k.push_back(0x80);
  k.push_back(0);
  k.insert(k.end(), {0x01, 0, 0x20, 0, 0x10, 0, 0x10});
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <dir>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  bool ok = put(dir, "archive", "minimal", databuild::writeArchive(harness::minimalGameEntries()));

  std::vector<uint8_t> pack = {0};
  const std::vector<uint8_t> maps =
      databuild::writeMapPack({fuzzgame::smallMap(1, 3), fuzzgame::smallMap(2, 2), fuzzgame::smallMap(0, 0)});
  pack.insert(pack.end(), maps.begin(), maps.end());
  ok = put(dir, "map_pack", "three_small_maps", pack) && ok;
  pack[0] = 2;
  ok = put(dir, "map_pack", "third_map", pack) && ok;

  // The save targets make their own stand-in save; these start the corpus
  // at its size (libFuzzer takes the longest seed as the input size limit).
  const std::vector<uint8_t> save = fuzzsave::standInSave(0, -5.0f, 3.0f);
  ok = put(dir, "save_file", "four_members", save) && ok;
  std::vector<uint8_t> played = save;
  const std::vector<uint8_t> keys = walkAndFightKeys();
  played.insert(played.end(), keys.begin(), keys.end());
  // Room for the mutator to grow the keys.
  played.resize(played.size() + 256, 0);
  ok = put(dir, "save_apply", "walk_and_fight", played) && ok;
  return ok ? 0 : 1;
}
