/*
 * Maps a spell grid position to a cell and draws the information strip for the spell with that id.
 */
#include "state/spell_info.h"

#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "state/records.h"

namespace {

constexpr float INFO_FRAME[4] = {0, 857, 640, 889};
constexpr float COST_LABEL[4] = {899, 367, 960, 387};
constexpr float MP_LEFT_LABEL[4] = {899, 389, 1000, 409};
constexpr float FRAME_HEIGHT = 32;
constexpr float DESCRIPTION_X = 8, COST_LABEL_X = 380, COST_X = 441, MP_LABEL_X = 480,
                MP_X = 581, NUMBER_DY = 2;

}  // namespace

int32_t spellGridCell(int32_t page, int32_t column, int32_t row) {
  // Page 1, column 1, row 1 gives 12 + 1 + 3 = 16, the first cell without a spell.
  return page * SPELL_PAGE_CELLS + column + SPELL_GRID_COLUMNS * row;
}

void drawSpellInfo(float x, float y, int32_t page, int32_t column, int32_t row, int32_t mp,
                   uint32_t tint) {
  // Drawn before the cell test, so an empty cell still shows the bare frame.
  drawTintedFrame(x, y, INFO_FRAME, UI_SHEET_SIZE, UI_SHEET_SIZE, tint, g_uiAtlas);
  const int32_t cell = spellGridCell(page, column, row);
  if (cell < 0 || cell >= static_cast<int32_t>(SPELL_COUNT)) return;
  const SpellRecord& spell = g_spellTable[cell];
  const TexelRect& d = spell.descriptionRect;
  // Centres the text in the 32-high strip: a description 20 high gets (32 - 20) / 2 = 6.
  const float dy = roundHalfAway((FRAME_HEIGHT - (d.bottom - d.top)) / 2.0f);
  drawUiRectAt(DESCRIPTION_X, y + dy, d.left, d.top, d.right, d.bottom);
  drawUiImage(COST_LABEL_X, y + dy, COST_LABEL);
  drawNumber(COST_X, y + dy + NUMBER_DY, spell.mpCost);
  drawUiImage(MP_LABEL_X, y + dy, MP_LEFT_LABEL);
  drawNumber(MP_X, y + dy + NUMBER_DY, mp);
}
