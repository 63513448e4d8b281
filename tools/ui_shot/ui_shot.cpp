// ui_shot <dir holding data.dat> <out.png>
// Starts the game on the real window and OpenGL (SDL's offscreen video
// driver unless another is chosen), opens the message window over a
// tiled backdrop with three lines of glyph text, runs a few frames and saves
// the back buffer as a PNG.
#include <cstdio>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "gl_game.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"

namespace {

void drawBackdrop(TaskSlot*) { fillScreenWithTile(0, 0, 32, 32); }
void idle(TaskSlot*) {}

void queueLines(MessageWindowWork* w) {
  queueMessageLine(w, glyphs::codesOf(U"モンスターが　あらわれた！"));
  GlyphLine gold{};
  appendGlyphs(&gold, glyphs::codesOf(U"ルークは　"));
  appendNumberGlyphs(&gold, 120);
  appendGlyphs(&gold, glyphs::codesOf(U"ゴールドを　てにいれた。"));
  queueMessageLine(w, gold);
  queueMessageLine(w, glyphs::codesOf(U"ReturnかZで　つぎへ"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ui_shot <dir holding data.dat> <out.png>\n");
    return 2;
  }
  shot::GlGame game(argv[1]);
  if (!game.start()) {
    std::fprintf(stderr, "ui_shot: the game did not start (no data.dat in %s or no GL 3.3)\n", argv[1]);
    return 1;
  }
  startTask(takeTaskSlot(SLOT_FIELD_VIEW), GROUP_FIELD_VIEW, idle, drawBackdrop);
  MessageWindowWork* w =
      openMessageWindow(366, MESSAGE_CLOSE_ALL, MESSAGE_FRAME_BATTLE, MESSAGE_TINT_TRANSLUCENT);
  if (w) queueLines(w);
  // The first frame shows the page, the second draws it.
  while (g_frameCounter < 3 && pumpMessageLoop()) {
  }
  if (!shot::saveBackBuffer(argv[2])) {
    std::fprintf(stderr, "ui_shot: cannot read back or write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
