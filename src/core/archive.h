// data.dat: 163 u32 offsets counted from byte 652, each pointing at a u32
// byte count followed by that many bytes of one file. Read whole at start.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char DATA_ARCHIVE_FILE[] = "data.dat";
inline constexpr int DATA_ENTRY_COUNT = 163;
inline constexpr uint32_t DATA_TABLE_BYTES = DATA_ENTRY_COUNT * 4;  // 652

// Entry numbers
inline constexpr int ENTRY_UI_SHEET = 0;
inline constexpr int ENTRY_FONT_SHEET = 1;
inline constexpr int ENTRY_FIRST_TILE = 2;
inline constexpr int ENTRY_FIRST_MODEL_TEXTURE = 27;
inline constexpr int ENTRY_LAST_MODEL_TEXTURE = 103;
inline constexpr int ENTRY_FIRST_MODEL = 104;
inline constexpr int ENTRY_FIRST_SOUND = 134;

extern const uint8_t* g_dataArchive;

// 1 when data.dat was read and its table checked, else 0 with the file's
// path and the reason on stderr.
int loadDataArchive();
// The bytes of an entry and their count, or null for a number outside 0..162
// or when no archive is loaded.
const uint8_t* getDataArchiveEntry(int entry, uint32_t* byteCount);
void freeDataArchive();

// Checks that the table and every entry's record lie inside the bytes.
bool isValidDataArchive(const uint8_t* bytes, uint64_t size);
// What is wrong with an archive's bytes, or "" when nothing is.
std::string describeDataArchiveDamage(const uint8_t* bytes, uint64_t size);
// An entry of an archive held in these bytes, which must have passed
// isValidDataArchive; null for a number outside 0..162.
const uint8_t* archiveEntry(const uint8_t* archive, int entry, uint32_t* byteCount);
