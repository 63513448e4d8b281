/*
 * Runs a party unit's command menu and the target choice that follows it, draws both, and walks
 * units off and back on during a party swap. The unit's class picks a row of commands, and the
 * confirmed entry either starts the attack's target choice or calls the function registered for
 * that command. Target choice depends on collectTargetsOfSide having filled the unit's candidates
 * and on the caller storing the count in g_targetCursor. Both cursors are globals shared by
 * whichever unit is choosing, so the logic and the drawing read the same position.
 */
#include "battle/battle_menu.h"

#include "battle/approach.h"
#include "battle/display.h"
#include "battle/rewards.h"
#include "battle/state_views.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

// Row is the class id minus one, and -1 pads the short rows. g_commandCounts must give the number
// of entries before the padding: row 4 holds six commands and two pads, so its count is 6.
const int32_t g_commandTable[COMMAND_CLASS_COUNT][COMMAND_ROW_MAX] = {
    {0, 2, 3, 4, 5, 7, 10, -1}, {1, 2, 3, 4, 5, 7, 10, -1}, {0, 1, 2, 3, 4, 5, 7, 10},
    {6, 1, 2, 3, 4, 5, 7, 10},  {0, 2, 3, 4, 8, 10, -1, -1}, {1, 2, 3, 4, 8, 10, -1, -1},
    {0, 1, 2, 3, 4, 8, 10, -1}, {0, 9, 2, 3, 4, 8, 10, -1},
};
const int32_t g_commandCounts[COMMAND_CLASS_COUNT] = {7, 7, 8, 8, 6, 6, 7, 7};

uint32_t g_commandCursor;
uint32_t g_guardChoice;
TargetCursor g_targetCursor;
// Filled by each command's registration; an entry left null makes the menu play the fail sound.
CommandStart g_commandStarts[COMMAND_KIND_COUNT];

namespace {

constexpr uint32_t TRANSLUCENT = 0x64FFFFFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr float COMMAND_LABELS[COMMAND_KIND_COUNT][4] = {
    {103, 596, 183, 616}, {226, 596, 267, 616}, {269, 596, 308, 616},    {1, 620, 81, 639},
    {167, 620, 226, 640}, {83, 620, 122, 639},  {515, 498, 639, 517},    {1369, 390, 1410, 410},
    {1431, 391, 1470, 410}, {684, 542, 765, 562}, {310, 596, 389, 616},
};
constexpr float MENU_X = 2, MENU_Y = 116;
constexpr float MENU_FRAME[4] = {833, 1458, 956, 1705};
constexpr float MENU_TITLE[4] = {515, 519, 616, 539};
constexpr float NAME_LABEL_X = 2, NAME_LABEL_Y = 86;
constexpr float NAME_FRAME[4] = {910, 205, 1036, 233};
constexpr float FOE_FRAME[4] = {910, 265, 1036, 293};
constexpr float PARTY_PLATE[4] = {910, 235, 1036, 263};
constexpr float FOE_PLATE[4] = {910, 295, 1036, 323};
constexpr float NAME_BOX_WIDTH = 126;
constexpr float CANDIDATE_FRAME[4] = {0, 891, 165, 1080};
constexpr float CANDIDATE_X = 475, CANDIDATE_Y = 120;
constexpr float CANDIDATE_NAME_X = 489, CANDIDATE_ARROW_X = 477;
constexpr float CANDIDATE_FIRST_ROW = 124, CANDIDATE_ROW_STEP = 30;
constexpr float GAUGE_BACK[4] = {0, 1082, 140, 1086};
constexpr float GAUGE_FILL_LEFT = 0, GAUGE_FILL_PARTY_TOP = 1088, GAUGE_FILL_FOE_TOP = 1094;
constexpr float GAUGE_LENGTH = 140, GAUGE_FILL_HEIGHT = 4;
constexpr float SWAP_WALK_STEP = 0.5f;
constexpr float SWAP_EXIT_Z = -18.0f;
constexpr float HOME_REACH = 0.5f;

float rectWidth(const float* r) { return r[2] - r[0]; }

ImageRect nameRectOf(const BattleUnit* unit) { return imageRectOf(unit->record.nameLabelRect); }


}  // namespace

int32_t commandRowOf(uint32_t classId) {
  // Class 3 gives row 2; an id outside the class range falls back to row 0, so the result can
  // index both command tables.
  return classId >= CLASS_MIN && classId <= CLASS_MAX ? static_cast<int32_t>(classId - 1) : 0;
}

void runCommandMenu(BattleUnit* unit) {
  const int32_t row = commandRowOf(unit->record.classId);
  const uint32_t count = static_cast<uint32_t>(g_commandCounts[row]);
  if (!menuCursorStep(&g_commandCursor, count)) return;
  // The cursor outlives one unit's menu. A position of 7 from an eight-command class lies past the
  // end of a six-command row, and here it would become 0 before the table is read.
  if (g_commandCursor >= count) g_commandCursor = 0;
  unit->command = g_commandTable[row][g_commandCursor];
  // Attack starts its target choice directly and never looks at g_commandStarts.
  if (unit->command == COMMAND_ATTACK) {
    startTargetCommand(unit, chooseAttackTarget);
    return;
  }
  const CommandStart start =
      unit->command >= 0 && unit->command < COMMAND_KIND_COUNT ? g_commandStarts[unit->command]
                                                                : nullptr;
  if (start)
    start(unit);
  else
    requestSound(SOUND_FAIL, 0);
}

