#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "event/event_text.h"
#include "platform/byte_reader.h"
#include "field/field_test_util.h"
#include "state/party.h"
#include "writers.h"

namespace {

using Block = std::vector<uint8_t>;

// The staging area as the pack stores it: every byte complemented, zeros
// behind the text.
std::vector<uint8_t> staged(const std::string& text) {
  std::vector<uint8_t> s(EVENT_STAGING_SIZE, 0);
  for (size_t i = 0; i < text.size() && i < s.size(); ++i)
    s[i] = static_cast<uint8_t>(255 - static_cast<uint8_t>(text[i]));
  return s;
}

std::string textOf(const Block& b) {
  std::string s;
  for (uint8_t c : b) {
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

Block blockOf(const std::string& text) {
  Block b(EVENT_TEXT_BLOCK_SIZE, 0);
  std::memcpy(b.data(), text.data(), text.size() < b.size() ? text.size() : b.size());
  return b;
}

TEST(EventDecode, CommentsBreaksAndBlanksVanish) {
  struct Case {
    const char* text;
    const char* cleaned;
    uint32_t end;  // position after the '@'
  };
  const Case cases[] = {
      {"#5,1,/ the second argument\n2,@", "#5,1,2,", 30},
      {"#7, 1 2 ,\r\n3,@", "#7,12,3,", 14},
      {"/only a comment\n@", "", 17},
      {"$2,@#1,@", "$2,", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> s = staged(c.text);
    Block b(EVENT_TEXT_BLOCK_SIZE, 0);
    uint32_t pos = 0;
    EXPECT_EQ(decodeEventBlock(b.data(), s.data(), &pos), 1);
    EXPECT_EQ(textOf(b), c.cleaned);
    EXPECT_EQ(pos, c.end);
  }
  // The command with a comment between its arguments reads as without it.
  std::vector<uint8_t> s = staged(cases[0].text);
  Block b(EVENT_TEXT_BLOCK_SIZE, 0);
  uint32_t pos = 0;
  ASSERT_EQ(decodeEventBlock(b.data(), s.data(), &pos), 1);
  pos = 1;
  for (uint32_t v : {5u, 1u, 2u}) EXPECT_EQ(readNumber(&pos, b.data()), v);
}

TEST(EventDecode, ABlockHoldsAtMost10239Bytes) {
  for (uint32_t length : {10239u, 10240u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> s = staged(std::string(length, 'x') + "@");
    Block b(EVENT_TEXT_BLOCK_SIZE, 0);
    uint32_t pos = 0;
    EXPECT_EQ(decodeEventBlock(b.data(), s.data(), &pos), length == 10239u ? 1 : 0);
    EXPECT_EQ(b[10238], 'x');
    EXPECT_EQ(b[10239], length == 10239u ? 0 : 'x');
  }
}

TEST(EventDecode, TheStagingAreaEndsEveryBlockAndIsNeverReadPast) {
  // The last usable byte is at 15998; an '@' at 15999 is never seen.
  for (uint32_t at : {15998u, 15999u}) {
    SCOPED_TRACE(at);
    std::string text(at, ' ');
    text += '@';
    std::vector<uint8_t> s = staged(text);
    Block b(EVENT_TEXT_BLOCK_SIZE, 0);
    uint32_t pos = 0;
    EXPECT_EQ(decodeEventBlock(b.data(), s.data(), &pos), at == 15998u ? 1 : 0);
    // Whatever is left of the staging area decodes no further block.
    Block next(EVENT_TEXT_BLOCK_SIZE, 0);
    EXPECT_EQ(decodeEventBlock(next.data(), s.data(), &pos), 0);
    EXPECT_EQ(decodeEventBlock(next.data(), s.data(), &pos), 0);
    EXPECT_LE(pos, static_cast<uint32_t>(EVENT_STAGING_SIZE));
  }
  // A comment that runs into the end of the staging area fails its block.
  std::string text(15990, ' ');
  text += "/no line feed";
  std::vector<uint8_t> s = staged(text);
  Block b(EVENT_TEXT_BLOCK_SIZE, 0);
  uint32_t pos = 0;
  EXPECT_EQ(decodeEventBlock(b.data(), s.data(), &pos), 0);
}

TEST(EventRead, Numbers) {
  struct Case {
    const char* text;
    uint32_t value, end;
  };
  const Case cases[] = {
      {"12,", 12, 3}, {",", 0, 1}, {"-5,", 0, 1}, {"007,", 7, 4}, {"1234567,", 123456, 7},
      {"999999,", 999999, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Block b = blockOf(c.text);
    uint32_t pos = 0;
    EXPECT_EQ(readNumber(&pos, b.data()), c.value);
    EXPECT_EQ(pos, c.end);
  }
}

TEST(EventRead, GlyphLinesHoldAtMost24Codes) {
  auto line = [](int codes) {
    std::string s;
    for (int i = 1; i <= codes; ++i) s += std::to_string(100 + i) + ",";
    return s + "0,7,";
  };
  struct Case {
    int codes, stored;
    uint32_t next;  // what the next number read gives
  };
  const Case cases[] = {{2, 2, 7}, {24, 24, 7}, {26, 24, 126}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    Block b = blockOf(line(c.codes));
    GlyphLine g{};
    uint32_t pos = 0;
    readGlyphLine(&g, &pos, b.data());
    for (int i = 0; i < MESSAGE_LINE_GLYPHS; ++i)
      EXPECT_EQ(g.codes[i], i < c.stored ? static_cast<uint32_t>(101 + i) : 0u) << i;
    EXPECT_EQ(readNumber(&pos, b.data()), c.next);
  }
}

TEST(EventRead, LabelsAreCutTo20Bytes) {
  Block b = blockOf("short,abcdefghijklmnopqrstuvwxyz,5,");
  uint32_t pos = 0;
  char label[EVENT_LABEL_SIZE] = {};
  readLabel(label, &pos, b.data());
  EXPECT_EQ(std::string(label, strnlen(label, sizeof label)), "short");
  EXPECT_EQ(pos, 6u);
  char longLabel[EVENT_LABEL_SIZE] = {};
  readLabel(longLabel, &pos, b.data());
  EXPECT_EQ(std::string(longLabel, sizeof longLabel), "abcdefghijklmnopqrst");
  EXPECT_EQ(readNumber(&pos, b.data()), 5u);
}

TEST(EventRead, ReadsAtTheEndOfABlockStayInsideIt) {
  // A block filled to its last byte with an unclosed number or label.
  Block digits(EVENT_TEXT_BLOCK_SIZE, '1');
  uint32_t pos = EVENT_TEXT_BLOCK_SIZE - 2;
  EXPECT_EQ(readNumber(&pos, digits.data()), 11u);
  EXPECT_EQ(pos, static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE));
  EXPECT_EQ(readNumber(&pos, digits.data()), 0u);
  EXPECT_EQ(pos, static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE));

  Block letters(EVENT_TEXT_BLOCK_SIZE, 'a');
  pos = EVENT_TEXT_BLOCK_SIZE - 3;
  char label[EVENT_LABEL_SIZE] = {};
  readLabel(label, &pos, letters.data());
  EXPECT_EQ(std::string(label, strnlen(label, sizeof label)), "aaa");
  EXPECT_EQ(pos, static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE));

  pos = EVENT_TEXT_BLOCK_SIZE - 4;
  GlyphLine g{};
  readGlyphLine(&g, &pos, digits.data());
  EXPECT_EQ(g.codes[0], 1111u);
  EXPECT_EQ(g.codes[1], 0u);
  EXPECT_EQ(pos, static_cast<uint32_t>(EVENT_TEXT_BLOCK_SIZE));
}

// Loading through the pack on a booted game with a map of `events` event
// cells.
class EventTexts : public fieldtest::FieldTest {
 protected:
  void loadMapWithEvents(int events) {
    databuild::MapDef m = fieldtest::mapOfRows({"#####", "#...#", "#...#", "#...#", "#####"});
    for (int i = 0; i < events; ++i) m.events[static_cast<size_t>(6 + i)] = static_cast<uint8_t>(i + 1);
    loadMap(m);
    ASSERT_EQ(g_eventCount, events);
  }
  int load(const databuild::Bytes& pack) {
    h.writeFile(EVENT_PACK_FILE, pack);
    h.window.messages.clear();
    return loadEventTexts(EVENT_PACK_FILE);
  }
  int blockMessages() const {
    int n = 0;
    for (const auto& m : h.window.messages) n += m.text == EVENT_BLOCK_TOO_LONG_TEXT && m.caption.empty();
    return n;
  }
  std::string block(int i) const {
    const uint8_t* b = eventBlock(static_cast<uint32_t>(i));
    return textOf(Block(b, b + EVENT_TEXT_BLOCK_SIZE));
  }
};

TEST_F(EventTexts, TheCurrentMapsTextIsCutIntoItsBlocks) {
  loadMapWithEvents(3);
  g_currentMap = 2;
  ASSERT_EQ(load(databuild::writeEventPack({"$9,@", "x@", "$2,@#1, /c\n 2,@$3,4,@"})), 1);
  EXPECT_TRUE(h.window.messages.empty());
  EXPECT_EQ(block(0), "$2,");
  EXPECT_EQ(block(1), "#1,2,");
  EXPECT_EQ(block(2), "$3,4,");
  EXPECT_EQ(block(3), "");
  EXPECT_EQ(g_eventStaging[0], 255 - '$');
}

TEST_F(EventTexts, TheStoredSizeMayFillTheStagingAreaButNotMore) {
  loadMapWithEvents(0);
  EXPECT_EQ(load(databuild::writeEventPack({std::string(16000, ' ')})), 1);
  EXPECT_TRUE(h.window.messages.empty());
  EXPECT_EQ(load(databuild::writeEventPack({std::string(16001, ' ')})), 0);
  ASSERT_EQ(h.window.messages.size(), 1u);
  EXPECT_EQ(h.window.messages[0].text, EVENT_STAGING_FULL_TEXT);
  EXPECT_EQ(h.window.messages[0].caption, "");
}

TEST_F(EventTexts, EachBlockThatDoesNotFitShowsOneMessage) {
  // One block of text for five events: the missing four run on through the
  // zeroed rest of the staging area (bytes 255) until it is used up.
  loadMapWithEvents(5);
  ASSERT_EQ(load(databuild::writeEventPack({"a@"})), 1);
  EXPECT_EQ(blockMessages(), 4);
  EXPECT_EQ(h.window.messages.size(), 4u);
  EXPECT_EQ(block(0), "a");
  const uint8_t* second = eventBlock(1);
  EXPECT_EQ(second[0], 255);
  EXPECT_EQ(second[EVENT_TEXT_BLOCK_SIZE - 1], 255);

  // An over-long block fails; the next one goes on where it stopped.
  loadMapWithEvents(2);
  ASSERT_EQ(load(databuild::writeEventPack({std::string(10240, 'x') + "yz@"})), 1);
  EXPECT_EQ(blockMessages(), 1);
  EXPECT_EQ(block(1), "z");
}

TEST_F(EventTexts, ShortOrBrokenPacksReadNothingOutsideThemselves) {
  loadMapWithEvents(1);
  databuild::Bytes good = databuild::writeEventPack({"$2,@"});
  // A text cut short reads as zeros behind what is there.
  databuild::Bytes cut = good;
  platform::storeU32(cut.data() + MAP_PACK_TABLE_SIZE, 200);
  EXPECT_EQ(load(cut), 1);
  EXPECT_EQ(block(0), "$2,");

  // A table cut short, an offset past the end of the file, a size cut short
  // and a missing file are failed loads, without a message of their own.
  databuild::Bytes table(good.begin(), good.begin() + 40);
  databuild::Bytes offset = good;
  platform::storeU32(offset.data(), 0xFFFFFFF0u);
  databuild::Bytes size(good.begin(), good.begin() + MAP_PACK_TABLE_SIZE + 2);
  for (const databuild::Bytes* pack : {&table, &offset, &size}) {
    EXPECT_EQ(load(*pack), 0);
    EXPECT_TRUE(h.window.messages.empty());
  }
  h.window.messages.clear();
  EXPECT_EQ(loadEventTexts("missing.dat"), 0);
  g_currentMap = MAP_COUNT;
  EXPECT_EQ(load(good), 0);
  g_currentMap = 0;
  EXPECT_TRUE(h.window.messages.empty());
}

TEST(EventFlags, ANewGameClearsThemAll) {
  for (uint32_t& f : g_eventFlags) f = 1;
  clearEventFlags();
  for (uint32_t f : g_eventFlags) EXPECT_EQ(f, 0u);
}

}  // namespace
