// The game's own message box: a text the system's box cannot draw (the
// Japanese messages of the map and event loaders) shown in the game's glyphs
// in a message frame, closed with Return, Z or Escape.
#pragma once

#include <cstdint>
#include <vector>

struct ShellHooks;

// Glyph codes of UTF-8 text; a blank is GLYPH_CODE_BLANK and a character
// the glyph list lacks is GLYPH_CODE_MISSING, both drawn as a narrow gap.
inline constexpr uint32_t GLYPH_CODE_BLANK = 0;
inline constexpr uint32_t GLYPH_CODE_MISSING = 0xFFFFFFFF;
std::vector<uint32_t> glyphCodesOfUtf8(const char* textUtf8);

// 1 when the device and the two sheets are there to draw a box.
int canDrawGameMessageBox();
// The box, centred on the screen, its text broken into at most three lines.
void drawGameMessageBox(const char* textUtf8);

// Sets canDrawMessageBox and drawMessageBox.
void registerMessageBoxHooks(ShellHooks& hooks);
