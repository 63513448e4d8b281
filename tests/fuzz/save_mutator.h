// A mutator that knows the save file's layout, so that fuzzing reaches the
// check of every field instead of stopping at the size check: it keeps the
// size the party count asks for, and sets single fields of the header, the
// records, the walkers, the flags, the inventory and the roster to values
// at and around the edges of their ranges. An input may carry bytes after
// the save (keys, for the targets that play); those are mutated freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "frontend/save_file.h"
#include "platform/byte_reader.h"
#include "state/inventory.h"
#include "state/party.h"
#include "state/records.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzzsave {

// A play-through with four members, items, flags and two captured
// monsters, its walkers at the given points.
inline std::vector<uint8_t> baseSave(int32_t map, const SavedWalker walkers[WALKER_COUNT]) {
  SaveGame g;
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  g.map = map;
  g.gold = 2000;
  g.partyCount = PARTY_MAX;
  const uint32_t ids[PARTY_MAX] = {4, 1, 0, 2};
  for (int i = 0; i < PARTY_MAX; ++i) copyCharacterRecord(g.party[i], g_characterTable[ids[i]]);
  g.party[1].hp = 1;
  g.party[2].status = STATUS_POISON;
  g.leaderLevel = g.party[0].level;
  for (int i = 0; i < WALKER_COUNT; ++i) g.walkers[i] = walkers[i];
  g.cameraHeight = SAVE_CAMERA_HEIGHT;
  g.eventFlags[0] = g.eventFlags[6] = 1;
  for (InventorySlot& s : g.inventory) s = InventorySlot{ITEM_NONE, 0};
  g.inventory[0] = InventorySlot{0, 5};
  g.inventory[1] = InventorySlot{3, 2};
  g.inventory[2] = InventorySlot{11, 1};
  g.inventory[3] = InventorySlot{26, 1};
  for (int32_t i = 0; i < ROSTER_MAX; ++i) g.roster[i].record.rosterIndex = static_cast<uint32_t>(i);
  for (int32_t i : {0, 3}) {
    RosterEntry& e = g.roster[i];
    e.inUse = 1;
    e.chosen = 1;
    copyCharacterRecord(e.record, g_monsterTable[i == 0 ? 4 : 10]);
    e.record.side = SIDE_PARTY;
    e.record.gold = 0;
    e.record.experience = 0;
    e.record.rosterIndex = static_cast<uint32_t>(i);
  }
  g.rosterCount = 2;
  return encodeSaveGame(g);
}

// The save a target uses for inputs that hold none, made on the first call: the base
// save on the map with the walkers in a row eastward from (x, z).
inline const std::vector<uint8_t>& standInSave(int32_t map, float x, float z) {
  static const std::vector<uint8_t> bytes = [&] {
    SavedWalker w[WALKER_COUNT];
    for (int i = 0; i < WALKER_COUNT; ++i) w[i] = SavedWalker{x + 2.0f * static_cast<float>(i), 0.15f, z, 90.0f};
    return baseSave(map, w);
  }();
  return bytes;
}

// The size of the save at the head of an input, or 0 when the input does
// not begin with one (too short for the party count it names).
inline size_t saveSizeOf(const uint8_t* data, size_t size) {
  if (size < SAVE_HEADER_SIZE) return 0;
  const uint32_t n = platform::loadU32(data + 12);
  if (n > static_cast<uint32_t>(PARTY_MAX)) return 0;
  const size_t want = saveFileSize(static_cast<int32_t>(n));
  return size >= want ? want : 0;
}

enum class Kind { Int, Float };

