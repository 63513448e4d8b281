/*
 * Runs guard and the warp attack as chains of unit states: each handler does one frame's work and
 * moves on by writing unit->state. Guard goes from its prompt through startGuard to a timed banner
 * and finishUnitAction. The warp attack picks a foe, hands over to the battle camera, then hides,
 * appears, swings, waits, hides again and lands. Its states share unit->counter, so whoever enters
 * a hiding, swinging or waiting state must load the counter first. Two cell searches, one around
 * the foe and one over the inner arena, decide where the attacker stands.
 */
#include "battle/guard_warp.h"

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/battle.h"
#include "battle/battle_camera.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/melee.h"
#include "battle/popups.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/util.h"
#include "field/grid.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "sound/sound.h"

namespace {

constexpr auto SURROUNDED_LINE = glyphs::codesOf(U"敵に近づける場がない！");
static_assert(SURROUNDED_LINE.size() == 11);
constexpr float PROMPT_X = 2, PROMPT_Y = 120;
constexpr float GUARD_TITLE[4] = {899, 411, 1014, 431};
constexpr float GUARD_MESSAGE[4] = {1106, 542, 1228, 562};
constexpr float SURROUNDED_MESSAGE_Y = 120;
// Twelve centres 2 apart starting at -11 end at -11 + 2 * 11 = 11, so the inner block is symmetric
// about the origin on both axes.
constexpr float INNER_FIRST = -11.0f, INNER_STEP = 2.0f;
constexpr int INNER_CELLS = 12;

// The eight neighbours of a cell, 18 cells to a row, with the heading from
// the cell toward each.
struct Neighbour {
  int32_t offset;
  float heading;
};
// Adding 18 moves one row down (heading 270) and adding 1 moves one column right (heading 0); the
// diagonals combine both, as in -19 = -18 - 1 for heading 135.
constexpr Neighbour NEIGHBOURS[8] = {{-19, 135}, {-18, 90}, {-17, 45}, {-1, 180},
                                     {1, 0},     {17, 225}, {18, 270}, {19, 315}};

uint32_t unitCell(const BattleUnit* unit) {
  return getArenaCellIndex(unit->position.x, unit->position.z);
}

// The neighbour's cell, or ARENA_NO_CELL off the grid.
uint32_t neighbourCell(uint32_t cell, int32_t offset) {
  // Signed 64-bit arithmetic keeps a step above the first row negative: cell 5 with offset -19
  // gives -14 and so ARENA_NO_CELL, where unsigned arithmetic would wrap to a huge index.
  const int64_t n = static_cast<int64_t>(cell) + offset;
  return n < 0 || n >= ARENA_CELL_COUNT ? ARENA_NO_CELL : static_cast<uint32_t>(n);
}

// One frame out of sight: 1 when the counter has run out.
uint32_t parkOneFrame(BattleUnit* unit) {
  // The position is overwritten on every call, so the caller has to place the unit again once this
  // returns 1. A counter of 20 returns 1 on the twentieth call.
  unit->position.x = WARP_PARK;
  unit->position.z = WARP_PARK;
  unit->counter -= 1;
  return unit->counter > 0 ? 0 : 1;
}

}  // namespace

void confirmGuard(BattleUnit* unit) {
  if (!menuCursorStep(&g_guardChoice, 2)) return;
  // Answer 0 goes back to the command menu and answer 1 guards.
  if (g_guardChoice == 0)
    unit->state = runCommandMenu;
  else
    startGuard(unit);
}

void startGuard(BattleUnit* unit) {
  // The bonus is assigned, not added, so guarding again does not stack: a defence of 30 gives 10
  // each time.
  unit->guardBonus = unit->record.defence / 3.0f;
  unit->waitFrames = GUARD_MESSAGE_FRAMES;
  unit->state = showGuardMessage;
}

void showGuardMessage(BattleUnit* unit) {
  unit->waitFrames -= 1;
  // The confirm key zeroes the wait before the test below, so the banner ends in the same frame as
  // the key press.
  if (confirmKeyPressed()) unit->waitFrames = 0;
  if (unit->waitFrames > 0) return;
  unit->waitFrames = 0;
  unit->state = finishUnitAction;
}

void drawGuardPrompt(const BattleUnit*) { drawBattleYesNo(PROMPT_X, PROMPT_Y, g_guardChoice, GUARD_TITLE); }

void drawGuardMessage(const BattleUnit* unit) { drawUnitNameBanner(unit, GUARD_MESSAGE); }

void chooseWarpAttackTarget(BattleUnit* unit) {
  runTargetCursor(unit, runCommandMenu, beginWarpAttack);
}

