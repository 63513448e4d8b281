/*
 * Takes a spell from the menu to its effect on the units. The menu states work on g_spellMenu and
 * store the choice in unit->spell; a target cursor or a yes/no prompt then leads to castSpell.
 * That pays the MP and starts a visual, and finishSpellEffect holds the caster until the effect
 * tasks are gone before anything is applied. Attack spells are settled from the pendingDamage left
 * on the units, other spells from the caster's target or candidates. endTurnWhenUnitsIdle closes
 * the action once no other unit is busy.
 */
#include "battle/magic.h"

#include "battle/battle_menu.h"
#include "state/clamped.h"
#include "battle/display.h"
#include "battle/melee.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "render/digits.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/records.h"

SpellMenu g_spellMenu;

namespace {

constexpr uint32_t TRANSLUCENT = 0x64FFFFFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr int32_t SPELL_CATEGORY_NO_TARGET = 3;  // no spell has it
constexpr float GRID_X = 0, GRID_Y = 346;
constexpr float GRID_FRAME[4] = {0, 739, 640, 855};
constexpr float CELL_X = 20, CELL_Y = 366, COLUMN_STEP = 210, ROW_STEP = 22, ARROW_DX = 14;
constexpr float EMPTY_CELL[4] = {514, 543, 663, 563};
constexpr float PAGE_SLASH[4] = {759, 29, 766, 41};
constexpr float INFO_Y = 312;
constexpr float PROMPT_X = 2, PROMPT_Y = 120;
constexpr float PROMPT_TITLE[4] = {167, 891, 323, 911};
constexpr float REFUSAL_Y = 120;
constexpr float POISON_CURED[4] = {1040, 376, 1080, 396};
constexpr float PARALYSIS_CURED[4] = {1083, 376, 1144, 396};
constexpr float DEFENCE_UP[4] = {1147, 376, 1232, 396};
constexpr float SPELL_DEFENCE_UP[4] = {1147, 398, 1232, 418};
constexpr float BOTH_UP[4] = {1375, 567, 1454, 587};

constexpr auto LEVEL_SHORT_LINE = glyphs::codesOf(U"まだレベルがたりない！");
constexpr auto MP_SHORT_LINE = glyphs::codesOf(U"MPがたりない");
static_assert(LEVEL_SHORT_LINE.size() == 11 && MP_SHORT_LINE.size() == 7);

// A template because each line is an array of its own length, 11 and 7 codes here. The fail sound
// comes first, so the player gets an answer even when no window opens.
template <size_t N>
void showRefusal(const std::array<uint32_t, N>& line) {
  requestSound(SOUND_FAIL, 0);
  if (MessageWindowWork* w =
          openMessageWindow(REFUSAL_Y, MESSAGE_CLOSE_BATTLE, MESSAGE_FRAME_BATTLE, TRANSLUCENT))
    queueMessageLine(w, line);
}

// An index outside the grid reads as an empty cell, which spellRecordOf in turn maps to null, so
// callers need only one null test.
int32_t spellInCell(const SpellMenu* menu, int32_t cell) {
  return cell >= 0 && cell < SPELL_CELL_COUNT ? menu->cells[cell] : SPELL_CELL_EMPTY;
}

void showLabel(const platform::Vec3& position, const float* label) {
  showRisingLabel(position, label[0], label[1], label[2], label[3]);
}

// An effect on every candidate the caster's visual filled in.
template <typename Effect>
void forEachCandidate(BattleUnit* caster, Effect effect) {
  // Entries can be null and are skipped; the list must have been filled by the visual before an
  // effect runs over it.
  for (BattleUnit* c : caster->candidates)
    if (c) effect(c);
}

void halveDefence(BattleUnit* u, const float* label) {
  halveStat(u->position, &u->defenceBonus, u->record.defence, label);
}

void halveSpellDefence(BattleUnit* u, const float* label) {
  halveStat(u->position, &u->spellDefenceBonus, u->record.spellDefence, label);
}

void drawSpellTargetState(const BattleUnit* unit) {
  drawTargetChoice(unit);
  drawSpellMenu(unit);
}

// The prompt is drawn after the menu so that it lies on top.
void drawSpellPromptState(const BattleUnit* unit) {
  drawSpellMenu(unit);
  drawSpellAllTargetsPrompt(unit);
}

}  // namespace

const SpellRecord* spellRecordOf(int32_t spellId) {
  return spellId >= 0 && spellId < static_cast<int32_t>(SPELL_COUNT) ? &g_spellTable[spellId] : nullptr;
}

// Makes the same level and MP tests as chooseBattleSpell, which needs them apart to name the
// reason. Change both together, or tactics and the menu will disagree on what can be cast.
uint32_t canCastSpell(const BattleUnit* unit, int32_t spellId) {
  const SpellRecord* spell = spellRecordOf(spellId);
  if (!spell) return 0;
  return unit->record.level >= spell->levelNeeded && unit->record.mp >= spell->mpCost ? 1 : 0;
}

