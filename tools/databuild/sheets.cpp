// The font sheet (glyphs above a painted picture) and the interface sheet
// (every picture of data/ui/sheet.txt painted in its rectangle).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "generators.h"
#include "glyph_source.h"
#include "maps.h"
#include "sheet_list.h"

namespace databuild {

namespace {

std::u32string toU32(const std::string& s) {
  std::u32string out;
  decodeUtf8(s, out);
  return out;
}

// Bands of this many rows let the game decode a sheet on several threads.
constexpr uint32_t kSheetBandRows = 128;

// The game keys out opaque pure green; nothing painted may be that colour.
Bytes encodeCanvas(Canvas& c) {
  for (uint32_t& p : c.px)
    if (p == 0xFF00FF00u) p = 0xFF00FE00u;
  return encodeBandedPng(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), c.px,
                         kSheetBandRows);
}

const uint32_t kInk = rgba(255, 255, 255);
const uint32_t kOutline = rgba(16, 16, 36, 230);

// A leading "#RRGGBB" or "#AARRGGBB" word: its colour, and the rest.
bool takeColour(std::string& text, uint32_t& colour) {
  if (text.empty() || text[0] != '#') return false;
  size_t end = text.find(' ');
  if (end == std::string::npos) end = text.size();
  const std::string hex = text.substr(1, end - 1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  uint32_t v = 0;
  for (char c : hex) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  colour = hex.size() == 6 ? 0xFF000000u | v : v;
  text = end < text.size() ? text.substr(end + 1) : std::string();
  return true;
}

// Text centred in a rectangle, with a one-texel outline when there is room.
void paintText(Canvas& c, Font& font, const SheetPicture& p, std::string text, uint32_t colour, int maxSize) {
  takeColour(text, colour);
  const int w = p.right - p.left, h = p.bottom - p.top;
  const int outline = h >= 10 && w >= 10 ? 1 : 0;
  const Coverage cov = fitText(font, toU32(text), w - 2 * outline, h - 2 * outline, maxSize);
  drawCoverage(c, cov, p.left + (w - cov.width) / 2, p.top + (h - cov.height) / 2, colour, outline, kOutline);
}

// A window: a light outer and a golden inner border line, a dark blue
// inside shading downward. Callers draw the inside with their tint.
void paintFrame(Canvas& c, const SheetPicture& p, uint32_t top, uint32_t bottom) {
  const int h = std::max(1, p.bottom - p.top - 4);
  for (int y = p.top; y < p.bottom; ++y)
    for (int x = p.left; x < p.right; ++x) {
      const int edge = std::min({x - p.left, y - p.top, p.right - 1 - x, p.bottom - 1 - y});
      uint32_t colour = edge == 0 ? rgba(232, 226, 206) : edge == 1 ? rgba(168, 136, 76)
                                                                    : mix(top, bottom, static_cast<float>(y - p.top - 2) / static_cast<float>(h));
      c.set(x, y, colour);
    }
}

void paintArrow(Canvas& c, const SheetPicture& p) {
  const float w = static_cast<float>(p.right - p.left), h = static_cast<float>(p.bottom - p.top);
  // Supersampled triangle: the tip on the side the text names.
  for (int y = p.top; y < p.bottom; ++y)
    for (int x = p.left; x < p.right; ++x) {
      int inside = 0, border = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          float u = (static_cast<float>(x - p.left) + (static_cast<float>(sx) + 0.5f) / 4) / w;
          float v = (static_cast<float>(y - p.top) + (static_cast<float>(sy) + 0.5f) / 4) / h;
          if (p.text == "left") u = 1 - u;
          if (p.text == "up" || p.text == "down") std::swap(u, v);
          if (p.text == "up") u = 1 - u;
          // Tip at u = 1, v = 0.5; base at u = 0.
          const float half = 0.5f * (1 - u);
          const float d = std::abs(v - 0.5f);
          if (u >= 0.02f && u <= 0.98f && d <= half * 0.96f) {
            ++inside;
            if (u < 0.18f || d > half * 0.96f - 0.14f) ++border;
          }
        }
      if (inside)
        c.blend(x, y, withAlpha(border * 2 > inside ? rgba(120, 80, 20) : rgba(255, 230, 140), inside * 255 / 16));
    }
}

void paintTile(Canvas& c, const SheetPicture& p) {
  for (int y = p.top; y < p.bottom; ++y)
    for (int x = p.left; x < p.right; ++x) {
      const int u = x - p.left, v = y - p.top;
      uint32_t colour;
      if (p.text == "black") colour = rgba(0, 0, 0);
      else if (p.text == "white") colour = rgba(255, 255, 255);
      else if (p.text == "camp")  // warm woven cloth
        colour = ((u / 4 + v / 4) % 2) ? rgba(120, 84, 56) : rgba(104, 70, 46);
      else if (p.text == "stone")  // stone blocks in courses
        colour = (v % 16 == 0 || (u + (v / 16) * 16) % 32 == 0) ? rgba(54, 52, 64) : rgba(88, 86, 100);
      else if (p.text == "night")  // dark blue with a few stars
        colour = (u * 7 + v * 13) % 97 == 0 ? rgba(220, 220, 255) : rgba(16, 20, 48);
      else  // "backdrop": blue diamonds
        colour = ((std::abs(u % 16 - 8) + std::abs(v % 16 - 8)) < 6) ? rgba(44, 64, 124) : rgba(28, 40, 84);
      c.set(x, y, colour);
    }
}

void paintPicture(Canvas& c, Font& font, const SheetPicture& p) {
  const int w = p.right - p.left, h = p.bottom - p.top;
  std::string text = p.text;
  uint32_t colour = kInk;
  const bool tinted = takeColour(text, colour);
  if (p.kind == "picture") {
    paintLandscape(c, p.left, p.top, w, h, text == "evening");
  } else if (p.kind == "logo") {
    const Coverage cov = fitText(font, toU32(text), w - 8, h - 8, 200);
    const int x = p.left + (w - cov.width) / 2, y = p.top + (h - cov.height) / 2;
    drawCoverage(c, cov, x + 3, y + 3, rgba(0, 0, 0, 140));
    drawCoverage(c, cov, x, y, tinted ? colour : rgba(248, 212, 96), 3, rgba(70, 30, 10));
  } else if (p.kind == "frame") {
    if (tinted) paintFrame(c, p, colour, colour);  // a uniform inside of the given colour
    else paintFrame(c, p, rgba(40, 56, 112), rgba(18, 26, 60));
  } else if (p.kind == "panel") {
    paintFrame(c, p, rgba(52, 60, 100), rgba(26, 30, 58));
    if (!text.empty()) paintText(c, font, p, p.text, kInk, 18);
  } else if (p.kind == "label") {
    paintText(c, font, p, p.text, kInk, 18);
  } else if (p.kind == "digit") {
    paintText(c, font, p, text.substr(0, 1), tinted ? colour : kInk, 64);
  } else if (p.kind == "arrow") {
    paintArrow(c, p);
  } else if (p.kind == "tile") {
    paintTile(c, p);
  } else if (p.kind == "bar") {
    c.fill(p.left, p.top, p.right, p.bottom, colour);
  } else if (p.kind == "portrait") {
    paintPortrait(c, p.left, p.top, p.right, p.bottom, p.name + ":" + p.text);
  }
}

// Digits take their colour from the text after the digit.
void normaliseDigit(SheetPicture& p) {
  if (p.kind != "digit") return;
  const size_t space = p.text.find(' ');
  p.text = space == std::string::npos ? p.text : p.text.substr(space + 1) + " " + p.text.substr(0, 1);
}

// Whether another label lies inside label i as one of its parts. Two labels
// that each lie within the other (one picture cut a texel apart by two
// screens) are each painted whole.
bool holdsLabel(const std::vector<SheetPicture>& pictures, size_t i) {
  const SheetPicture& a = pictures[i];
  for (size_t j = 0; j < pictures.size(); ++j) {
    const SheetPicture& b = pictures[j];
    if (j == i || b.kind != "label") continue;
    if (liesWithin(b, a) && !liesWithin(a, b)) return true;
  }
  return false;
}

}  // namespace