void showSurroundedMessage() {
  if (MessageWindowWork* w = openMessageWindow(SURROUNDED_MESSAGE_Y, MESSAGE_CLOSE_BATTLE,
                                               MESSAGE_FRAME_BATTLE, MESSAGE_TINT_TRANSLUCENT))
    queueMessageLine(w, SURROUNDED_LINE);
}

void beginWarpAttack(BattleUnit* unit) {
  if (!unit->target) {
    unit->state = chooseWarpAttackTarget;
    return;
  }
  // Tested before the camera moves, so a refusal costs nothing and the player can pick another
  // foe. appearBesideTarget looks again, because the cells may have filled up by then.
  if (isUnitSurrounded(unit->target)) {
    unit->state = chooseWarpAttackTarget;
    showSurroundedMessage();
    return;
  }
  unit->state = startWarpAttackHandOver;
}

void startWarpAttackHandOver(BattleUnit* unit) {
  // From here the battle's own state drives the camera while the unit idles. Without a live battle
  // the unit keeps this state and tries again on its next call.
  BattleState* b = liveBattleState();
  if (!b) return;
  b->state = lowerBattleCamera;
  unit->state = waitForCamera;
}

// Deliberately empty: the unit stays here until other code writes its state.
void waitForCamera(BattleUnit*) {}

void startWarpAttack(BattleUnit* unit) {
  unit->counter = WARP_HIDE_FRAMES;
  requestSound(SOUND_WARP, 0);
  unit->state = hideWarpAttacker;
}

void hideWarpAttacker(BattleUnit* unit) {
  if (!parkOneFrame(unit)) return;
  requestSound(SOUND_WARP, 0);
  unit->state = appearBesideTarget;
}

// A foe that has no free cell beside it by now (or is gone) costs the strike:
// the attacker says so and comes back without one.
void appearBesideTarget(BattleUnit* unit) {
  const BattleUnit* t = unit->target;
  // Real headings are 0 or more, so -1 can stand for both a missing target and a ring with no free
  // cell. Past the test below t is therefore never null.
  const float h = t ? pickFreeNeighbourHeading(t) : -1.0f;
  if (h < 0.0f) {
    showSurroundedMessage();
    unit->counter = WARP_HIDE_FRAMES;
    unit->state = hideWarpAttackerAgain;
    return;
  }
  float x, z;
  // A diagonal neighbour is farther away than a straight one, about 2.83 against 2 for centres 2
  // apart, so the step length depends on the heading.
  polarOffset(&x, &z, t->position.x, t->position.z, h, stepLengthForHeading(h));
  roundPosition(&unit->position.x, &unit->position.z, x, z);
  if (groundDistance(unit->position, t->position) < MELEE_REACH) {
    unit->counter = SWING_FRAMES;
    // The drawn heading points from the foe to the attacker, so the attacker needs the reverse:
    // standing at 90 from the foe, it must face 270.
    unit->heading = bearingDegrees(unit->position.x, unit->position.z, t->position.x, t->position.z);
    unit->state = swingWarpAttackBack;
  } else {
    // Out of melee reach after the placement: the attacker leaves again without a swing or a
    // message.
    unit->counter = WARP_HIDE_FRAMES;
    unit->state = hideWarpAttackerAgain;
  }
}

void swingWarpAttackBack(BattleUnit* unit) {
  if (swingBackStep(unit)) unit->state = swingWarpAttackForward;
}

void swingWarpAttackForward(BattleUnit* unit) {
  if (!swingForwardStep(unit)) return;
  unit->counter = WARP_HIDE_FRAMES;
  unit->state = waitAfterWarpAttack;
  // A strike that returns 0 shows the miss label at the attacker's position, not the foe's.
  if (!strikeTarget(unit))
    showRisingLabel(unit->position, WARP_MISS_LABEL[0], WARP_MISS_LABEL[1], WARP_MISS_LABEL[2],
                    WARP_MISS_LABEL[3]);
}

void waitAfterWarpAttack(BattleUnit* unit) {
  // The counter stops at 0 instead of going negative, because the wait can outlast it: the unit
  // leaves only when the pause is over and no other unit is acting.
  if (unit->counter > 0) unit->counter -= 1;
  if (unit->counter > 0 || isOtherUnitActing(unit)) return;
  unit->counter = WARP_HIDE_FRAMES;
  requestSound(SOUND_WARP, 0);
  unit->state = hideWarpAttackerAgain;
}

