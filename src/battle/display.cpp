/*
 * Draws the battle's 2D interface: counts, gauges, status panels, banners and the yes/no prompt,
 * all cut from one UI sheet. Nothing is remembered between calls; values are read afresh from the
 * units in the shared task slots and from the battle's work. Turn-specific UI comes from a lookup:
 * the first unit that is not idle supplies its state function, and the view registered for that
 * function says whether gauges appear and what else to draw. The views of a state must therefore
 * be registered before that state is drawn.
 */
#include "battle/display.h"

#include "battle/battle_menu.h"
#include "battle/enemy_tactics.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

// Differs from WHITE only in the top byte: 0x64 is 100 of 255.
constexpr uint32_t TRANSLUCENT = 0x64FFFFFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
// Sheet rectangles are left, top, right, bottom, the order rectWidth relies on. This one is 64
// wide and 41 high.
constexpr float COUNTS_WINDOW[4] = {958, 1458, 1022, 1499};
constexpr float PARTY_COUNT_ICON[4] = {958, 1501, 985, 1515};
constexpr float FOE_COUNT_ICON[4] = {989, 1501, 1003, 1515};
constexpr float AUTO_ICON[4] = {958, 1541, 1039, 1555};
constexpr float BOTTOM_BAR[4] = {0, 481, 640, 497};
constexpr float BOTTOM_CAPTION_1[4] = {276, 1189, 378, 1201};
constexpr float BOTTOM_CAPTION_2[4] = {412, 1193, 511, 1207};
constexpr float HEIGHT_CAPTION[4] = {751, 1246, 779, 1259};
constexpr float BOTTOM_CAPTION_3[4] = {642, 1245, 747, 1259};
constexpr float BOTTOM_Y = 464, CAPTION_GAP = 8, HEIGHT_NUMBER_GAP = 4, CAPTION_3_X = 528;
constexpr float PANEL_WINDOW[4] = {642, 1401, 802, 1501};
constexpr float PANEL_GAUGE_BACK[4] = {642, 1389, 782, 1393};
constexpr float PANEL_FILL_LEFT = 642, PANEL_FILL_TOP = 1395, PANEL_GAUGE_LENGTH = 140;
constexpr float HP_CAPTION[4] = {588, 1476, 609, 1493};
constexpr float MP_CAPTION[4] = {619, 1477, 640, 1493};
constexpr float SLASH[4] = {873, 227, 884, 247};
// Four panels 160 apart fill the 640-wide screen, and their height of 100 ends them at 464,
// exactly where the bottom bar starts.
constexpr float PANEL_Y = 364, PANEL_SPACING = 160;
constexpr int PANEL_COUNT = 4;
// The 40 x 6 background leaves a border of 2 around a fill 36 long and 2 high, which is why fills
// are drawn at x + 2, y + 2 and callers pass a length of 36.
constexpr float UNIT_GAUGE_BACK[4] = {511, 621, 551, 627};
constexpr float UNIT_FILL_LEFT = 513;
// Row 0 is for party units, row 1 for the other side.
constexpr float HP_FILL_ROWS[2][2] = {{629, 631}, {633, 635}};
constexpr float MP_FILL_ROW[2] = {637, 639};
constexpr float POISON_ICON[4] = {964, 368, 975, 379};
constexpr float PARALYSIS_ICON[4] = {980, 368, 991, 379};
constexpr float DEFENCE_ICON[4] = {995, 368, 1025, 379};
constexpr float SPELL_DEFENCE_ICON[4] = {1003, 381, 1033, 392};
constexpr float BANNER_WINDOW[4] = {589, 1117, 734, 1142};
constexpr float BANNER_LABEL[4] = {642, 1261, 723, 1281};
constexpr float SKIPPED_TURN_LABEL[4] = {1376, 542, 1518, 562};
constexpr float NAME_BANNER_FRAMES[2][4] = {{341, 891, 625, 916}, {341, 918, 625, 943}};
constexpr float YES_NO_FRAME[4] = {167, 913, 339, 1002};
constexpr float YES_NO_OPTIONS[2][4] = {{241, 620, 299, 639}, {301, 620, 340, 638}};
constexpr uint32_t YES_NO_IDS[2] = {0, 1};
constexpr float NAME_BANNER_X = 178, NAME_BANNER_Y = 120, NAME_BANNER_WIDTH = 284;

float rectWidth(const float* r) { return r[2] - r[0]; }


// The first live unit, in slot order, that is not idle; of side 0 only
// when asked.
const BattleUnit* firstBusyUnit(bool partyOnly) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    const BattleUnit* u = unitInSlot(s);
    // A unit's state is a function pointer, so comparing it with the idle function tells whether
    // the unit is acting. Empty slots must be passed over first.
    if (!u || u->state == holdUnitIdle) continue;
    if (partyOnly && u->record.side != SIDE_PARTY) continue;
    return u;
  }
  return nullptr;
}

}  // namespace

// Decides who gets an MP gauge over the unit; drawUnitStatusPanel shows MP whatever the class.
uint32_t isMpClass(uint32_t classId) {
  return classId == 2 || classId == 3 || classId == 4 || classId == 6 || classId == 7 ? 1 : 0;
}