void spendSpellMp(CharacterRecord* record, int32_t spellId) {
  const SpellRecord* spell = spellRecordOf(spellId);
  if (!spell) return;
  record->mp = subtractClamped(record->mp, spell->mpCost);
  // The cast itself isn't refused for lack of MP: with 3 MP and a cost of 5 the record ends at 0.
  // Callers must test the cost beforehand.
  if (record->mp < 1) record->mp = 0;
}

void castSpell(BattleUnit* caster) {
  spendSpellMp(&caster->record, caster->spell);
  // Installed before the spell is looked up, so an id outside the table still passes through
  // finishSpellEffect, does nothing there and ends the turn instead of leaving the caster stuck.
  caster->state = finishSpellEffect;
  const SpellRecord* spell = spellRecordOf(caster->spell);
  if (!spell) return;
  // Selects by the visual's effect id, whereas applySpellEffect selects by the spell id; a new
  // spell has to be covered in both places.
  switch (spell->effectId) {
    case 0:
      spawnSingleProjectile(caster);
      break;
    case 1:
      spawnProjectileRing3(caster);
      break;
    case 2:
      spawnProjectileRing6(caster);
      break;
    case 3:
    case 5:
    case 7:
    case 9:
    case 11:
    case 12:
      spawnTargetSparkle(caster);
      break;
    case 4:
    case 6:
    case 8:
    case 10:
    case 13:
    case 14:
    case 15:
      spawnSideSparkles(caster);
      break;
    default:
      break;
  }
}

void finishSpellEffect(BattleUnit* caster) {
  // Nothing is applied while an effect task lives, so all units struck by a spell react in the
  // same frame, after the last projectile is gone.
  if (areEffectTasksAlive()) return;
  const SpellRecord* spell = spellRecordOf(caster->spell);
  // An unknown spell takes the else branch, where applySpellEffect returns at once.
  if (spell && spell->category == SPELL_ATTACK)
    applyPendingSpellDamage();
  else
    applySpellEffect(caster);
  caster->state = endTurnWhenUnitsIdle;
}

void endTurnWhenUnitsIdle(BattleUnit* caster) {
  // Units just struck are in recoverFromHit; the wait keeps the action from ending while they are
  // still busy.
  if (isOtherUnitBusy(caster)) return;
  caster->state = finishUnitAction;
}

void applyPendingSpellDamage() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    // Written as a negated comparison so that a NaN is skipped too, along with zero and negative
    // damage.
    if (!u || !(u->pendingDamage > 0.0f)) continue;
    // The pop-up shows what is taken: the rounded damage.
    const int32_t taken = roundToInt(u->pendingDamage);
    // HP stops at 0 while the pop-up keeps the full amount: 12.6 damage on 10 HP shows 13 and
    // leaves 0. Damage that rounds to 0 takes nothing but still plays the hit reaction.
    u->record.hp = subtractClamped(u->record.hp, taken);
    if (u->record.hp < 1) u->record.hp = 0;
    u->state = recoverFromHit;
    // 315 degrees equals -45, so both branches tilt by the same amount in opposite directions,
    // chosen by which half circle the unit faces.
    u->tiltX = u->heading >= 0.0f && u->heading <= 180.0f ? 315.0f : 45.0f;
    u->hitTimer = HIT_POSE_FRAMES;
    requestSound(SOUND_HIT, 0);
    showDamageNumber(u->position, static_cast<float>(taken), DIGIT_SET_DAMAGE);
    // Cleared once it is taken, or the next attack spell would charge the same damage again.
    u->pendingDamage = 0.0f;
  }
}

void applySpellEffect(BattleUnit* caster) {
  const SpellRecord* spell = spellRecordOf(caster->spell);
  if (!spell) return;
  BattleUnit* t = caster->target;
  const int32_t power = spell->power;
  // The power field has two readings: an amount for the healing spells and a mask of status bits
  // for the cures.
  const uint32_t bits = static_cast<uint32_t>(power);
  // One-target spells act on the caster's target and skip a null one; the others run over its
  // candidates. Ids 0 to 2 fall to the default and change nothing.
  switch (caster->spell) {
    case 3:
    case 5:
      if (t) healUnit(t, power);
      break;
    case 4:
    case 6:
      forEachCandidate(caster, [&](BattleUnit* u) { healUnit(u, power); });
      break;
    case 7:
      if (t) cureStatusBits(t, bits, POISON_CURED);
      break;
    case 9:
      if (t) cureStatusBits(t, bits, PARALYSIS_CURED);
      break;
    case 8:
      forEachCandidate(caster, [&](BattleUnit* u) { cureStatusBits(u, bits, POISON_CURED); });
      break;
    case 10:
      forEachCandidate(caster, [&](BattleUnit* u) { cureStatusBits(u, bits, PARALYSIS_CURED); });
      break;
    case 11:
      if (t) halveDefence(t, DEFENCE_UP);
      break;
    case 12:
      if (t) halveSpellDefence(t, SPELL_DEFENCE_UP);
      break;
    case 13:
      forEachCandidate(caster, [](BattleUnit* u) { halveDefence(u, DEFENCE_UP); });
      break;
    case 14:
      forEachCandidate(caster, [](BattleUnit* u) { halveSpellDefence(u, SPELL_DEFENCE_UP); });
      break;
    case 15:
      forEachCandidate(caster, [](BattleUnit* u) {
        halveDefence(u, BOTH_UP);
        halveSpellDefence(u, BOTH_UP);
      });
      break;
    default:
      break;
  }
}

