// Event texts: every map's scripts, one block per event number, read from
// the event pack (each byte stored complemented), cleaned of comments and
// blanks and cut at each '@'. Event n owns block n - 1 of g_eventTexts
// (field/map_data.h). Everything that reads a script goes through the
// readers below, which never read past the end of a block: a read position
// at or past EVENT_TEXT_BLOCK_SIZE reads as the end of the text.
#pragma once

#include <cstdint>

#include "field/map_data.h"
#include "render/glyph_text.h"

struct EventRunnerWork;

inline constexpr int EVENT_STAGING_SIZE = 16000;
inline constexpr int EVENT_NUMBER_DIGITS = 6;
inline constexpr int EVENT_LABEL_SIZE = 20;
inline constexpr char EVENT_STAGING_FULL_TEXT[] = "イベントデータが一時保存領域を超えました";
inline constexpr char EVENT_BLOCK_TOO_LONG_TEXT[] = "イベントデータは過大です";

// The stored (still complemented) text of the current map.
extern uint8_t g_eventStaging[EVENT_STAGING_SIZE];

// Block i of the event texts (i 0..EVENT_TEXT_BLOCK_COUNT - 1), or null.
const uint8_t* eventBlock(uint32_t index);
// The block of the runner's event (null when its index names no block).
const uint8_t* getEventText(const EventRunnerWork* work);

// A number: up to six digits and then one separator byte, whatever it is;
// 0 when no digit stands at the position.
uint32_t readNumber(uint32_t* pos, const uint8_t* block);
// The bytes up to the next ',' into the 20-byte buffer (cut to 20; the
// caller zero-fills it first); the position ends after the ','.
void readLabel(char* label, uint32_t* pos, const uint8_t* block);
// Numbers up to a 0 into the zero-filled line; a 25th code is read and
// dropped.
void readGlyphLine(GlyphLine* line, uint32_t* pos, const uint8_t* block);

// Reads map g_currentMap's text from the pack and fills the blocks; 1, or 0
// when the file cannot be read or the stored text is too large.
int loadEventTexts(const char* fileName);
// Cleans one block from the staging area at *pos into dest; 0 when the
// block is too long or the staging area runs out.
int decodeEventBlock(uint8_t* dest, const uint8_t* staging, uint32_t* pos);
// All event flags to 0 (a new game).
void clearEventFlags();
