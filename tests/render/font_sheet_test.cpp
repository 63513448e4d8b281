// The glyph table and the font sheet made from data/font/glyphs.txt, and the
// interface sheet's picture list data/ui/sheet.txt.
#include <gtest/gtest.h>

#include "glyph_source.h"
#include "harness/harness.h"
#include "render/glyph_table.h"
#include "sheet_list.h"

namespace {

// Checks the built glyph sheet against the compiled glyph table and against rules on bounds, ink,
// size and baseline, then checks the parser and the overlap search of the picture list. The
// FontSheet tests share one parsed list and one laid-out sheet, which they only read. The
// SheetList tests stand alone: one reads the real list from the source data directory, the others
// feed short inline texts to the parser.
std::string readSource(const std::string& relative) {
  return harness::readFile(std::string(NV_SOURCE_DATA_DIR) + "/" + relative);
}

class FontSheet : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the layout is not repeated for each one. Parsing
  // has to come first because the layout takes its glyphs from list_.
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(databuild::parseGlyphList(readSource("font/glyphs.txt"), list_, error)) << error;
    ASSERT_TRUE(databuild::layoutGlyphs(list_, databuild::defaultFontPath(), sheet_, error)) << error;
  }
  static databuild::GlyphList list_;
  static databuild::GlyphSheet sheet_;
};
databuild::GlyphList FontSheet::list_;
databuild::GlyphSheet FontSheet::sheet_;

// Any nonzero coverage counts as ink, however faint. The right and bottom edges are exclusive, so
// a box without area holds none.
bool holdsInk(const databuild::Coverage& c, const databuild::GlyphBox& b) {
  for (int y = static_cast<int>(b.top); y < static_cast<int>(b.bottom); ++y)
    for (int x = static_cast<int>(b.left); x < static_cast<int>(b.right); ++x)
      if (c.at(x, y)) return true;
  return false;
}

TEST_F(FontSheet, EveryCodeIsListedAndTheCompiledTableIsTheLayout) {
  EXPECT_EQ(list_.entries.size(), 828u);
  // This must be fatal: the loop below indexes boxes by every code up to GLYPH_COUNT.
  ASSERT_EQ(sheet_.boxes.size(), GLYPH_COUNT);
  for (uint32_t code = 0; code < GLYPH_COUNT; ++code) {
    const GlyphRecord& r = g_glyphTable[code];
    const databuild::GlyphBox& b = sheet_.boxes[code];
    // The floats are compared exactly, so a change to the list or the layout that moves any edge
    // fails here until the table matches again.
    EXPECT_TRUE(r.left == b.left && r.top == b.top && r.right == b.right && r.bottom == b.bottom)
        << "code " << code << ": the compiled glyph table is stale";
  }
}

TEST_F(FontSheet, EveryGlyphLiesAboveThePictureAndHoldsInk) {
  // Code 0 is a one-by-one box. The loops below start at 1, so it is exempt from the ink and
  // overlap checks.
  const databuild::GlyphBox& dummy = sheet_.boxes[0];
  EXPECT_EQ(dummy.right - dummy.left, 1.0f);
  EXPECT_EQ(dummy.bottom - dummy.top, 1.0f);
  for (uint32_t code = 1; code < GLYPH_COUNT; ++code) {
    const databuild::GlyphBox& b = sheet_.boxes[code];
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= 1024 && b.bottom <= databuild::kGlyphAreaHeight)
        << "code " << code;
    EXPECT_GT(b.right, b.left) << "code " << code;
    EXPECT_GT(b.bottom, b.top) << "code " << code;
    // Code 1 must still have a width and a height, but every pixel in it has to be zero.
    if (code == 1) EXPECT_FALSE(holdsInk(sheet_.ink, b)) << "the blank holds ink";
    else EXPECT_TRUE(holdsInk(sheet_.ink, b)) << "code " << code << " holds no ink";
    // No glyph's box reaches into another's.
    for (uint32_t other = 1; other < code; ++other) {
      const databuild::GlyphBox& o = sheet_.boxes[other];
      // Strict comparisons let boxes touch: with one box's right at 10 and the other's left at 10,
      // 10 < 10 is false and there is no overlap.
      ASSERT_FALSE(b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom)
          << "codes " << other << " and " << code << " overlap";
    }
  }
}

TEST_F(FontSheet, BoxesHaveTheSizesOfTheTextLayout) {
  for (uint32_t code = 3; code <= 12; ++code) {  // digits 0..9
    const float w = sheet_.boxes[code].right - sheet_.boxes[code].left;
    // Codes run three ahead of the digits, so code 4 is the 1, the only digit allowed to be
    // narrower than 8.
    if (code == 4) EXPECT_LT(w, 8.0f) << "the digit 1";
    else EXPECT_EQ(w, 8.0f) << "digit " << code - 3;
  }
  int typical = 0, kanji = 0;
  for (const databuild::GlyphListEntry& e : list_.entries) {
    // Only the block of CJK unified ideographs is measured.
    if (e.character < 0x4E00 || e.character > 0x9FFF) continue;
    const databuild::GlyphBox& b = sheet_.boxes[e.code];
    const float w = b.right - b.left, h = b.bottom - b.top;
    ++kanji;
    if (w >= 13 && w <= 19 && h >= 14 && h <= 20) ++typical;
  }
  // A few odd sizes are tolerated: with 105 kanji the integer division gives 94, so at least 95
  // must be typical. A list without kanji fails too, since 0 > 0 is false.
  EXPECT_GT(typical, kanji * 9 / 10);
}