void healUnit(BattleUnit* unit, int32_t amount) {
  CharacterRecord& r = unit->record;
  // The heal is cut to what is missing, so the number shown is what was gained: 30 on a unit at 90
  // of 100 adds and shows 10, and a unit at full HP shows 0. The 64-bit difference can't overflow.
  const int64_t missing = int64_t{r.hpMax} - r.hp;
  if (amount > missing) amount = clampToInt32(missing);
  r.hp = addClamped(r.hp, amount);
  if (r.hp > r.hpMax) r.hp = r.hpMax;
  showDamageNumber(unit->position, static_cast<float>(amount), DIGIT_SET_RECOVERY);
}

void cureStatusBits(BattleUnit* unit, uint32_t bits, const float* label) {
  // Only the given bits are cleared, so other ailments stay. The label shows even when none of the
  // bits was set.
  unit->record.status &= ~bits;
  showLabel(unit->position, label);
}

// Despite the name, the stat is left as it is; its half becomes the bonus. The bonus is replaced,
// not added to, so a repeat does not stack: a stat of 40 gives 20 however often the spell is cast.
void halveStat(const platform::Vec3& position, float* bonus, float stat, const float* label) {
  *bonus = stat / 2.0f;
  showLabel(position, label);
}

// A state of its own, so the reset happens once per opening: backing out of the target cursor or
// the prompt returns to runSpellMenu with page and cursor kept.
void openSpellMenu(BattleUnit* unit) {
  SpellMenu& m = g_spellMenu;
  m.cursor = PagedGridCursor{0, 0, 0, SPELL_PAGE_COUNT};
  m.yesNo = 0;
  // Cell i holds spell id i; cells beyond the table are marked empty.
  for (int32_t i = 0; i < SPELL_CELL_COUNT; ++i)
    m.cells[i] = i < static_cast<int32_t>(SPELL_COUNT) ? i : SPELL_CELL_EMPTY;
  unit->state = runSpellMenu;
}

void runSpellMenu(BattleUnit* unit) {
  const int32_t r = handleSpellMenuKeys(&g_spellMenu);
  // -1 leaves the menu, with the command and its cursor back at the first entry; 1 picks the cell
  // under the cursor; any other result keeps the menu running.
  if (r == -1) {
    g_commandCursor = 0;
    unit->command = 0;
    unit->state = runCommandMenu;
  } else if (r == 1) {
    chooseBattleSpell(unit);
  }
}

int32_t handleSpellMenuKeys(SpellMenu* menu) {
  return stepPagedGrid(&menu->cursor, SPELL_GRID_COLUMNS, SPELL_GRID_ROWS);
}

void chooseBattleSpell(BattleUnit* unit) {
  const PagedGridCursor& c = g_spellMenu.cursor;
  const int32_t id = spellInCell(&g_spellMenu, spellGridCell(c.page, c.column, c.row));
  const SpellRecord* spell = spellRecordOf(id);
  if (!spell) {
    requestSound(SOUND_FAIL, 0);
    return;
  }
  // Stored before the checks because the target step reads the spell back from the unit. A refusal
  // leaves it set but does not touch the state, so the menu stays open for another choice.
  unit->spell = id;
  // The level is tested first, so a unit short of both level and MP sees only the level message.
  if (unit->record.level < spell->levelNeeded) {
    showRefusal(LEVEL_SHORT_LINE);
  } else if (unit->record.mp < spell->mpCost) {
    showRefusal(MP_SHORT_LINE);
  } else if (spell->category == SPELL_CATEGORY_NO_TARGET) {
    chooseSpellKind3(unit);
  } else {
    chooseSpellTargets(unit);
  }
}