// Values at the edges of the game's ranges and of the types.
inline uint32_t interestingWord(std::mt19937& rng, Kind kind) {
  static const int64_t ints[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 22, 23, 29, 30, 33, 34, 99, 100,
                                 163, 829, 999, 1000, 9998, 9999, 10000, 9999999, 10000000, -1, -2, -50,
                                 std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::min() + 1, 0xFFFFFFFE};
  static const float floats[] = {0.0f, -0.0f, 0.5f, 0.9f, 1.0f, -1.0f, 8.0f, 60.0f, 2048.0f, 2049.0f,
                                 1.0e6f, 2.0e6f, 1.0e30f, -1.0e30f, 2147483648.0f, 1.0e-30f,
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()};
  if (kind == Kind::Float) {
    const float f = floats[std::uniform_int_distribution<size_t>(0, std::size(floats) - 1)(rng)];
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  return static_cast<uint32_t>(ints[std::uniform_int_distribution<size_t>(0, std::size(ints) - 1)(rng)]);
}

// Word w (0..59) of a record: words 11..19 and 22..29 are floats.
inline Kind recordWordKind(size_t w) { return (w >= 11 && w <= 19) || (w >= 22 && w <= 29) ? Kind::Float : Kind::Int; }

// Sets one word of the save in `data` (of size saveSize) to an edge value.
inline void setOneField(uint8_t* data, size_t saveSize, std::mt19937& rng) {
  const int32_t n = static_cast<int32_t>(platform::loadU32(data + 12));
  const size_t b = SAVE_HEADER_SIZE + SAVE_RECORD_SIZE * static_cast<size_t>(n);
  auto any = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(rng); };
  size_t at = 0;
  Kind kind = Kind::Int;
  const size_t lastRoster = b + SAVE_ROSTER_OFFSET + (SAVE_ROSTER_COPIES - 1) * SAVE_ROSTER_BLOCK_SIZE;
  switch (any(8)) {
    case 0:  // the header: map, leader level, gold
      at = 4 * any(3);
      break;
    case 1:
    case 2:  // a party record
      if (n == 0) return;
      at = SAVE_HEADER_SIZE + SAVE_RECORD_SIZE * any(static_cast<size_t>(n));
      {
        const size_t w = any(60);
        at += 4 * w;
        kind = recordWordKind(w);
      }
      break;
    case 3:  // the walkers
      at = b + 4 * any(16);
      kind = Kind::Float;
      break;
    case 4:  // a flag or an inventory word
      at = any(2) ? b + SAVE_FLAGS_OFFSET + 4 * any(EVENT_FLAG_COUNT) : b + SAVE_INVENTORY_OFFSET + 4 * any(2 * INVENTORY_SIZE);
      break;
    case 5:  // the roster count
      at = b + SAVE_ROSTER_COUNT_OFFSET;
      break;
    default: {  // a roster entry of the copy that counts: in use, chosen, or its record
      const size_t entry = lastRoster + sizeof(RosterEntry) * any(ROSTER_MAX);
      const size_t w = any(62);
      at = entry + 4 * w;
      kind = w < 2 ? Kind::Int : recordWordKind(w - 2);
      break;
    }
  }
  if (at + 4 > saveSize) return;
  platform::storeU32(data + at, interestingWord(rng, kind));
}

// The custom mutation: `base` stands in for inputs that hold no save.
// `tail` says whether bytes may follow the save.
inline size_t mutate(uint8_t* data, size_t size, size_t maxSize, unsigned seed,
                     const std::vector<uint8_t>& base, bool tail) {
  std::mt19937 rng(seed);
  size_t saveSize = saveSizeOf(data, size);
  if (saveSize == 0 || (!tail && size != saveSize)) {
    if (base.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    const size_t keep = tail ? std::min(size, maxSize - base.size()) : 0;
    std::memmove(data + base.size(), data, keep);
    std::memcpy(data, base.data(), base.size());
    return base.size() + keep;
  }
  const int choice = std::uniform_int_distribution<int>(0, 9)(rng);
  if (choice < 5) {
    const int fields = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < fields; ++i) setOneField(data, saveSize, rng);
    return size;
  }
  if (choice < 8 || !tail) {
    // Bytes of a window of the save changed in place, its size kept.
    const size_t window = std::min<size_t>(64, saveSize);
    const size_t at = std::uniform_int_distribution<size_t>(0, saveSize - window)(rng);
    std::vector<uint8_t> bytes(data + at, data + at + window);
    const size_t got = LLVMFuzzerMutate(bytes.data(), window, window);
    std::memcpy(data + at, bytes.data(), std::min(got, window));
    return size;
  }
  // The bytes after the save.
  const size_t tailSize = size - saveSize;
  return saveSize + LLVMFuzzerMutate(data + saveSize, tailSize, maxSize - saveSize);
}

}  // namespace fuzzsave
