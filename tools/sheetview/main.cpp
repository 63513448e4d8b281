// Screenshots of the data set's sheets through the real OpenGL device:
//   sheetview <data.dat> <output directory>
// writes sheet.png (the interface sheet scaled to the screen), sheet_N.png
// (parts of it at full size), picture.png (the font sheet's picture) and
// text.png (glyph text in a message box, laid out as the game lays it out).
// Runs headless with SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "glyph_list.h"
#include "platform/gl_device.h"
#include "platform/image.h"
#include "platform/sdl_window.h"
#include "platform/testing/scratch.h"
#include "render/glyph_codes.h"
#include "render/glyph_table.h"
#include "writers.h"

namespace {

using platform::ScreenVertex;

// One entry of data.dat: the table of 163 offsets, each entry a u32 size and
// its bytes.
bool archiveEntry(const std::vector<uint8_t>& pack, uint32_t index, platform::Image& image) {
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(pack[at]) | static_cast<uint32_t>(pack[at + 1]) << 8 |
           static_cast<uint32_t>(pack[at + 2]) << 16 | static_cast<uint32_t>(pack[at + 3]) << 24;
  };
  const size_t table = 163 * 4;
  if (pack.size() < table || index >= 163) return false;
  const size_t at = table + u32(4 * index);
  if (at + 4 > pack.size() || u32(at) > pack.size() - at - 4) return false;
  std::string error;
  if (!platform::decodeImage(pack.data() + at + 4, u32(at), image, &error)) return false;
  platform::applyColorKey(image, 0xFF00FF00u);
  return true;
}

struct Texture {
  platform::TextureHandle handle = 0;
  float width = 0, height = 0;
};

// An image drawn as the game draws one: corners moved by -0.5.
void drawRect(platform::GraphicsDevice& d, const Texture& t, float x, float y, float w, float h, float l,
              float tp, float r, float b, uint32_t tint = 0xFFFFFFFF) {
  const float xs[4] = {x, x + w, x + w, x};
  const float ys[4] = {y, y, y + h, y + h};
  const float us[4] = {l, r, r, l};
  const float vs[4] = {tp, tp, b, b};
  ScreenVertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = ScreenVertex{xs[i] - 0.5f, ys[i] - 0.5f, 0.0f, 1.0f, tint, us[i] / t.width, vs[i] / t.height};
  d.setTexture(t.handle);
  d.drawScreenFan(v);
}

float roundHalfAway(float v) { return v < 0 ? -static_cast<float>(static_cast<int>(-v + 0.5f)) : static_cast<float>(static_cast<int>(v + 0.5f)); }

// A frame: its 2-texel border opaque, its inside tinted.
void drawFrame(platform::GraphicsDevice& d, const Texture& t, float x, float y, float l, float tp, float r, float b,
               uint32_t tint) {
  const float w = r - l, h = b - tp;
  drawRect(d, t, x, y, w, 2, l, tp, r, tp + 2);
  drawRect(d, t, x, y + h - 2, w, 2, l, b - 2, r, b);
  drawRect(d, t, x, y, 2, h, l, tp, l + 2, b);
  drawRect(d, t, x + w - 2, y, 2, h, r - 2, tp, r, b);
  drawRect(d, t, x + 2, y + 2, w - 4, h - 4, l + 2, tp + 2, r - 2, b - 2, tint);
}

// A line of glyph text: each glyph centred in the 20-pixel band, 4 pixels
// apart.
void drawGlyphLine(platform::GraphicsDevice& d, const Texture& font, float x, float y,
                   const std::vector<uint32_t>& codes) {
  for (uint32_t code : codes) {
    if (code < 1 || code >= GLYPH_COUNT) continue;
    const GlyphRecord& g = g_glyphTable[code];
    const float w = g.right - g.left, h = g.bottom - g.top;
    drawRect(d, font, x, y + roundHalfAway((20 - h) / 2), w, h, g.left, g.top, g.right, g.bottom);
    x += w + 4;
  }
}

std::vector<uint32_t> codesOf(const std::string& utf8) {
  static std::map<char32_t, uint32_t> map;
  if (map.empty())
    for (const glyphs::GlyphChar& g : glyphs::kGlyphChars) map[g.character] = g.code;
  std::u32string text;
  databuild::decodeUtf8(utf8, text);
  std::vector<uint32_t> codes;
  for (char32_t c : text) {
    auto it = map.find(c);
    if (it == map.end()) std::fprintf(stderr, "sheetview: '%s' has a character outside the glyph list\n", utf8.c_str());
    else codes.push_back(it->second);
  }
  return codes;
}

