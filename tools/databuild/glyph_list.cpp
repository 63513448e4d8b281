/*
 * Converts between UTF-8 and code points and parses the glyph list with them. parseGlyphList fills
 * the ordered entries and the character lookup together, so both describe the same glyphs, and it
 * stops at the first bad line.
 */
#include "glyph_list.h"

#include <sstream>

namespace databuild {

bool decodeUtf8(const std::string& text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a character.
    const int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    // The mask keeps the lead byte's payload. For E3 80 80, extra is 2 and the mask 0x0F, leaving
    // 3; two shifts by 6 make U+3000.
    char32_t c = extra == 0 ? b0 : static_cast<char32_t>(b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

std::string encodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

bool parseGlyphList(const std::string& text, GlyphList& out, std::string& error) {
  out = GlyphList{};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  uint32_t last = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    std::u32string ch;
    auto fail = [&](const std::string& why) {
      error = "glyphs.txt:" + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (tab == std::string::npos || tab == 0) return fail("expected <code><TAB><character>");
    uint32_t code = 0;
    for (size_t i = 0; i < tab; ++i) {
      // The bound is tested before multiplying, so a long digit string is refused before the code
      // can overflow.
      if (line[i] < '0' || line[i] > '9' || code > 100000) return fail("bad code");
      code = code * 10 + static_cast<uint32_t>(line[i] - '0');
    }
    // An empty remainder or a trailing blank after the character fails here too.
    if (!decodeUtf8(line.substr(tab + 1), ch) || ch.size() != 1)
      return fail("expected exactly one character after the tab");
    if (code < 1 || code > 828) return fail("code outside 1..828");
    // `last` starts at 0 and the test includes equality, so this also refuses a repeated code.
    if (code <= last) return fail("codes must ascend");
    if (out.codeOf.count(ch[0])) return fail("character listed twice");
    last = code;
    out.entries.push_back({code, ch[0], lineNo});
    out.codeOf[ch[0]] = code;
  }
  return true;
}

}  // namespace databuild
