#include "event/event_text.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/shell.h"
#include "event/event_setup.h"
#include "event/placement.h"
#include "field/field_hooks.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/party.h"

uint8_t g_eventStaging[EVENT_STAGING_SIZE];

namespace {

// The last staging byte a block may use is at EVENT_STAGING_SIZE - 2: a
// position that has moved past EVENT_STAGING_LAST ends the block.
constexpr uint32_t EVENT_STAGING_LAST = EVENT_STAGING_SIZE - 1;

constexpr uint8_t LINE_FEED = 10;
constexpr uint8_t CARRIAGE_RETURN = 13;
constexpr uint8_t BLANK = 32;
constexpr uint8_t COMMENT_START = '/';
constexpr uint8_t BLOCK_END = '@';

const char EVENT_MESSAGE_CAPTION[] = "";

// Map g_currentMap's stored text from the pack into the staging area. 0 when
// the pack cannot be read or names no text for the map; -1 when the stored
// size is too large. A text shorter than its size leaves zeros behind it.
int readStoredText(const char* fileName) {
  if (g_currentMap < 0 || g_currentMap >= MAP_COUNT) return 0;
  platform::Files* files = platform::g_platform.files;
  std::vector<uint8_t> file;
  if (!files) return 0;
  if (!files->readWholeFile(fileName, file)) {
    platform::reportFileProblem(*files, fileName);
    return 0;
  }
  platform::ByteReader r(file.data(), file.size());
  uint32_t offset = 0, size = 0;
  if (!r.seek(static_cast<uint64_t>(g_currentMap) * 4) || !r.u32(offset) ||
      !r.seek(static_cast<uint64_t>(MAP_PACK_TABLE_SIZE) + offset) || !r.u32(size)) {
    const std::string why = "the file is damaged: it holds no text for map " +
                            std::to_string(g_currentMap) + " in its " +
                            std::to_string(file.size()) + " bytes";
    platform::reportFileProblem(*files, fileName, why.c_str());
    return 0;
  }
  if (size > static_cast<uint32_t>(EVENT_STAGING_SIZE)) return -1;
  size_t n = size < r.remaining() ? size : r.remaining();
  if (n) std::memcpy(g_eventStaging, r.here(), n);
  return 1;
}

}  // namespace

int loadEventTexts(const char* fileName) {
  std::memset(g_eventStaging, 0, sizeof g_eventStaging);
  if (!g_eventTexts) return 0;
  int read = readStoredText(fileName);
  if (read < 0) showMessageBox(EVENT_STAGING_FULL_TEXT, EVENT_MESSAGE_CAPTION);
  if (read <= 0) return 0;

  std::memset(g_eventTexts, 0, EVENT_TEXT_SIZE);
  int32_t blocks = g_eventCount < EVENT_TEXT_BLOCK_COUNT ? g_eventCount : EVENT_TEXT_BLOCK_COUNT;
  uint32_t pos = 0;
  for (int32_t i = 0; i < blocks; ++i) {
    uint8_t* block = g_eventTexts + static_cast<size_t>(i) * EVENT_TEXT_BLOCK_SIZE;
    // A failed block leaves the position where it stopped: the next block
    // goes on from there.
    if (!decodeEventBlock(block, g_eventStaging, &pos))
      showMessageBox(EVENT_BLOCK_TOO_LONG_TEXT, EVENT_MESSAGE_CAPTION);
  }
  return 1;
}

int decodeEventBlock(uint8_t* dest, const uint8_t* staging, uint32_t* pos) {
  uint32_t p = *pos;
  uint32_t stored = 0;
  int result = 0;
  for (;;) {
    // A block that has run out of staging bytes reads none past them.
    if (p >= static_cast<uint32_t>(EVENT_STAGING_SIZE)) break;
    uint8_t c = static_cast<uint8_t>(~staging[p++]);
    if (stored == static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE)) break;
    if (p > EVENT_STAGING_LAST) break;
    if (c == COMMENT_START) {
      // Up to and including the next line feed.
      while (p <= EVENT_STAGING_LAST && static_cast<uint8_t>(~staging[p]) != LINE_FEED) ++p;
      if (p > EVENT_STAGING_LAST) break;
      ++p;
      if (p > EVENT_STAGING_LAST) break;
      continue;
    }
    if (c == BLOCK_END) {
      result = 1;
      break;
    }
    if (c == LINE_FEED || c == CARRIAGE_RETURN || c == BLANK) continue;
    dest[stored++] = c;
  }
  *pos = p;
  return result;
}

void clearEventFlags() { std::memset(g_eventFlags, 0, sizeof g_eventFlags); }

void registerEventTextHooks() {
  g_fieldHooks.loadEventTexts = loadEventTexts;
  g_fieldHooks.placeEventObjects = placeEventObjects;
}