bool save(platform::GraphicsDevice& d, const std::string& path) {
  std::vector<uint32_t> frame;
  if (!platform::readGlBackBuffer(d, frame)) {
    std::fprintf(stderr, "sheetview: the picture for %s could not be read back\n", path.c_str());
    return false;
  }
  const databuild::Bytes png = databuild::encodePng(640, 480, frame);
  std::string error;
  if (!platform::writeFileBytes(path, png.data(), png.size(), &error)) {
    std::fprintf(stderr, "sheetview: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sheetview <data.dat> <output directory>\n");
    return 2;
  }
  std::vector<uint8_t> pack;
  std::string error;
  if (!platform::readFileBytes(argv[1], &pack, &error)) {
    std::fprintf(stderr, "sheetview: %s\n", error.c_str());
    return 1;
  }
  platform::Image uiImage, fontImage;
  if (!archiveEntry(pack, 0, uiImage) || !archiveEntry(pack, 1, fontImage)) {
    std::fprintf(stderr, "sheetview: cannot read the two sheets from %s\n", argv[1]);
    return 1;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::SdlWindow window;
  if (!window.create("sheetview", 640, 480)) {
    std::fprintf(stderr, "sheetview: no window\n");
    return 1;
  }
  auto backend = platform::createGlBackend(window);
  platform::GraphicsDevice* d = backend->createDevice(platform::DeviceSettings{true, false, true, 0});
  if (!d) {
    std::fprintf(stderr, "sheetview: no OpenGL 3.3 device\n");
    return 1;
  }
  d->setRenderState(platform::RenderState::DepthTest, false);
  const Texture ui{d->createTexture(uiImage), 2048, 2048};
  const Texture font{d->createTexture(fontImage), 1024, 1024};
  const std::string out = argv[2];
  bool ok = true;

  // The whole interface sheet, scaled to the screen's height, over grey so
  // transparent parts show.
  d->clear(0xFF606060, 1.0f);
  d->beginScene();
  drawRect(*d, ui, 80, 0, 480, 480, 0, 0, 2048, 2048);
  d->endScene();
  ok = save(*d, out + "/sheet.png") && ok;

  // Parts of it at full size.
  const struct {
    float left, top;
  } parts[] = {{0, 480}, {640, 0}, {1280, 0}, {0, 1120}, {640, 1000}, {1320, 1300}};
  for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
    d->clear(0xFF606060, 1.0f);
    d->beginScene();
    drawRect(*d, ui, 0, 0, 640, 480, parts[i].left, parts[i].top, parts[i].left + 640, parts[i].top + 480);
    d->endScene();
    ok = save(*d, out + "/sheet_" + std::to_string(i) + ".png") && ok;
  }

  // The picture screen.
  d->clear(0xFF000000, 1.0f);
  d->beginScene();
  drawRect(*d, font, 0, 0, 640, 480, 0, 543, 640, 1023);
  d->endScene();
  ok = save(*d, out + "/picture.png") && ok;

  // A title screen and glyph text in the two message boxes.
  d->clear(0xFF000000, 1.0f);
  d->beginScene();
  drawRect(*d, ui, 0, 0, 640, 480, 0, 0, 640, 480);
  drawRect(*d, ui, roundHalfAway((640 - 406) / 2.0f), 4, 406, 129, 1641, 275, 2047, 404);
  drawFrame(*d, ui, 64, 30 + 150, 1535, 409, 2047, 505, 0xFFFFFFFF);
  const char* shop[] = {"いらっしゃいませ！　何を買いますか？", "薬草　10ゴールド　大薬草　50ゴールド", "ABCDEFG　abcdefg　0123456789"};
  for (int i = 0; i < 3; ++i) drawGlyphLine(*d, font, 64 + 16, 180 + 8 + 28.0f * static_cast<float>(i), codesOf(shop[i]));
  drawFrame(*d, ui, 64, 366, 1, 498, 513, 594, 0x64FFFFFF);
  const char* lines[] = {"ノルヴェスタへようこそ。勇者よ、", "北の森の塔へ行き、魔法の鍵を取れ！",
                         "ペリナールは　薬草を　3つ　手に入れた。"};
  for (int i = 0; i < 3; ++i) drawGlyphLine(*d, font, 64 + 16, 366 + 8 + 28.0f * static_cast<float>(i), codesOf(lines[i]));
  d->endScene();
  ok = save(*d, out + "/text.png") && ok;

  d->releaseTexture(ui.handle);
  d->releaseTexture(font.handle);
  backend->destroyDevice(d);
  window.destroy();
  return ok ? 0 : 1;
}