void drawBattleCounts() {
  drawTranslucentFrame(2, 2, COUNTS_WINDOW);
  drawUiImage(8, 6, PARTY_COUNT_ICON);
  drawSmallNumber(44, 7, countUnitsOfSide(SIDE_PARTY));
  drawUiImage(8, 26, FOE_COUNT_ICON);
  drawSmallNumber(44, 28, countUnitsOfSide(SIDE_MONSTERS));
}

void drawAutoBattleIcon(float x, float y) {
  const BattleState* b = battleState();
  if (b && b->autoBattle) drawUiImage(x, y, AUTO_ICON);
}

void drawBattleBottomBar() {
  drawImage(0, BOTTOM_Y, BOTTOM_BAR, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
  // The returned value serves as the right edge of the image just drawn, so each caption starts a
  // gap after the previous one and follows its width.
  float right = drawImage(0, BOTTOM_Y, BOTTOM_CAPTION_1, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
  right = drawImage(right + CAPTION_GAP, BOTTOM_Y, BOTTOM_CAPTION_2, UI_SHEET_SIZE, UI_SHEET_SIZE,
                    WHITE, g_uiAtlas);
  if (const BattleState* b = battleState()) {
    right = drawImage(right + CAPTION_GAP, BOTTOM_Y, HEIGHT_CAPTION, UI_SHEET_SIZE, UI_SHEET_SIZE,
                      WHITE, g_uiAtlas);
    const float h = b->eye[1];
    // The range test keeps the cast to int32_t defined; a NaN fails both comparisons and also
    // shows 0. The fraction is dropped, so 89.9 shows as 89.
    drawSmallNumber(right + HEIGHT_NUMBER_GAP, BOTTOM_Y,
                    h > -1.0e6f && h < 1.0e6f ? static_cast<int32_t>(h) : 0);
  }
  drawUiImage(CAPTION_3_X, BOTTOM_Y, BOTTOM_CAPTION_3);
}

void drawOverlaysForBusyPartyUnit() {
  const BattleUnit* u = firstBusyUnit(true);
  // Only the first busy party unit is tested, but a match draws the overlays of every unit on both
  // sides.
  if (u && unitStateHas(u->state, VIEW_CHOOSING)) drawUnitOverlays();
}

void drawActingUnitUi() {
  if (const BattleUnit* u = firstBusyUnit(false)) drawUnitActionUi(u);
}

void drawUnitActionUi(const BattleUnit* unit) {
  const UnitStateView* view = findUnitStateView(unit->state);
  if (!view) return;
  // Overlays go first so that the state's own UI lands over them.
  if (view->flags & VIEW_OVERLAYS) drawUnitOverlays();
  if (view->draw) view->draw(unit);
}

void registerUnitTurnViews() {
  registerUnitStateView(enemyTurnStart, VIEW_OVERLAYS, drawUnitInfoPanel);
  // VIEW_CHOOSING is what drawOverlaysForBusyPartyUnit tests, and it looks at party units alone;
  // VIEW_OVERLAYS is honoured for either side.
  registerUnitStateView(waitSkippedTurn, VIEW_CHOOSING, drawSkippedTurnBanner);
}

void drawUnitOverlays() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s)) drawUnitOverlay(u);
}

void drawUnitOverlay(const BattleUnit* unit) {
  platform::Vec3 p{};
  projectToScreen(&p, unit->position);
  // Offsets from the projected point stack the parts: status icons from 14 above it, HP gauge from
  // 2 to 8 below, MP gauge from 9 to 15, then bonus icons. Without an MP gauge its row stays
  // blank.
  const float sx = p.x - 20.0f, sy = p.y;
  const CharacterRecord& r = unit->record;
  drawHpGauge(r.side, sx + 2, sy + 2, 36, r.hp, r.hpMax);
  if (r.side == SIDE_PARTY && isMpClass(r.classId)) drawMpGauge(sx + 2, sy + 9, 36, r.mp, r.mpMax);
  drawStatusIcons(sx + 2, sy - 14, r.status);
  drawBuffIcons(sx + 2, sy + 15, unit->defenceBonus, unit->spellDefenceBonus);
}

void drawHpGauge(uint32_t side, float x, float y, float length, int32_t value, int32_t maximum) {
  const float fill = gaugeFill(value, maximum, length);
  const float* row = HP_FILL_ROWS[side == SIDE_PARTY ? 0 : 1];
  drawUiImage(x, y, UNIT_GAUGE_BACK);
  // The gauge shortens by cropping the source, not by scaling. At 50 of 100 HP and length 36 the
  // fill is 18, so the strip runs from 513 to 531.
  const float rect[4] = {UNIT_FILL_LEFT, row[0], UNIT_FILL_LEFT + fill, row[1]};
  drawUiImage(x + 2, y + 2, rect);
}

void drawMpGauge(float x, float y, float length, int32_t value, int32_t maximum) {
  const float fill = gaugeFill(value, maximum, length);
  drawUiImage(x, y, UNIT_GAUGE_BACK);
  const float rect[4] = {UNIT_FILL_LEFT, MP_FILL_ROW[0], UNIT_FILL_LEFT + fill, MP_FILL_ROW[1]};
  drawUiImage(x + 2, y + 2, rect);
}