Bytes makeFontSheet(const std::string& sourceDir) {
  std::string text, error;
  GlyphList list;
  GlyphSheet glyphs;
  if (!readTextFile(sourceDir + "/font/glyphs.txt", text)) error = "cannot read " + sourceDir + "/font/glyphs.txt";
  else if (parseGlyphList(text, list, error)) layoutGlyphs(list, defaultFontPath(), glyphs, error);
  if (!error.empty()) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return {};
  }
  Canvas c(kFontSheetSize, kFontSheetSize, 0);
  for (int y = 0; y < kGlyphAreaHeight; ++y)
    for (int x = 0; x < kFontSheetSize; ++x)
      if (const uint8_t a = glyphs.ink.at(x, y)) c.set(x, y, rgba(255, 255, 255, a));

  // The picture screen's picture: the lake country with the game's title.
  paintLandscape(c, 0, kGlyphAreaHeight, 640, 480, false);
  Font font;
  if (!font.open(defaultFontPath(), error)) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return {};
  }
  const Coverage title = fitText(font, U"ノルヴェスタ", 520, 90, 80);
  const int tx = (640 - title.width) / 2, ty = kGlyphAreaHeight + 60;
  drawCoverage(c, title, tx + 4, ty + 4, rgba(0, 0, 0, 120));
  drawCoverage(c, title, tx, ty, rgba(250, 216, 100), 3, rgba(80, 36, 12));
  const Coverage line = fitText(font, U"湖と森の国の物語", 400, 30, 26);
  drawCoverage(c, line, (640 - line.width) / 2, ty + title.height + 18, rgba(255, 255, 255), 2, rgba(30, 40, 80));
  return encodeCanvas(c);
}

Bytes makeInterfaceSheet(const std::string& sourceDir) {
  std::string text, error;
  std::vector<SheetPicture> pictures;
  Font font;
  if (!readTextFile(sourceDir + "/ui/sheet.txt", text)) error = "cannot read " + sourceDir + "/ui/sheet.txt";
  else if (parseSheetList(text, pictures, error)) font.open(defaultFontPath(), error);
  if (!error.empty()) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return {};
  }
  for (const auto& [i, j] : findOverlaps(pictures))
    std::fprintf(stderr, "databuild: warning: sheet.txt:%d: %s overlaps %s (line %d)\n", pictures[j].line,
                 pictures[j].name.c_str(), pictures[i].name.c_str(), pictures[i].line);
  // Transparent where no picture lies; pictures are painted in list order,
  // so a nested part listed after its whole is painted over it.
  Canvas c(kInterfaceSheetSize, kInterfaceSheetSize, 0);
  for (size_t i = 0; i < pictures.size(); ++i) {
    SheetPicture p = pictures[i];
    if (p.kind == "label" && holdsLabel(pictures, i)) continue;  // its parts paint it
    normaliseDigit(p);
    paintPicture(c, font, p);
  }
  return encodeCanvas(c);
}

}  // namespace databuild
