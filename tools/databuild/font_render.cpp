/*
 * Renders characters through FreeType into 8-bit coverage images. open loads the library and one
 * face, which render and renderLine then share; both return without ink until it has succeeded.
 * render trims a single glyph and gives its place relative to the pen, and renderLine calls it for
 * each character and merges the results on a common baseline.
 */
#include "font_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace databuild {

const char* defaultFontPath() { return NV_FONT_FILE; }

Font::~Font() {
  // The face goes first: closing the library also frees its faces, so the other order would
  // release the face twice.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::open(const std::string& path, std::string& error) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    error = "cannot start FreeType";
    return false;
  }
  // Stored before the face is opened, so the destructor frees the library even when the font file
  // fails.
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    error = "cannot open the font " + path;
    return false;
  }
  face_ = face;
  return true;
}

bool Font::render(char32_t c, int pixelSize, RenderedGlyph& out) {
  out = RenderedGlyph{};
  auto face = static_cast<FT_Face>(face_);
  // A width of 0 tells FreeType to use the height for both.
  if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // FreeType's advance is in 1/64 pixel: 640 becomes 10.
  out.advance = static_cast<int>(slot->advance.x >> 6);
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // Rows are `pitch` bytes apart, which may differ from the width.
  auto texel = [&](int x, int y) -> uint8_t { return bm.buffer[y * bm.pitch + x]; };
  // Trim to the texels that hold ink.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (texel(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return true;  // a blank: no ink
  out.ink.width = x1 - x0 + 1;
  out.ink.height = y1 - y0 + 1;
  out.ink.alpha.resize(static_cast<size_t>(out.ink.width * out.ink.height));
  for (int y = 0; y < out.ink.height; ++y)
    for (int x = 0; x < out.ink.width; ++x)
      out.ink.alpha[static_cast<size_t>(y * out.ink.width + x)] = texel(x0 + x, y0 + y);
  out.left = slot->bitmap_left + x0;
  // bitmap_top counts upward from the baseline and `top` downward: with bitmap_top 12 and one
  // empty row trimmed, top is 1 - 12 = -11.
  out.top = y0 - slot->bitmap_top;
  return true;
}

Coverage Font::renderLine(const std::u32string& text, int pixelSize, int* ascentOut) {
  auto face = static_cast<FT_Face>(face_);
  Coverage line;
  if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return line;
  // Both metrics are rounded up to whole pixels so no part of a row is lost: 845/64 gives (845 +
  // 63) >> 6 = 14. The descender is negative below the baseline, hence the sign change.
  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  std::vector<RenderedGlyph> glyphs(text.size());
  for (size_t i = 0; i < text.size(); ++i) render(text[i], pixelSize, glyphs[i]);
  // Width: the pen's travel, plus whatever ink of the last glyph reaches past it.
  int pen = 0, right = 0;
  for (const RenderedGlyph& g : glyphs) {
    right = std::max(right, pen + g.left + g.ink.width);
    pen += g.advance;
  }
  line.width = std::max(pen, right);
  line.height = ascent + descent;
  line.alpha.assign(static_cast<size_t>(line.width * line.height), 0);
  pen = 0;
  for (const RenderedGlyph& g : glyphs) {
    for (int y = 0; y < g.ink.height; ++y)
      for (int x = 0; x < g.ink.width; ++x) {
        const int px = pen + g.left + x, py = ascent + g.top + y;
        if (px < 0 || py < 0 || px >= line.width || py >= line.height) continue;
        uint8_t& d = line.alpha[static_cast<size_t>(py * line.width + px)];
        // Where neighbouring glyphs overlap the stronger coverage wins, so a faint edge cannot
        // erase ink already drawn.
        d = std::max(d, g.ink.at(x, y));
      }
    pen += g.advance;
  }
  if (ascentOut) *ascentOut = ascent;
  return line;
}

}  // namespace databuild
