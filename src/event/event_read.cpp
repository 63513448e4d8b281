/*
 * Finds an event's text block and takes numbers, labels and glyph lines out of it. Each reader
 * starts at the caller's position and leaves it behind what it used, so calls must follow the
 * order of the arguments in the script. The block must not be null while the position lies inside
 * it.
 */
#include "event/event_text.h"

#include <cstring>

#include "event/event_runner.h"

namespace {

constexpr uint32_t kBlockEnd = EVENT_TEXT_BLOCK_SIZE;

uint8_t byteAt(const uint8_t* block, uint32_t pos) { return pos < kBlockEnd ? block[pos] : 0; }

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

const uint8_t* eventBlock(uint32_t index) {
  if (g_eventTexts == nullptr || index >= static_cast<uint32_t>(EVENT_TEXT_BLOCK_COUNT)) return nullptr;
  return g_eventTexts + static_cast<size_t>(index) * EVENT_TEXT_BLOCK_SIZE;
}

const uint8_t* getEventText(const EventRunnerWork* work) { return eventBlock(work->eventIndex); }

uint32_t readNumber(uint32_t* pos, const uint8_t* block) {
  uint32_t value = 0;
  uint32_t p = *pos;
  // "12,5" gives 12 and leaves the position on the 5. A seventh digit is taken as the separator.
  for (int digits = 0; digits < EVENT_NUMBER_DIGITS && isDigit(byteAt(block, p)); ++digits, ++p)
    value = value * 10 + static_cast<uint32_t>(byteAt(block, p) - '0');
  // The separator, whatever it is; never past the end of the block.
  *pos = p < kBlockEnd ? p + 1 : kBlockEnd;
  return value;
}

void readLabel(char* label, uint32_t* pos, const uint8_t* block) {
  uint32_t p = *pos;
  int length = 0;
  while (p < kBlockEnd && block[p] != ',') {
    // Bytes beyond the twentieth are dropped but still passed over, so the next argument is found.
    if (length < EVENT_LABEL_SIZE) label[length++] = static_cast<char>(block[p]);
    ++p;
  }
  *pos = p < kBlockEnd ? p + 1 : kBlockEnd;
}

void readGlyphLine(GlyphLine* line, uint32_t* pos, const uint8_t* block) {
  int count = 0;
  for (;;) {
    const uint32_t code = readNumber(pos, block);
    if (code == 0 || count == MESSAGE_LINE_GLYPHS) return;
    line->codes[count++] = code;
  }
}
