// The interface sheet's picture list, data/ui/sheet.txt: every picture the
// game cuts from the 2048 x 2048 sheet, with what the builder paints there.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace databuild {

inline constexpr int kInterfaceSheetSize = 2048;

struct SheetPicture {
  std::string name;
  int left = 0, top = 0, right = 0, bottom = 0;  // texels, right and bottom exclusive
  std::string kind;
  std::string text;  // the rest of the line, UTF-8; may be empty
  int line = 0;      // source line, for messages
};

// Parses "name left top right bottom kind [text]" lines; '#' lines and
// blank lines are skipped. Refuses, with a message naming the line, a line
// of too few fields, a name of other than letters, digits and '_', a name
// listed twice, a rectangle not inside the sheet or inverted, an unknown
// kind, a kind without the text it needs, or text that is not UTF-8.
bool parseSheetList(const std::string& text, std::vector<SheetPicture>& out, std::string& error);

// Whether `part` lies inside `whole`. The game's rectangles were measured by
// hand: a part may stand out of its whole by one texel on a side (the buy
// option in the purchase question's title).
bool liesWithin(const SheetPicture& part, const SheetPicture& whole);

// Pairs (i, j), i < j, of pictures whose rectangles share a texel without
// one lying inside the other, or that have the same rectangle under two
// names. The builder warns of them. A picture inside another is a part of
// it that the game cuts on its own (the fade tile inside the message box),
// which is legitimate; so is a one-texel stand-in ("blank").
std::vector<std::pair<size_t, size_t>> findOverlaps(const std::vector<SheetPicture>& pictures);

}  // namespace databuild
