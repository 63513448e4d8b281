// The glyph list of data/font/glyphs.txt: glyph codes and the characters they
// show, the one source of the font sheet, the glyph table and every text the
// data builder turns into glyph codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace databuild {

struct GlyphListEntry {
  uint32_t code = 0;
  char32_t character = 0;
  int line = 0;  // source line, for messages
};

struct GlyphList {
  std::vector<GlyphListEntry> entries;  // in code order
  std::map<char32_t, uint32_t> codeOf;
};

// Parses "code<TAB>character" lines; '#' lines and blank lines are skipped.
// Codes must be 1..828, unique and ascending, characters unique. On error
// returns false with a message naming the line.
bool parseGlyphList(const std::string& text, GlyphList& out, std::string& error);

// Decodes UTF-8 into code points; false on a malformed sequence.
bool decodeUtf8(const std::string& text, std::u32string& out);
std::string encodeUtf8(char32_t c);

}  // namespace databuild