uint32_t stepYesNoCursor(int32_t* cursor) {
  // The menu helper works on an unsigned cursor, so the signed field is copied in and out; a value
  // other than 1 counts as 0.
  uint32_t c = *cursor == 1 ? 1u : 0u;
  const uint32_t confirmed = menuCursorStep(&c, 2);
  *cursor = static_cast<int32_t>(c);
  return confirmed;
}

void startTargetCommand(BattleUnit* unit, UnitStateFn targetState) {
  clearMenuState();
  const int32_t n = collectTargetsOfSide(unit, SIDE_MONSTERS);
  g_targetCursor.count = n;
  // With no monster to aim at, the unit stays in its present state.
  if (n > 0) unit->state = targetState;
}

int32_t collectTargetsOfSide(BattleUnit* unit, uint32_t side) {
  // The old target and candidates are dropped first, because the list is rebuilt from the shared
  // task slots in slot order.
  clearUnitTarget(unit);
  int32_t count = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END && count < TARGET_CANDIDATES_MAX; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (u && u->record.side == side) unit->candidates[count++] = u;
  }
  // Sorting must come before the first candidate is taken as the default target, which is then the
  // one with the greatest x.
  sortTargetsByX(unit, count);
  unit->target = unit->candidates[0];
  return count;
}

// Exchange sort to descending x, so x values 1, 5, 3 become 5, 1, 3 and then 5, 3, 1. The list
// order is also the order in which the cursor steps and the names are drawn.
void sortTargetsByX(BattleUnit* unit, int32_t count) {
  if (count > TARGET_CANDIDATES_MAX) count = TARGET_CANDIDATES_MAX;
  BattleUnit** c = unit->candidates;
  for (int32_t i = 0; i < count; ++i)
    for (int32_t j = i + 1; j < count; ++j)
      if (c[i] && c[j] && c[j]->position.x > c[i]->position.x) {
        BattleUnit* t = c[i];
        c[i] = c[j];
        c[j] = t;
      }
}

