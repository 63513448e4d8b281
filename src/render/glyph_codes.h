// Compile-time conversion of text into glyph codes, for the built-in tables:
// glyphs::codesOf(U"ルーク") gives the codes of the glyph list, and a
// character missing from the list is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glyphs {

struct GlyphChar {
  char32_t character;
  uint32_t code;
};

// kGlyphChars[]: every listed glyph, generated from data/font/glyphs.txt.
#include "glyph_chars.inc"

consteval uint32_t codeOf(char32_t c) {
  for (const GlyphChar& g : kGlyphChars)
    if (g.character == c) return g.code;
  throw "character missing from data/font/glyphs.txt";
}

// The code of a character at run time; 0 when the list has no such glyph.
constexpr uint32_t findCodeOf(char32_t c) {
  for (const GlyphChar& g : kGlyphChars)
    if (g.character == c) return g.code;
  return 0;
}

// The codes of a text, without its terminating 0.
template <size_t N>
consteval std::array<uint32_t, N - 1> codesOf(const char32_t (&text)[N]) {
  std::array<uint32_t, N - 1> out{};
  for (size_t i = 0; i + 1 < N; ++i) out[i] = codeOf(text[i]);
  return out;
}

}  // namespace glyphs