void drawStatusIcons(float x, float y, uint32_t status) {
  if (status & STATUS_POISON) {
    drawUiImage(x, y, POISON_ICON);
    // Paralysis moves right only when poison is shown; alone, it takes the first place.
    x += 16;
  }
  if (status & STATUS_PARALYSIS) drawUiImage(x, y, PARALYSIS_ICON);
}

void drawBuffIcons(float x, float y, float defenceBonus, float spellDefenceBonus) {
  if (defenceBonus > 0.0f) {
    drawUiImage(x, y, DEFENCE_ICON);
    x += 32;
  }
  if (spellDefenceBonus > 0.0f) drawUiImage(x, y, SPELL_DEFENCE_ICON);
}

void drawBattleStatusPanels(const BattleState*) {
  if (!isCommandMenuOpen()) return;
  int n = 0;
  // n counts panels drawn, not slots, so empty slots and monsters leave no gaps, and party units
  // after the fourth get no panel.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END && n < PANEL_COUNT; ++s) {
    const BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != SIDE_PARTY) continue;
    drawUnitStatusPanel(PANEL_SPACING * static_cast<float>(n), PANEL_Y, u->record);
    ++n;
  }
}

void drawUnitStatusPanel(float x, float y, const CharacterRecord& record) {
  drawTranslucentFrame(x, y, PANEL_WINDOW);
  drawUiImage(x + 10, y + 4, imageRectOf(record.nameLabelRect).v);
  drawGaugeBar(x + 10, y + 24, PANEL_GAUGE_BACK, PANEL_FILL_LEFT, PANEL_FILL_TOP,
               PANEL_GAUGE_LENGTH, record.hp, record.hpMax);
  drawUiImage(x + 10, y + 30, HP_CAPTION);
  drawPanelGauge(x + 40, y + 30, record.hp, record.hpMax);
  drawGaugeBar(x + 10, y + 50, PANEL_GAUGE_BACK, PANEL_FILL_LEFT, PANEL_FILL_TOP,
               PANEL_GAUGE_LENGTH, record.mp, record.mpMax);
  drawUiImage(x + 10, y + 56, MP_CAPTION);
  drawPanelGauge(x + 40, y + 56, record.mp, record.mpMax);
  drawAilmentIconRow(x + 10, y + 76, (record.status & STATUS_POISON) != 0,
                     (record.status & STATUS_PARALYSIS) != 0);
}

void drawPanelGauge(float x, float y, int32_t value, int32_t maximum) {
  drawNumber(x, y, value);
  drawUiImage(x + 44, y, SLASH);
  drawNumber(x + 60, y, maximum);
}

uint32_t isCommandMenuOpen() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->state == runCommandMenu) return 1;
  return 0;
}

void drawCentredBanner() {
  // Rounding keeps the frame on whole pixels: (640 - 145) / 2 is 247.5, which becomes 248.
  drawTranslucentFrame(roundHalfAway((640.0f - rectWidth(BANNER_WINDOW)) / 2.0f), 2, BANNER_WINDOW);
  drawImageCentredX(BANNER_LABEL, 4, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

void drawSkippedTurnBanner(const BattleUnit* unit) { drawUnitNameBanner(unit, SKIPPED_TURN_LABEL); }

void drawUnitNameBanner(const BattleUnit* unit, const float* label) {
  const float* frame = NAME_BANNER_FRAMES[unit->record.side == SIDE_PARTY ? 0 : 1];
  drawTranslucentFrame(NAME_BANNER_X, NAME_BANNER_Y, frame);
  // The local keeps the rectangle alive, since name points into it until the last draw.
  const ImageRect nameRect = imageRectOf(unit->record.nameLabelRect);
  const float* name = nameRect.v;
  const float nameWidth = rectWidth(name);
  // Name and label are centred as one strip. A name 42 wide with the 142-wide skipped-turn label
  // leaves a pad of 50, placing the name at 228 and the label at 270.
  const float pad = roundHalfAway((NAME_BANNER_WIDTH - (nameWidth + rectWidth(label))) / 2.0f);
  drawUiImage(NAME_BANNER_X + pad, NAME_BANNER_Y + 2, name);
  drawUiImage(NAME_BANNER_X + pad + nameWidth, NAME_BANNER_Y + 2, label);
}

void drawTranslucentFrame(float x, float y, const float* rect) {
  drawTintedFrame(x, y, rect, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
}

void drawBattleYesNo(float x, float y, uint32_t cursor, const float* title) {
  drawBattleYesNoIn(x, y, cursor, YES_NO_FRAME, title);
}

void drawBattleYesNoIn(float x, float y, uint32_t cursor, const float* frame, const float* title) {
  // Both counts of 2 must match the number of entries in YES_NO_OPTIONS and YES_NO_IDS.
  drawMenuWindow(x, y, cursor, 2, TRANSLUCENT, frame, title, YES_NO_OPTIONS, 2, YES_NO_IDS);
}
