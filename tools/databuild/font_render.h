// Glyph rendering with FreeType for the font sheet and the interface sheet:
// one font face, rendered to 8-bit coverage bitmaps at any pixel size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

// The font the data set is rendered from, as configured at build time.
const char* defaultFontPath();

// An 8-bit coverage image (0 empty, 255 full ink), rows top to bottom.
struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  uint8_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : alpha[static_cast<size_t>(y * width + x)];
  }
};

// One rendered character: its ink bitmap and where it lies from the pen.
struct RenderedGlyph {
  Coverage ink;     // trimmed to the inked texels; empty for a blank
  int left = 0;     // ink's left edge, right of the pen
  int top = 0;      // ink's top row, below the baseline (negative: above)
  int advance = 0;  // the font's advance in pixels
};

class Font {
 public:
  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Opens face 0 of the font file; false with a message when it cannot.
  bool open(const std::string& path, std::string& error);
  // Renders one character at the pixel size; false when the font lacks it.
  bool render(char32_t c, int pixelSize, RenderedGlyph& out);
  // A line of text from the pen at x 0 with the baseline at row `ascent`
  // (the font's ascent at that size); characters the font lacks are skipped.
  Coverage renderLine(const std::u32string& text, int pixelSize, int* ascent = nullptr);

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

}  // namespace databuild
