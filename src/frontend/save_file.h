// The five save files save0.dat .. save4.dat: their byte layout, the writer
// that fills one from the play-through, and the reader that replaces the
// play-through with a file's contents and rebuilds the field around the
// party. There is no header, magic or checksum: the layout is the format.
//
// Layout (little-endian), N = party count, B = 16 + 240 N:
//   0 map index, 4 leader level (shown only), 8 gold, 12 N,
//   16 N character records, B four walkers (x, y, z, facing),
//   B+64 camera eye height (not read back), B+68 100 event flags,
//   B+468 80 inventory slots (id, count), B+1108 roster count,
//   B+1112 the 2480-byte roster written ten times (the last copy counts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "field/walkers.h"
#include "platform/byte_reader.h"
#include "state/inventory.h"
#include "state/party.h"

inline constexpr int32_t SAVE_FILE_COUNT = 5;
inline constexpr size_t SAVE_HEADER_SIZE = 16;
inline constexpr size_t SAVE_RECORD_SIZE = sizeof(CharacterRecord);
inline constexpr size_t SAVE_WALKER_BLOCK_SIZE = WALKER_COUNT * 16;
inline constexpr size_t SAVE_FLAGS_SIZE = EVENT_FLAG_COUNT * 4;
inline constexpr size_t SAVE_INVENTORY_SIZE = INVENTORY_SIZE * 8;
inline constexpr size_t SAVE_ROSTER_BLOCK_SIZE = ROSTER_MAX * sizeof(RosterEntry);
inline constexpr int SAVE_ROSTER_COPIES = 10;
// Offsets from the end of the party records.
inline constexpr size_t SAVE_CAMERA_OFFSET = SAVE_WALKER_BLOCK_SIZE;
inline constexpr size_t SAVE_FLAGS_OFFSET = SAVE_CAMERA_OFFSET + 4;
inline constexpr size_t SAVE_INVENTORY_OFFSET = SAVE_FLAGS_OFFSET + SAVE_FLAGS_SIZE;
inline constexpr size_t SAVE_ROSTER_COUNT_OFFSET = SAVE_INVENTORY_OFFSET + SAVE_INVENTORY_SIZE;
inline constexpr size_t SAVE_ROSTER_OFFSET = SAVE_ROSTER_COUNT_OFFSET + 4;
// The size of a file without party records.
inline constexpr size_t SAVE_FIXED_SIZE =
    SAVE_HEADER_SIZE + SAVE_ROSTER_OFFSET + SAVE_ROSTER_COPIES * SAVE_ROSTER_BLOCK_SIZE;
static_assert(SAVE_ROSTER_BLOCK_SIZE == 2480);
static_assert(SAVE_FLAGS_OFFSET == 68 && SAVE_INVENTORY_OFFSET == 468 &&
              SAVE_ROSTER_COUNT_OFFSET == 1108 && SAVE_ROSTER_OFFSET == 1112);
static_assert(SAVE_FIXED_SIZE == 25928);

// The eye height of the field camera, written into every file.
inline constexpr float SAVE_CAMERA_HEIGHT = 60.0f;
// The encounter countdown a load sets before the map sets its own.
inline constexpr int32_t LOAD_ENCOUNTER_COUNTDOWN = 40;

constexpr size_t saveFileSize(int32_t partyCount) {
  return SAVE_FIXED_SIZE + SAVE_RECORD_SIZE * static_cast<size_t>(partyCount);
}

// "save<n>.dat" into a buffer of at least 16 bytes.
inline constexpr size_t SAVE_NAME_SIZE = 16;
void saveFileName(int32_t n, char name[SAVE_NAME_SIZE]);

struct SavedWalker {
  float x, y, z, facing;
};

// Everything a save file holds, decoded.
struct SaveGame {
  int32_t map;
  int32_t leaderLevel;
  int32_t gold;
  int32_t partyCount;
  CharacterRecord party[PARTY_MAX];
  SavedWalker walkers[WALKER_COUNT];
  float cameraHeight;
  uint32_t eventFlags[EVENT_FLAG_COUNT];
  InventorySlot inventory[INVENTORY_SIZE];
  int32_t rosterCount;
  RosterEntry roster[ROSTER_MAX];
};

// A record as its 240 bytes in field order.
void writeCharacterRecord(std::vector<uint8_t>& out, const CharacterRecord& record);
bool readCharacterRecord(platform::ByteReader& in, CharacterRecord& record);

// The file's bytes for the game held in `game`.
std::vector<uint8_t> encodeSaveGame(const SaveGame& game);
// Decodes a whole file and checks every value the game will use: the size
// matches the party count (0..4), the map is 0..22, gold is 0..GOLD_MAX,
// flags are 0 or 1, records keep their invariants (isValidCharacterRecord;
// party members are distinct characters of side 0, roster records
// monsters; weapons and armour are items of their own category),
// inventory slots keep theirs, the
// roster count matches the entries in use and each used entry's record
// names its own entry, and the walkers stand at finite positions. False
// for any other file; `out` may then be partly written.
bool decodeSaveGame(const uint8_t* data, size_t size, SaveGame& out);

// The play-through as a file would hold it: progress values, the party,
// the walkers in slots 0..3 and the camera's eye height.
void captureSaveGame(SaveGame& game);

// 1 when written, 0 when n is outside 0..4 or the file cannot be written
// (any old file is then kept as it was).
int writeSaveFile(int32_t n);

enum LoadResult : int32_t {
  LOAD_DONE = 0,     // the field runs with the file's play-through
  LOAD_REFUSED = 1,  // missing or damaged file: nothing has changed
  LOAD_BROKEN = 2,   // the field could not be rebuilt: the title is open
};
// Reads and checks the whole file before anything of the current game is
// touched; then frees every task, takes the file's values, puts the party
// walkers back, loads the map with its events, and builds the field view and
// the camera with the field music.
LoadResult tryLoadSaveFile(int32_t n);
// 1 when the game was rebuilt from the file, else 0.
int loadSaveFile(int32_t n);
// Reads file n whole and decodes it; false when it is missing or damaged,
// or when its walkers cannot stand where it puts them on its map.
bool readSaveFile(int32_t n, SaveGame& out);

// The four party walkers (slots 0..3) on the ground at the given points and
// facings, each following the one before; 0 when one cannot be created.
int recreatePartyWalkers(const float x[WALKER_COUNT], const float z[WALKER_COUNT],
                         const float facing[WALKER_COUNT]);
