#include "sheet_list.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "glyph_list.h"

namespace databuild {

namespace {

// The kinds of picture and whether each needs text.
struct KindInfo {
  const char* name;
  bool needsText;
};
constexpr KindInfo kKinds[] = {
    {"picture", true},  // a painted scene; the text names it
    {"logo", true},     // the game's title lettering
    {"frame", false},   // a window: 2-texel border round an inside that callers tint
    {"panel", false},   // a bordered backdrop, optionally with its text
    {"label", true},    // text in the font, centred ("#RRGGBB " first sets its colour)
    {"digit", true},    // one digit filling its box; text "<digit> [#RRGGBB]"
    {"arrow", true},    // a triangle pointing left, right, up or down
    {"tile", true},     // a 32 x 32 backdrop pattern; the text names it
    {"bar", true},      // a plain fill of colour #RRGGBB or #AARRGGBB
    {"portrait", false},// a face; the text names whose
    {"blank", false},   // a one-texel stand-in: nothing is painted
};

const KindInfo* findKind(const std::string& kind) {
  for (const KindInfo& k : kKinds)
    if (kind == k.name) return &k;
  return nullptr;
}

bool parseInt(const std::string& s, int& out) {
  if (s.empty() || s.size() > 5) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool parseSheetList(const std::string& text, std::vector<SheetPicture>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "sheet.txt:" + std::to_string(lineNo) + ": " + why;
      out.clear();
      return false;
    };
    // Six blank-separated fields, then the text.
    std::vector<std::string> fields;
    size_t pos = first;
    while (fields.size() < 6 && pos < line.size()) {
      const size_t end = std::min(line.find_first_of(" \t", pos), line.size());
      fields.push_back(line.substr(pos, end - pos));
      pos = line.find_first_not_of(" \t", end);
      if (pos == std::string::npos) pos = line.size();
    }
    if (fields.size() < 6) return fail("expected <name> <left> <top> <right> <bottom> <kind> [text]");
    SheetPicture p;
    p.name = fields[0];
    p.kind = fields[5];
    p.line = lineNo;
    p.text = line.substr(pos);
    while (!p.text.empty() && (p.text.back() == ' ' || p.text.back() == '\t')) p.text.pop_back();
    for (char c : p.name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        return fail("a name is made of letters, digits and '_': " + p.name);
    int* coords[4] = {&p.left, &p.top, &p.right, &p.bottom};
    for (int i = 0; i < 4; ++i)
      if (!parseInt(fields[static_cast<size_t>(1 + i)], *coords[i]))
        return fail("bad texel coordinate '" + fields[static_cast<size_t>(1 + i)] + "'");
    if (p.right > kInterfaceSheetSize || p.bottom > kInterfaceSheetSize)
      return fail("the rectangle of " + p.name + " reaches outside the 2048 x 2048 sheet");
    if (p.right < p.left || p.bottom < p.top) return fail("the rectangle of " + p.name + " is inverted");
    const KindInfo* kind = findKind(p.kind);
    if (!kind) return fail("unknown kind '" + p.kind + "'");
    if (kind->needsText && p.text.empty()) return fail("a " + p.kind + " needs its text");
    std::u32string decoded;
    if (!decodeUtf8(p.text, decoded)) return fail("the text is not UTF-8");
    if (p.kind == "digit" && (p.text[0] < '0' || p.text[0] > '9'))
      return fail("a digit's text starts with the digit");
    for (const SheetPicture& q : out)
      if (q.name == p.name)
        return fail(p.name + " is listed twice (first on line " + std::to_string(q.line) + ")");
    out.push_back(std::move(p));
  }
  return true;
}

bool liesWithin(const SheetPicture& part, const SheetPicture& whole) {
  constexpr int slack = 1;
  return part.left >= whole.left - slack && part.top >= whole.top - slack &&
         part.right <= whole.right + slack && part.bottom <= whole.bottom + slack;
}

std::vector<std::pair<size_t, size_t>> findOverlaps(const std::vector<SheetPicture>& pictures) {
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) {
      const SheetPicture &a = pictures[i], &b = pictures[j];
      if (a.kind == "blank" || b.kind == "blank") continue;
      if (!(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)) continue;
      const bool same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
      if (same || !(liesWithin(a, b) || liesWithin(b, a))) pairs.emplace_back(i, j);
    }
  return pairs;
}

}  // namespace databuild