// The text band centres each glyph by its box; the ink of letters sharing a
// baseline must then end on the same screen row.
TEST_F(FontSheet, GlyphsShareTheBaselineWhenCentredInTheBand) {
  auto inkBottomOnScreen = [&](char32_t c) {
    const databuild::GlyphBox& b = sheet_.boxes[list_.codeOf.at(c)];
    const int h = static_cast<int>(b.bottom - b.top);
    // An odd leftover of the 20-row band rounds away from zero: a height of 15 gives 6 / 2 = 3, 20
    // gives 0, and 21 gives -(2 / 2) = -1.
    const int dy = (20 - h) >= 0 ? (21 - h) / 2 : -((h - 19) / 2);
    int last = -1;
    for (int y = static_cast<int>(b.top); y < static_cast<int>(b.bottom); ++y)
      for (int x = static_cast<int>(b.left); x < static_cast<int>(b.right); ++x)
        if (sheet_.ink.at(x, y) > 128) last = y;
    // Turns the sheet row into a band row: a box with top 40 and height 15 whose last ink is on
    // row 51 gives 3 + 51 - 40 = 14.
    return dy + last - static_cast<int>(b.top);
  };
  const int base = inkBottomOnScreen(U'H');
  for (char32_t c : {U'A', U'x', U'a', U'E', U'z'}) EXPECT_EQ(inkBottomOnScreen(c), base) << static_cast<char>(c);
}

TEST(SheetList, TheGamesListParsesAndLiesOnTheSheet) {
  std::vector<databuild::SheetPicture> pictures;
  std::string error;
  ASSERT_TRUE(databuild::parseSheetList(readSource("ui/sheet.txt"), pictures, error)) << error;
  ASSERT_FALSE(pictures.empty());
  for (const databuild::SheetPicture& p : pictures)
    EXPECT_TRUE(p.left >= 0 && p.top >= 0 && p.right <= 2048 && p.bottom <= 2048 && p.left <= p.right &&
                p.top <= p.bottom)
        << p.name;
  // Pictures whose exact rectangles the drawing code relies on.
  struct Want {
    const char* name;
    int left, top, right, bottom;
  };
  const Want wants[] = {{"message_frame", 1, 498, 513, 594},  {"message_frame_opaque", 1535, 409, 2047, 505},
                        {"cursor_arrow", 228, 620, 239, 641}, {"digit_small_0", 748, 29, 758, 41},
                        {"digit_1", 1207, 140, 1212, 157},    {"digit_large_0", 768, 1, 785, 22},
                        {"digit_large_9", 932, 1, 948, 21},   {"title_picture", 0, 0, 640, 480}};
  for (const Want& w : wants) {
    auto it = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.name == w.name; });
    // Fatal, because the next line dereferences the iterator.
    ASSERT_NE(it, pictures.end()) << w.name;
    EXPECT_TRUE(it->left == w.left && it->top == w.top && it->right == w.right && it->bottom == w.bottom) << w.name;
  }
}

TEST(SheetList, RefusesAMalformedLineNamingIt) {
  const std::string good = "# comment\nok 0 0 10 10 frame\n";
  const struct {
    const char* line;
    // A fragment the error text must contain, so a line refused for a different reason fails the
    // test.
    const char* why;
  } cases[] = {
      {"short 0 0 10 10", "expected"},
      {"bad 0 0 1x 10 frame", "coordinate"},
      {"neg -1 0 10 10 frame", "coordinate"},
      {"wide 0 0 2049 10 frame", "outside"},
      {"flip 10 0 5 10 frame", "inverted"},
      {"what 0 0 10 10 sparkle", "unknown kind"},
      {"mute 0 0 10 10 label", "needs its text"},
      {"ok 20 20 30 30 frame", "twice"},
      {"b@d 0 0 10 10 frame", "name"},
      {"num 0 0 10 10 digit x", "digit"},
      {"utf 0 0 10 10 label \xff", "UTF-8"},
  };
  for (const auto& c : cases) {
    std::vector<databuild::SheetPicture> out;
    std::string error;
    EXPECT_FALSE(databuild::parseSheetList(good + c.line + "\n", out, error)) << c.line;
    EXPECT_NE(error.find("sheet.txt:3:"), std::string::npos) << c.line << ": " << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << ": " << error;
    // The valid "ok" line was read before the failure, yet nothing of it may reach the caller.
    EXPECT_TRUE(out.empty());
  }
}

TEST(SheetList, ReportsCrossingAndDuplicatedRectanglesButNotParts) {
  std::vector<databuild::SheetPicture> pictures;
  std::string error;
  ASSERT_TRUE(databuild::parseSheetList("whole 0 0 100 100 frame\n"
                                        "part 10 10 20 20 label x\n"         // inside whole
                                        "crossing 90 90 120 120 frame\n"     // across whole's corner
                                        "again 0 0 100 100 panel\n"          // whole under a second name
                                        "dot 95 95 96 96 blank\n"            // a stand-in
                                        "apart 200 200 210 210 frame\n"
                                        "title 300 300 340 320 label ab\n"
                                        "option 320 299 340 320 label b\n"  // one texel out
                                        "jutting 302 318 310 322 label a\n",  // two out
                                        pictures, error))
      << error;
  const auto pairs = databuild::findOverlaps(pictures);
  // The numbers are positions in the text above, lower one first, and the order of the pairs
  // matters. "part" lies wholly inside 0 and 3 and is not reported, while equal rectangles are.
  // "option" starts at 299 against the title's 300, and that one texel is forgiven; "jutting" ends
  // at 322 against 320 and is reported as {6, 8}.
  const std::vector<std::pair<size_t, size_t>> expected = {{0, 2}, {0, 3}, {2, 3}, {6, 8}};
  EXPECT_EQ(pairs, expected);
}

}  // namespace