void runTargetCursor(BattleUnit* unit, void (*backState)(BattleUnit*),
                     void (*confirmState)(BattleUnit*)) {
  int32_t count = g_targetCursor.count;
  if (count > TARGET_CANDIDATES_MAX) count = TARGET_CANDIDATES_MAX;
  // A reference, so the moves below change the shared cursor that the drawing reads.
  int32_t& index = g_targetCursor.index;
  if (keyPressed(KEY_ESCAPE)) {
    unit->state = backState;
  } else if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    // With three candidates, Right or Down from index 2 wraps to 0, and Left or Up from 0 wraps to
    // 2. With none, the index stays at 0.
    index = index + 1 > count - 1 ? 0 : index + 1;
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    index = index - 1 < 0 ? (count > 0 ? count - 1 : 0) : index - 1;
  } else if (confirmKeyPressed()) {
    // The target is stored before the state changes, because the confirm state works on
    // unit->target. An index outside the candidate array gives null.
    unit->target = index >= 0 && index < TARGET_CANDIDATES_MAX ? unit->candidates[index] : nullptr;
    unit->state = confirmState;
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void chooseAttackTarget(BattleUnit* unit) { runTargetCursor(unit, runCommandMenu, startPathApproach); }

namespace {

void drawCommandMenuState(const BattleUnit* unit) {
  drawUnitInfoPanel(unit);
  drawBattleCommandMenu(unit);
}

}  // namespace

void drawTargetChoiceOverMenu(const BattleUnit* unit) {
  drawTargetChoice(unit);
  drawBattleCommandMenu(unit);
}

void registerCommandMenuViews() {
  registerUnitStateView(runCommandMenu, VIEW_OVERLAYS | VIEW_CHOOSING, drawCommandMenuState);
  registerUnitStateView(chooseAttackTarget, VIEW_OVERLAYS | VIEW_CHOOSING | VIEW_ZOOM,
                        drawTargetChoiceOverMenu);
}

void drawBattleCommandMenu(const BattleUnit* unit) {
  const int32_t row = commandRowOf(unit->record.classId);
  uint32_t ids[COMMAND_ROW_MAX];
  // Padding becomes COMMAND_KIND_COUNT, one past the last label index, since the ids are unsigned
  // and cannot carry -1.
  for (int i = 0; i < COMMAND_ROW_MAX; ++i)
    ids[i] = g_commandTable[row][i] < 0 ? COMMAND_KIND_COUNT : static_cast<uint32_t>(g_commandTable[row][i]);
  drawMenuWindow(MENU_X, MENU_Y, g_commandCursor, g_commandCounts[row], TRANSLUCENT, MENU_FRAME,
                 MENU_TITLE, COMMAND_LABELS, COMMAND_KIND_COUNT, ids);
  drawUnitNameLabel(NAME_LABEL_X, NAME_LABEL_Y, nameRectOf(unit).v);
}

void drawTargetChoice(const BattleUnit* unit) {
  const int32_t i = g_targetCursor.index;
  // The info panel belongs to the candidate under the cursor, not to the unit that is choosing.
  if (i >= 0 && i < TARGET_CANDIDATES_MAX && unit->candidates[i])
    drawUnitInfoPanel(unit->candidates[i]);
  drawCandidateList(unit);
}

void drawUnitInfoPanel(const BattleUnit* unit) {
  platform::Vec3 p{};
  projectToScreen(&p, unit->position);
  // 63 is half of the 126-wide name frame, which centres the panel on the unit's projected
  // position; 60 lifts it above that point.
  const float x = p.x - 63.0f, y = p.y - 60.0f;
  const bool party = unit->record.side == SIDE_PARTY;
  drawTranslucentFrame(x, y, party ? NAME_FRAME : FOE_FRAME);
  const ImageRect name = nameRectOf(unit);
  drawUiImage(x + (NAME_BOX_WIDTH - rectWidth(name.v)) / 2.0f, y + 2.0f, name.v);
  drawImage(x, y + 30.0f, party ? PARTY_PLATE : FOE_PLATE, UI_SHEET_SIZE, UI_SHEET_SIZE,
            TRANSLUCENT, g_uiAtlas);
}

void drawCandidateList(const BattleUnit* unit) {
  drawTranslucentFrame(CANDIDATE_X, CANDIDATE_Y, CANDIDATE_FRAME);
  for (int i = 0; i < TARGET_CANDIDATES_MAX; ++i) {
    const BattleUnit* c = unit->candidates[i];
    if (!c) continue;
    // Candidate 2 has its name at 124 + 60 = 184 and its gauge at 208. A null entry leaves its row
    // blank without moving the later ones up.
    const float y = CANDIDATE_FIRST_ROW + CANDIDATE_ROW_STEP * static_cast<float>(i);
    drawUiImage(CANDIDATE_NAME_X, y, nameRectOf(c).v);
    drawUnitGauges(CANDIDATE_NAME_X, y + 24.0f, c->record.side, c->record.hp, c->record.hpMax);
    if (i == g_targetCursor.index) drawUiImage(CANDIDATE_ARROW_X, y, MENU_CURSOR_RECT);
  }
}

void drawUnitNameLabel(float x, float y, const float* nameRect) {
  drawTranslucentFrame(x, y, NAME_FRAME);
  drawImage(x + roundHalfAway((NAME_BOX_WIDTH - rectWidth(nameRect)) / 2.0f), y + 5.0f, nameRect,
            UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

void drawUnitGauges(float x, float y, uint32_t side, int32_t value, int32_t maximum) {
  drawGaugeBar(x, y, GAUGE_BACK, GAUGE_FILL_LEFT,
               side == SIDE_PARTY ? GAUGE_FILL_PARTY_TOP : GAUGE_FILL_FOE_TOP, GAUGE_LENGTH, value,
               maximum);
}

float gaugeFill(int32_t value, int32_t maximum, float length) {
  // Guards the division: a maximum of zero or less gives an empty bar. Otherwise 30 of 120 on a
  // length of 140 fills 35.
  if (maximum <= 0) return 0.0f;
  return static_cast<float>(value) / static_cast<float>(maximum) * length;
}

void drawGaugeBar(float x, float y, const float* background, float fillLeft, float fillTop,
                  float length, int32_t value, int32_t maximum) {
  const float fill = gaugeFill(value, maximum, length);
  drawUiImage(x, y, background);
  // The source rectangle itself is cut to the filled length, so the bar is cropped at its right
  // end and not squeezed. The background is drawn first to stay beneath it.
  const float rect[4] = {fillLeft, fillTop, fillLeft + fill, fillTop + GAUGE_FILL_HEIGHT};
  drawUiImage(x, y, rect);
}

void walkOffDown(BattleUnit* unit) {
  unit->heading = 270.0f;
  unit->position.z -= SWAP_WALK_STEP;
  requestSound(SOUND_WALK, 1);
  // A unit at z -17 needs two calls: -17.5 is still above the limit, -18 is not.
  if (unit->position.z > SWAP_EXIT_Z) return;
  // The record must be written back before alive is cleared, so that the unit's values are kept
  // when it leaves.
  writeBackUnitRecord(unit->record);
  unit->alive = 0;
}

void walkBackHome(BattleUnit* unit) {
  unit->heading = 90.0f;
  unit->position.z += SWAP_WALK_STEP;
  requestSound(SOUND_WALK, 1);
  // Only z changes on the way, so the unit must already stand in its home column. With home at z
  // -10, a step from -11 to -10.5 leaves 0.5, which counts as arrived, and the copy removes the
  // remainder.
  if (groundDistance(unit->position, unit->home) > HOME_REACH) return;
  unit->position = unit->home;
  unit->state = holdUnitIdle;
}