void hideWarpAttackerAgain(BattleUnit* unit) {
  if (!parkOneFrame(unit)) return;
  unit->counter = 0;
  // The unit is still parked off the arena during this search, so the cell it attacked from is not
  // held by the unit itself.
  pickRandomFreeArenaPosition(&unit->position.x, &unit->position.z);
  requestSound(SOUND_WARP, 0);
  unit->state = endWarpAttack;
}

void endWarpAttack(BattleUnit* unit) { unit->state = finishUnitAction; }

uint32_t isArenaCellBlocked(uint32_t cell) {
  return isArenaCellBarred(cell) || isUnitOnArenaCell(cell) ? 1 : 0;
}

uint32_t isUnitSurrounded(const BattleUnit* unit) {
  const uint32_t c = unitCell(unit);
  if (c >= ARENA_NO_CELL) return 1;
  for (const Neighbour& n : NEIGHBOURS)
    if (!isArenaCellBlocked(neighbourCell(c, n.offset))) return 0;
  return 1;
}

float pickFreeNeighbourHeading(const BattleUnit* unit) {
  const uint32_t c = unitCell(unit);
  if (c >= ARENA_NO_CELL) return -1.0f;
  float headings[8];
  int free = 0;
  for (int i = 0; i < 8; ++i) {
    // Blocked directions keep -1, below every real heading including 0. The descending sort
    // therefore moves the free ones to the front, and an index below `free` hits one of them: with
    // 0 and 90 free the list starts 90, 0, -1.
    headings[i] = -1.0f;
    if (!isArenaCellBlocked(neighbourCell(c, NEIGHBOURS[i].offset))) {
      headings[i] = NEIGHBOURS[i].heading;
      ++free;
    }
  }
  if (free == 0) return -1.0f;
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j)
      if (headings[j] > headings[i]) {
        const float t = headings[i];
        headings[i] = headings[j];
        headings[j] = t;
      }
  return headings[randomBelow(free)];
}

uint32_t isOtherUnitActing(const BattleUnit* unit) { return isOtherUnitBusy(unit); }

uint32_t isArenaPositionTaken(float x, float z) { return isUnitOnCell(x, z); }

uint32_t pickRandomFreeArenaPosition(float* x, float* z) {
  struct Position {
    float x, z;
    uint32_t taken;
  };
  Position list[WARP_RETURN_POSITIONS];
  int free = 0;
  for (int r = 0; r < INNER_CELLS; ++r)
    for (int c = 0; c < INNER_CELLS; ++c) {
      Position& p = list[r * INNER_CELLS + c];
      p.x = INNER_FIRST + INNER_STEP * static_cast<float>(c);
      // Rows run from the top down: row 0 has z = 11 and row 11 has z = 11 - 22 = -11.
      p.z = -INNER_FIRST - INNER_STEP * static_cast<float>(r);
      p.taken = isArenaPositionTaken(p.x, p.z);
      if (!p.taken) ++free;
    }
  if (free == 0) return 0;
  // Sorting on the taken flag brings the free positions to the front, so a draw below `free` can't
  // pick an occupied one: with 8 taken, indices 0 to 135 are free.
  for (int i = 0; i < WARP_RETURN_POSITIONS; ++i)
    for (int j = i + 1; j < WARP_RETURN_POSITIONS; ++j)
      if (list[i].taken > list[j].taken) {
        const Position t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
  const Position& p = list[randomBelow(free)];
  *x = p.x;
  *z = p.z;
  return 1;
}

void registerGuardAndWarpCommands() {
  g_commandStarts[COMMAND_GUARD] = [](BattleUnit* unit) { unit->state = confirmGuard; };
  g_commandStarts[COMMAND_WARP_ATTACK] = [](BattleUnit* unit) {
    startTargetCommand(unit, chooseWarpAttackTarget);
  };
  constexpr uint32_t CHOOSING = VIEW_OVERLAYS | VIEW_CHOOSING;
  registerUnitStateView(confirmGuard, CHOOSING, drawGuardPrompt);
  registerUnitStateView(showGuardMessage, CHOOSING, drawGuardMessage);
  registerUnitStateView(chooseWarpAttackTarget, VIEW_OVERLAYS | VIEW_ZOOM, drawTargetChoiceOverMenu);
  // These states share one view and draw nothing of their own; a state added to the sequence needs
  // a row here to get the same view.
  for (UnitStateFn s : {hideWarpAttacker, appearBesideTarget, swingWarpAttackBack,
                        swingWarpAttackForward, waitAfterWarpAttack, hideWarpAttackerAgain,
                        endWarpAttack})
    registerUnitStateView(s, VIEW_WARP, nullptr);
}