void chooseSpellTargets(BattleUnit* unit) {
  const SpellRecord* spell = spellRecordOf(unit->spell);
  if (!spell) return;
  // A spell for several units has no target cursor. Its prompt starts on 0, the answer that goes
  // back, so a stray confirm doesn't cast.
  if (spell->targetCount > 1) {
    g_spellMenu.yesNo = 0;
    unit->state = confirmSpellAllTargets;
    return;
  }
  // The index starts over because the new list may be shorter than the last one. Attack spells
  // list the monsters, all others the party.
  g_targetCursor.index = 0;
  const int32_t count =
      collectTargetsOfSide(unit, spell->category == SPELL_ATTACK ? SIDE_MONSTERS : SIDE_PARTY);
  g_targetCursor.count = count;
  // With nobody to aim at, the unit stays in its current state and the menu remains.
  if (count > 0) unit->state = chooseSpellTarget;
}

void chooseSpellKind3(BattleUnit* unit) {
  g_spellMenu.yesNo = 0;
  unit->state = confirmSpellAllTargetsAlt;
}

// The first state is the way back and the second follows a chosen target. castSpell thus serves as
// a unit state here, while the yes/no prompt calls it directly.
void chooseSpellTarget(BattleUnit* unit) { runTargetCursor(unit, runSpellMenu, castSpell); }

void confirmSpellAllTargets(BattleUnit* unit) {
  if (!menuCursorStep(&g_spellMenu.yesNo, 2)) return;
  if (g_spellMenu.yesNo == 1)
    castSpell(unit);
  else
    unit->state = runSpellMenu;
}

// Same behaviour under a second function, because views are registered per state function: this
// one gets a row without VIEW_CHOOSING.
void confirmSpellAllTargetsAlt(BattleUnit* unit) { confirmSpellAllTargets(unit); }

void drawSpellMenu(const BattleUnit* unit) { drawBattleSpellGrid(&g_spellMenu, unit); }

void drawBattleSpellGrid(const SpellMenu* menu, const BattleUnit* unit) {
  const PagedGridCursor& c = menu->cursor;
  drawTintedFrame(GRID_X, GRID_Y, GRID_FRAME, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
  for (int32_t r = 0; r < SPELL_GRID_ROWS; ++r)
    for (int32_t col = 0; col < SPELL_GRID_COLUMNS; ++col) {
      const float x = CELL_X + COLUMN_STEP * static_cast<float>(col);
      const float y = CELL_Y + ROW_STEP * static_cast<float>(r);
      const SpellRecord* spell = spellRecordOf(spellInCell(menu, spellGridCell(c.page, col, r)));
      if (spell) {
        // Only the level dims a name. A spell drawn in full white can still be refused for lack of
        // MP, which shows in the info line instead.
        const uint32_t colour = spell->levelNeeded <= unit->record.level ? WHITE : TRANSLUCENT;
        drawImage(x, y, imageRectOf(spell->nameRect).v, UI_SHEET_SIZE, UI_SHEET_SIZE, colour, g_uiAtlas);
      } else {
        drawImage(x, y, EMPTY_CELL, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
      }
      // The info line is drawn for whichever cell the cursor is on, even an empty one.
      if (col == c.column && r == c.row) {
        drawUiImage(x - ARROW_DX, y, MENU_CURSOR_RECT);
        drawSpellInfo(0, INFO_Y, c.page, col, r, unit->record.mp, TRANSLUCENT);
      }
    }
  // Pages count from 0 inside and from 1 on screen: page 0 of 2 reads 1 / 2.
  drawSmallNumber(6, GRID_Y + 2, c.page + 1);
  drawUiImage(30, GRID_Y + 2, PAGE_SLASH);
  drawSmallNumber(54, GRID_Y + 2, c.pageCount);
}

void drawSpellAllTargetsPrompt(const BattleUnit*) {
  drawBattleYesNo(PROMPT_X, PROMPT_Y, g_spellMenu.yesNo, PROMPT_TITLE);
}

void registerSpellCommand() {
  g_commandStarts[COMMAND_SPELL] = [](BattleUnit* unit) { unit->state = openSpellMenu; };
  constexpr uint32_t MENU = VIEW_OVERLAYS | VIEW_CHOOSING;
  registerUnitStateView(openSpellMenu, MENU, drawSpellMenu);
  registerUnitStateView(runSpellMenu, MENU, drawSpellMenu);
  registerUnitStateView(chooseSpellTarget, MENU | VIEW_ZOOM, drawSpellTargetState);
  registerUnitStateView(confirmSpellAllTargets, MENU, drawSpellPromptState);
  registerUnitStateView(confirmSpellAllTargetsAlt, VIEW_OVERLAYS, drawSpellPromptState);
  // From the cast on, the states have no draw function and lose the overlay and choosing flags, so
  // the menu is gone while the visual plays.
  registerUnitStateView(castSpell, VIEW_ZOOM, nullptr);
  registerUnitStateView(finishSpellEffect, VIEW_ZOOM, nullptr);
  registerUnitStateView(endTurnWhenUnitsIdle, VIEW_ZOOM, nullptr);
}
