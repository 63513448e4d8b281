// The builder's reading of map and event sources: what it writes, and the
// sources it refuses because the game would misread them.
#include <gtest/gtest.h>

#include <string>

#include "event_source.h"
#include "glyph_list.h"
#include "harness/harness.h"
#include "map_source.h"
#include "maps.h"
#include "writers.h"

using namespace databuild;

namespace {

// Built on first use and shared by the tests below. A parse failure is reported in whichever test
// asks first.
const GlyphList& glyphs() {
  static const GlyphList list = [] {
    GlyphList l;
    const std::string text = harness::readFile(std::string(NV_DATA_SOURCE_DIR) + "/font/glyphs.txt");
    std::string error;
    EXPECT_TRUE(parseGlyphList(text, l, error)) << error;
    return l;
  }();
  return list;
}

// Expected texts take their codes from the glyph list, so a reordered list does not break them.
// at() throws for a character the list lacks.
std::string codeOf(const char32_t c) { return std::to_string(glyphs().codeOf.at(c)); }

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A valid pair: a 5 x 4 room with a floor trigger (event 1) and an auto-run
// event (event 2).
const std::string kHeader = "map 3 tower1_3\nsize 5 4\nencounter 0 5\n";
// 'T' is stored as 16, '.' as 3 and ',' as 2. The outer ring is all 'T', because a walkable cell
// on the edge is refused.
const std::string kCells = "cells\nTTTTT\nT...T\nT.,.T\nTTTTT\n";
// A cell's index is row * width + column, so event 1 is at 1 * 5 + 1 = 6 and event 2 at 2 * 5 + 2
// = 12.
const std::string kEvents = "events\n.....\n.1...\n..2..\n.....\n";
const std::string kMap = kHeader + kCells + kEvents;
// The two blocks stand in the order of the event numbers: the first belongs to event 1, the second
// to event 2.
const std::string kText = "/ two events\n$2,\n#99,\n@\n$0,\n#99,\n@\n";

TEST(DataSources, AValidPairGivesItsMapAndStoredText) {
  MapSource map;
  EventText text;
  std::string error;
  ASSERT_TRUE(loadMapSources(kMap, "m.map", kText, "e.evt", glyphs(), map, text, error)) << error;
  EXPECT_EQ(map.map.width, 5u);
  EXPECT_EQ(map.map.height, 4u);
  EXPECT_EQ(map.map.cells, (Bytes{16, 16, 16, 16, 16, 16, 3, 3, 3, 16, 16, 3, 2, 3, 16, 16, 16, 16, 16, 16}));
  EXPECT_EQ(map.map.events[6], 1);
  EXPECT_EQ(map.map.events[12], 2);
  EXPECT_EQ(map.eventCount, 2);
  EXPECT_EQ(text.bytes, kText);  // kept as written, comments included
  // Writing the map out again must give the source character for character, so the formatter has
  // to keep the name, the legend and the line layout that the parser reads.
  EXPECT_EQ(formatMapSource(3, map.map), kMap);
}

// The game's own reading of epack.dat, written out here once more: the offset
// table, the size, the complemented bytes, then comments, line breaks and
// blanks dropped and the text cut at each '@'.
std::vector<std::string> gameBlocks(const Bytes& pack, int map) {
  auto u32 = [&pack](size_t at) {
    return static_cast<uint32_t>(pack.at(at) | pack.at(at + 1) << 8 | pack.at(at + 2) << 16 | pack.at(at + 3) << 24);
  };
  // The table holds 23 offsets of 4 bytes, and they count from its end at 92.
  const size_t at = 92 + u32(static_cast<size_t>(map) * 4);
  const uint32_t size = u32(at);
  // The block left open after the last '@' is removed at the end, so an empty text yields no
  // blocks.
  std::vector<std::string> blocks(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(255 - pack.at(at + 4 + i));
    if (c == '/') {
      while (i < size && static_cast<char>(255 - pack.at(at + 4 + i)) != '\n') ++i;
    } else if (c == '@') {
      blocks.emplace_back();
    } else if (c != '\n' && c != '\r' && c != ' ') {
      blocks.back() += c;
    }
  }
  blocks.pop_back();  // after the last '@'
  return blocks;
}

// The blank between the two characters must become the code of U+3000. Left as a plain blank it
// would be lost when the game cleans the text.
TEST(DataSources, GlyphTextsBecomeTheirCodesAndTheirZeroInTheEventPack) {
  const std::string source = "/ a sign\n$3,29,   / model 29\n#5,1,{あ い}\n#99,\n@\n";
  EventText text;
  std::string error;
  ASSERT_TRUE(expandEventSource(source, "e.evt", glyphs(), text, error)) << error;
  // Map 0 gets an empty text and map 1 the sign, so the reading also goes through a second entry
  // of the offset table.
  const Bytes pack = writeEventPack({"", text.bytes});
  EXPECT_EQ(gameBlocks(pack, 1), std::vector<std::string>{"$3,29,#5,1," + codeOf(U'あ') + "," + codeOf(U'\u3000') +
                                                         "," + codeOf(U'い') + ",0,#99,"});
  EXPECT_TRUE(gameBlocks(pack, 0).empty());
}

TEST(DataSources, BlocksDecodeWithinTheGamesLimits) {
  // 10239 cleaned bytes fit a block, 10240 do not; blocks missing from the
  // text are read from the zeroed staging area and fail.
  const std::string fits = repeat("9", 10239) + "@";
  // A single byte over the limit, to pin the boundary from both sides. The '@' that ends the block
  // is not counted.
  const std::string over = repeat("9", 10240) + "@";
  auto one = decodeEventBlocks(fits, nullptr, 1);
  EXPECT_TRUE(one[0].ok);
  EXPECT_EQ(one[0].text.size(), 10239u);
  EXPECT_FALSE(decodeEventBlocks(over, nullptr, 1)[0].ok);
  // Two blocks are asked for and the text holds one. The result still has two entries, the second
  // marked as failed.
  auto two = decodeEventBlocks("1, / note\n 2,@", nullptr, 2);
  EXPECT_TRUE(two[0].ok);
  EXPECT_EQ(two[0].text, "1,2,");
  EXPECT_FALSE(two[1].ok);
}

TEST(DataSources, SourcesTheGameWouldMisreadAreRefusedWithTheirLine) {
  // Puts the section's heading before the rows, which adds one line to the count in the expected
  // messages.
  auto events = [](const std::string& rows) { return "events\n" + rows; };
  const std::string twoBlocks = "$2,\n#99,\n@\n$0,\n";
  // `want` is a part of the error text and starts with the file and line, so a refusal for another
  // reason or at another place fails the case.
  struct Case {
    const char* name;
    std::string map, text, want;
  };
  // Map faults are reported even with an empty event text, and a bad size even with no cells after
  // it. Two limits apply to a text: 2560 times "#99," is 10240 bytes, over the 10239 a cleaned
  // block may hold. The long comment would vanish in cleaning but counts as stored: 1 + 16000 + 1
  // + 9 = 16011 bytes. In the event rows letters follow the digits, so 'A' is 10 and 'P' is 25,
  // one more than the game holds.
  const Case cases[] = {
      {"an event number on two cells", kHeader + kCells + events(".....\n.1...\n..1..\n.....\n"), "$2,@",
       "m.map:12: column 3: event 1 is already on line 11"},
      {"more than 24 events", "map 3 tower1_3\nsize 5 5\nencounter 0 5\ncells\n" + repeat("TTTTT\n", 5) +
                                  events("12345\n6789A\nBCDEF\nGHIJK\nLMNOP\n"),
       "", "m.map:15: the map has 25 events; the game holds at most 24"},
      {"events that skip a number", kHeader + kCells + events(".....\n.1...\n..3..\n.....\n"), "",
       "m.map:12: event 3 without event 2"},
      {"a map over 40000 cells", "map 3 tower1_3\nsize 201 200\n", "", "m.map:2: the map has 40200 cells"},
      {"a width of 0", "map 3 tower1_3\nsize 0 4\n", "", "m.map:2: a map needs a width and height of 1 or more"},
      {"a name off the index list", "map 3 tower1_1\n", "", "m.map:1: map 3 is named tower1_3"},
      {"an encounter kind with no monster group", "map 3 tower1_3\nsize 5 4\nencounter 5 10\n", "",
       "m.map:3: encounter kind outside 0..4"},
      {"a short row", kHeader + "cells\nTTTTT\nT..T\n", "", "m.map:6: a row of 4 characters"},
      {"a character outside the legend", kHeader + "cells\nTTTTT\nT.?.T\nT...T\nTTTTT\n" + kEvents, "",
       "m.map:6: column 3: the character '?' is not in the legend"},
      {"a walkable edge", kHeader + "cells\nTTTTT\nT....\nT...T\nTTTTT\n" + kEvents, "",
       "m.map:6: column 5: a walkable cell on the map's edge"},
      {"fewer blocks than events", kMap, "$2,\n#99,\n@\n", "e.evt:3: the text has 1 '@' blocks; the map has 2 events"},
      {"text after the last block", kMap, twoBlocks + "@\n#99,\n", "e.evt:6: text after the last '@'"},
      {"a block over 10239 bytes", kMap, "$2,\n" + repeat("#99,", 2560) + "\n@\n$0,@\n",
       "e.evt:1: event 1 is over 10239 bytes once cleaned"},
      {"a text over 16000 stored bytes", kMap, "/" + repeat("x", 16000) + "\n$2,@$0,@\n",
       "e.evt:1: the text is 16011 bytes as stored; the game reads at most 16000"},
      {"a number of seven digits", kMap, "$2,\n#10,1234567,\n@\n$0,@", "e.evt:2: a number of more than 6 digits"},
      {"a number without its separator", kMap, "$2,\n#2,0\n#99,\n@\n$0,@", "e.evt:2: a number must be followed by ','"},
      {"a label of 21 bytes", kMap, "$2,\n#33,0,abcdefghijklmnopqrstu,b,\nabcdefghijklmnopqrstu b\n@\n$0,@",
       "e.evt:2: a label of 21 bytes; at most 20"},
      {"a label that does not follow its command", kMap, "*b\n$2,\n#6,{あ}{い}{う}*a,*b,\n*a #99,\n@\n$0,@",
       "e.evt:3: the label '*b' does not stand after its command"},
      {"a glyph line of 25 codes", kMap, "$2,\n#5,1," + repeat("4,", 25) + "0,\n@\n$0,@",
       "e.evt:2: a glyph line of more than 24 codes"},
      {"a text of 25 characters", kMap, "$2,\n#5,1,{" + repeat("あ", 25) + "}\n@\n$0,@",
       "e.evt:2: a text of 25 characters"},
      {"a character without a glyph", kMap, "$2,\n#5,1,{漢}\n@\n$0,@",
       "e.evt:2: the character '漢' is not in data/font/glyphs.txt"},
      {"a message of four lines", kMap, "$2,\n#5,4,0,0,0,0,\n@\n$0,@", "e.evt:2: line count 4 outside 0..3"},
      {"a party member outside the characters", kMap, "$0,\n#1,1,1,90,0,1,0,12,1,1,0,\n@\n$2,@",
       "e.evt:2: character id 12 outside 0..11"},
      {"a model outside the models", kMap, "$3,30,@$0,@", "e.evt:1: model id 30 outside 0..29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh objects for each case, so nothing read from an earlier source, nor its error, can
    // carry over.
    MapSource map;
    EventText text;
    std::string error;
    // EXPECT, not ASSERT, so the cases after a failing one still run.
    EXPECT_FALSE(loadMapSources(c.map, "m.map", c.text, "e.evt", glyphs(), map, text, error));
    EXPECT_NE(error.find(c.want), std::string::npos) << error;
  }
}

}  // namespace
