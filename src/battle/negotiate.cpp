/*
 * Drives talks with a monster as a chain of unit states: a target is picked, a menu option runs,
 * and the outcome decides who acts next. Cursors live in the negotiating unit, the running offer
 * in g_recruitOffer, and the marks for release on the roster entries. Once the monster agrees to
 * go, sendTargetAway gives it a walking state and parks the unit in negotiateEndTurn until the
 * monster is no longer alive. Joining writes the roster only at the end of that walk, so room must
 * be made before it starts.
 */
#include "battle/negotiate.h"

#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/display.h"
#include "battle/escape.h"
#include "battle/state_views.h"
#include "battle/team_switch.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/util.h"
#include "render/digits.h"
#include "render/glyph_codes.h"
#include "render/menu_widgets.h"
#include "render/message_window.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

RecruitOffer g_recruitOffer;

namespace {

constexpr uint32_t TRANSLUCENT = 0x64FFFFFF;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr int32_t REFUSAL_LINES = 3;
// Bounds of the success draw in rollRecruit: 1 in 6 unless the unit's level is higher, then 1 in
// 2.
constexpr int32_t DIE_NOT_HIGHER = 6, DIE_HIGHER = 2;
constexpr float JOIN_HEADING = 270.0f;
constexpr float MENU_X = 2, MENU_Y = 120;
constexpr float NEGOTIATE_FRAME[4] = {958, 1557, 1088, 1705};
constexpr float NEGOTIATE_TITLE[4] = {1013, 634, 1073, 653};
constexpr float OPTION_IMAGES[NEGOTIATE_OPTIONS][4] = {
    {1350, 456, 1409, 475}, {1075, 633, 1134, 654}, {1136, 633, 1176, 653}, {709, 1071, 747, 1091}};
constexpr float OFFER_FRAME[4] = {642, 1336, 738, 1387};
constexpr float MONEY_FRAME[4] = {642, 1283, 738, 1334};
constexpr float MONEY_LABEL[4] = {740, 1367, 780, 1387};
constexpr float OFFER_WIDTH = 96;
constexpr float ANSWER_YES[4] = {301, 620, 340, 638};
constexpr float ANSWER_NO[4] = {241, 620, 299, 639};
constexpr float GIVE_UP_FRAME[4] = {642, 1551, 831, 1651};
constexpr float GIVE_UP_TITLE[4] = {767, 181, 871, 199};
constexpr float GIVE_UP_OPTIONS[2][4] = {{1827, 507, 1986, 527}, {1847, 530, 1969, 549}};
constexpr float GIVE_UP_CONFIRM_TITLE[4] = {1827, 530, 1969, 549};
constexpr float HELP_FRAME[4] = {0, 857, 640, 889};
constexpr float HELP_FRAME_Y = 312;
constexpr float RELEASE_HELP[4] = {1535, 561, 1835, 582};
constexpr float RELEASE_HELP_Y = 316;

constexpr auto PRESS_REFUSED_LINE = glyphs::codesOf(U"いやなこった！");
constexpr auto NO_MONEY_LINE = glyphs::codesOf(U"お金がたりない");
constexpr auto JOINED_LINE = glyphs::codesOf(U"が仲間になった！");
constexpr auto ROSTER_FULL_LINE = glyphs::codesOf(U"仲間がいっぱいで　つれていけない！");
constexpr auto JOINED_AFTER_RELEASE_LINE = glyphs::codesOf(U"が新しい仲間だ！");
static_assert(PRESS_REFUSED_LINE.size() == 7 && NO_MONEY_LINE.size() == 7);
static_assert(JOINED_LINE.size() == 8 && JOINED_AFTER_RELEASE_LINE.size() == 8);
static_assert(ROSTER_FULL_LINE.size() == 17);

void say(const uint32_t* codes, size_t count) {
  // Without a message window the line is dropped and the talk goes on silently.
  if (MessageWindowWork* w = openBattleMessage()) queueMessageLine(w, codes, count);
}

template <size_t N>
void say(const std::array<uint32_t, N>& codes) {
  say(codes.data(), N);
}

void say(const GlyphLine& line) { say(line.codes, MESSAGE_LINE_GLYPHS); }

// The talk tables of the target's monster id; null for an id past them.
int32_t talkIndex(const BattleUnit* target) {
  // A missing target gives -1 as well, and callers must test for it before they index a talk
  // table.
  return target && target->record.id < MONSTER_COUNT ? static_cast<int32_t>(target->record.id) : -1;
}

void sayTalk(const BattleUnit* target, const uint32_t* (*part)(int32_t), size_t count) {
  const int32_t i = talkIndex(target);
  if (i >= 0) say(part(i), count);
}

const uint32_t* persuadeLine(int32_t i, int32_t line) {
  return g_persuadeLines[i].data() + TALK_LINE_CODES * line;
}

// Options 1 and 2 succeed only for a unit of a higher level, then 1 in 3.
uint32_t talkSucceeds(const BattleUnit* unit, const BattleUnit* target) {
  return unit->record.level > target->record.level && randomBelow(3) == 0 ? 1 : 0;
}

void sendTargetAway(BattleUnit* unit, UnitStateFn targetState) {
  // The walking target has to clear its alive flag, or the unit would wait in negotiateEndTurn for
  // good.
  if (unit->target) unit->target->state = targetState;
  unit->state = negotiateEndTurn;
}

// Down and Up toggle a two-row cursor with sound 0; 1 when it moved.
uint32_t toggleChoice(int32_t* cursor) {
  if (!keyPressed(KEY_DOWN) && !keyPressed(KEY_UP)) return 0;
  *cursor = *cursor == 0 ? 1 : 0;
  requestSound(SOUND_PUYO, 0);
  return 1;
}

uint32_t toggleChoice(uint32_t* cursor) {
  // Any value but 1 counts as row 0, and the settled value is written back even when no key was
  // pressed.
  int32_t c = *cursor == 1 ? 1 : 0;
  const uint32_t moved = toggleChoice(&c);
  *cursor = static_cast<uint32_t>(c);
  return moved;
}

bool anyFlaggedEntry() {
  for (const RosterEntry& e : g_monsterRoster)
    if (e.inUse && e.chosen) return true;
  return false;
}

void drawNegotiateState(const BattleUnit* unit) {
  drawTargetChoice(unit);
  drawNegotiateMenu(unit);
}

void drawNegotiateTargetState(const BattleUnit* unit) {
  drawTargetChoice(unit);
  drawCentredBanner();
}

void drawRecruitOfferState(const BattleUnit*) {
  drawMessageBox1(BATTLE_MESSAGE_Y, g_recruitOffer.line);
  drawRecruitOffer(MENU_X, MENU_Y, g_recruitOffer.yesNo);
}

void drawReleaseConfirmState(const BattleUnit* unit) {
  drawReleaseGrid(unit);
  drawReleaseConfirm(unit);
}

}  // namespace

GlyphLine nameFollowedBy(const CharacterRecord& record, const uint32_t* text, size_t count) {
  GlyphLine line{};
  appendGlyphs(&line, record.nameGlyphs);  // ten codes at most, also without an end code
  appendGlyphs(&line, text, count);
  return line;
}

void chooseNegotiateTarget(BattleUnit* unit) {
  runTargetCursor(unit, runCommandMenu, openNegotiateMenu);
}

void openNegotiateMenu(BattleUnit* unit) {
  unit->optionCursor = 0;
  unit->state = runNegotiateMenu;
}

void runNegotiateMenu(BattleUnit* unit) {
  // Same order as OPTION_IMAGES, so that the row drawn under the cursor is the one that runs.
  static constexpr UnitStateFn OPTION_STATES[NEGOTIATE_OPTIONS] = {
      chooseNegotiateTarget, persuadeToLeave, pressToLeave, openRecruitOffer};
  int32_t& o = unit->optionCursor;
  if (keyPressed(KEY_ESCAPE)) {
    unit->state = chooseNegotiateTarget;
  } else if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    // The cursor wraps: from 3 a step down goes to 0, and from 0 a step up goes to 3.
    o = o + 1 > NEGOTIATE_OPTIONS - 1 ? 0 : o + 1;
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    o = o - 1 < 0 ? NEGOTIATE_OPTIONS - 1 : o - 1;
  } else if (confirmKeyPressed()) {
    if (o < 0 || o >= NEGOTIATE_OPTIONS) o = 0;
    unit->state = OPTION_STATES[o];
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void persuadeToLeave(BattleUnit* unit) {
  BattleUnit* t = unit->target;
  if (!t) {
    unit->state = runCommandMenu;
    return;
  }
  const int32_t i = talkIndex(t);
  // A failure costs nothing here: the unit returns to the menu and may try again, unlike in
  // pressToLeave, where a refusal hands over to the enemy.
  if (talkSucceeds(unit, t)) {
    sendTargetAway(unit, walkOffFleeing);
    if (i >= 0) say(persuadeLine(i, REFUSAL_LINES), TALK_LINE_CODES);
  } else {
    unit->state = runNegotiateMenu;
    // Drawn even when the monster has no talk, so the random sequence moves on alike.
    const int32_t line = randomBelow(REFUSAL_LINES);
    if (i >= 0) say(persuadeLine(i, line), TALK_LINE_CODES);
  }
}

void pressToLeave(BattleUnit* unit) {
  BattleUnit* t = unit->target;
  if (!t) {
    unit->state = runCommandMenu;
    return;
  }
  if (talkSucceeds(unit, t)) {
    sendTargetAway(unit, walkOffFleeing);
    sayTalk(t, [](int32_t i) { return g_pressLines[i].data(); }, PRESS_LINE_CODES);
    return;
  }
  // A refusal ends the unit's try: it idles, and the enemy phase starts at once if a battle is
  // live.
  unit->state = holdUnitIdle;
  say(PRESS_REFUSED_LINE);
  if (BattleState* b = liveBattleState()) startEnemyPhase(b);
}

void negotiateEndTurn(BattleUnit* unit) {
  if (unit->target && unit->target->alive) return;
  // Talking one monster away does not use up the action while others remain; an empty monster side
  // leads to finishUnitAction.
  unit->state = countUnitsOfSide(SIDE_MONSTERS) > 0 ? runCommandMenu : finishUnitAction;
}

void openRecruitOffer(BattleUnit* unit) {
  // Starts the failure count afresh. A retry goes from recruitRetryWait straight to
  // makeRecruitOffer and keeps the count, but leaving and reopening the offer loses it.
  g_recruitOffer = RecruitOffer{};
  unit->state = makeRecruitOffer;
}

void makeRecruitOffer(BattleUnit* unit) {
  RecruitOffer& o = g_recruitOffer;
  o.line = GlyphLine{};
  o.price = RECRUIT_PRICES[randomBelow(RECRUIT_PRICE_COUNT)];
  appendNumberGlyphs(&o.line, o.price);
  if (const int32_t i = talkIndex(unit->target); i >= 0)
    appendGlyphs(&o.line, g_recruitLines[i].data(), OFFER_TEXT_CODES);
  unit->state = runRecruitOffer;
  requestSound(SOUND_KURE, 0);
}

void runRecruitOffer(BattleUnit* unit) {
  // The middle branch is empty because toggleChoice has already moved the cursor and requested its
  // sound; it keeps a confirm in the same frame from being read.
  if (keyPressed(KEY_ESCAPE)) {
    unit->optionCursor = 0;
    unit->state = runNegotiateMenu;
    requestSound(SOUND_PUYO, 0);
  } else if (toggleChoice(&g_recruitOffer.yesNo)) {
  } else if (confirmKeyPressed()) {
    payRecruitPrice(unit);
  }
}

void payRecruitPrice(BattleUnit* unit) {
  RecruitOffer& o = g_recruitOffer;
  // 1 declines here, while in runGiveUpConfirm and confirmRelease 1 is the answer that goes ahead.
  if (o.yesNo == 1) {
    unit->state = backToNegotiateMenu;
    requestSound(SOUND_PUYO, 0);
  } else if (o.price <= g_gold) {
    // The gold is taken before the roll and is not returned when the roll fails. Gold equal to the
    // price is enough.
    spendGold(o.price);
    requestSound(SOUND_COIN, 0);
    rollRecruit(unit);
  } else {
    unit->state = backToNegotiateMenu;
    requestSound(SOUND_FAIL, 0);
    say(NO_MONEY_LINE);
  }
}

void backToNegotiateMenu(BattleUnit* unit) { unit->state = runNegotiateMenu; }

void rollRecruit(BattleUnit* unit) {
  const BattleUnit* t = unit->target;
  if (!t) {
    unit->state = runCommandMenu;
    return;
  }
  RecruitOffer& o = g_recruitOffer;
  const int32_t die = unit->record.level <= t->record.level ? DIE_NOT_HIGHER : DIE_HIGHER;
  // The draw is made even when success is then forced. With four failures counted, the fifth
  // payment is sure to succeed, but success only ends the haggling: two times in three the monster
  // still leaves with the money, and one time in three it agrees to join. For a unit that is not
  // of a higher level, a single early payment therefore wins the monster over 1 time in 18.
  bool success = randomBelow(die) == 0;
  if (o.failures >= RECRUIT_FORCED_AFTER) {
    o.failures = 0;
    success = true;
  }
  if (success) {
    if (randomBelow(3) != 0)
      recruitLeaves(unit);
    else
      recruitJoins(unit);
    return;
  }
  o.failures += 1;
  unit->counter = RECRUIT_RETRY_FRAMES;
  unit->state = recruitRetryWait;
}

void recruitRetryWait(BattleUnit* unit) {
  unit->counter -= 1;
  if (unit->counter <= 0) unit->state = makeRecruitOffer;
}

void recruitLeaves(BattleUnit* unit) {
  sayTalk(unit->target, [](int32_t i) { return g_recruitLines[i].data() + OFFER_TEXT_CODES; },
          RECRUIT_LINE_CODES - OFFER_TEXT_CODES);
  sendTargetAway(unit, walkOffFleeing);
}

void recruitJoins(BattleUnit* unit) {
  // The price is already paid at this point. The monster stays the unit's target while the player
  // decides whom to release.
  if (isRosterFull()) {
    unit->choiceCursor = 0;
    unit->state = openGiveUpChoice;
    requestSound(SOUND_FAIL, 0);
    say(ROSTER_FULL_LINE);
    return;
  }
  if (unit->target) say(nameFollowedBy(unit->target->record, JOINED_LINE.data(), JOINED_LINE.size()));
  sendTargetAway(unit, walkOffJoining);
  requestSound(SOUND_COIN, 0);
}

void walkOffJoining(BattleUnit* unit) {
  if (stepWalkOff(unit, JOIN_HEADING)) return;
  // Clearing alive lets the unit waiting in negotiateEndTurn go on; the id in the record is still
  // needed for the roster copy below.
  unit->alive = 0;
  addMonsterToRoster(unit);
  g_rosterCount = countRosterMonsters();
}

uint32_t addMonsterToRoster(const BattleUnit* unit) { return addTableMonsterToRoster(unit->record.id); }

void openGiveUpChoice(BattleUnit* unit) {
  unit->choiceCursor = 0;
  unit->state = runGiveUpChoice;
}

void runGiveUpChoice(BattleUnit* unit) {
  if (toggleChoice(&unit->choiceCursor)) return;
  if (!confirmKeyPressed()) return;
  // Row 0 makes room by releasing monsters, row 1 gives up the new one.
  unit->state = unit->choiceCursor == 1 ? openGiveUpConfirm : openReleaseGrid;
  requestSound(SOUND_PUYO, 0);
}

void openGiveUpConfirm(BattleUnit* unit) {
  // Starts on row 0, which goes back, so pressing confirm twice in a row does not give the monster
  // up.
  unit->choiceCursor = 0;
  unit->state = runGiveUpConfirm;
}

void runGiveUpConfirm(BattleUnit* unit) {
  if (keyPressed(KEY_ESCAPE)) {
    unit->choiceCursor = 0;
    unit->state = openGiveUpChoice;
  } else if (toggleChoice(&unit->choiceCursor)) {
    // toggleChoice has requested this sound itself, so the shared request at the end is passed
    // over.
    return;
  } else if (confirmKeyPressed()) {
    if (unit->choiceCursor == 1)
      sendTargetAway(unit, walkOffFleeing);  // given up; the money stays paid
    else
      unit->state = openGiveUpChoice;
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void openReleaseGrid(BattleUnit* unit) {
  resetTeamSwitchMenu();
  unit->state = runReleaseGrid;
}

void runReleaseGrid(BattleUnit* unit) {
  if (moveTeamGridCursor(&g_teamSwitchMenu)) return;
  if (!confirmKeyPressed()) return;
  requestSound(SOUND_PUYO, 0);
  toggleReleaseFlag(unit);
}

void toggleReleaseFlag(BattleUnit* unit) {
  const int32_t cell = teamSwitchCell(&g_teamSwitchMenu);
  if (cell == TEAM_CELL_OK) {
    // OK with nothing marked does nothing, so confirmRelease is reached only with at least one
    // entry to free.
    if (anyFlaggedEntry()) {
      g_teamSwitchMenu.yesNoCursor = 0;
      unit->state = confirmRelease;
    }
    return;
  }
  if (cell < 0 || cell >= ROSTER_MAX) {
    // Marks are dropped on the way out, or a later visit could release monsters picked earlier.
    clearRosterChoices();
    unit->state = openGiveUpChoice;
    return;
  }
  RosterEntry& e = g_monsterRoster[cell];
  if (!e.inUse)
    requestSound(SOUND_FAIL, 0);
  else
    e.chosen = e.chosen ? 0 : 1;
}

void confirmRelease(BattleUnit* unit) {
  uint32_t& yesNo = g_teamSwitchMenu.yesNoCursor;
  if (keyPressed(KEY_ESCAPE)) {
    yesNo = 0;
    unit->state = openReleaseGrid;
  } else if (toggleChoice(&yesNo)) {
    return;
  } else if (confirmKeyPressed()) {
    if (yesNo == 1) {
      // Releasing comes first, which leaves a free entry for the copy that walkOffJoining makes at
      // the end of the walk.
      releaseFlaggedMonsters();
      if (unit->target)
        say(nameFollowedBy(unit->target->record, JOINED_AFTER_RELEASE_LINE.data(),
                           JOINED_AFTER_RELEASE_LINE.size()));
      sendTargetAway(unit, walkOffJoining);
      requestSound(SOUND_BELL, 0);
    } else {
      unit->state = openReleaseGrid;
    }
  } else {
    return;
  }
  requestSound(SOUND_PUYO, 0);
}

void releaseFlaggedMonsters() {
  // Overwriting an entry clears inUse and the mark together. The other entries stay where they
  // are, so gaps may remain between them.
  for (RosterEntry& e : g_monsterRoster)
    if (e.inUse && e.chosen) e = RosterEntry{};
  g_rosterCount = countRosterMonsters();
}

void drawNegotiateMenu(const BattleUnit* unit) {
  constexpr uint32_t ids[NEGOTIATE_OPTIONS] = {0, 1, 2, 3};
  drawMenuWindow(MENU_X, MENU_Y, static_cast<uint32_t>(unit->optionCursor), NEGOTIATE_OPTIONS,
                 TRANSLUCENT, NEGOTIATE_FRAME, NEGOTIATE_TITLE, OPTION_IMAGES, NEGOTIATE_OPTIONS,
                 ids);
}

void drawRecruitOffer(float x, float y, uint32_t yesNo) {
  drawTintedFrame(x, y, OFFER_FRAME, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
  drawTintedFrame(x, y - 53, MONEY_FRAME, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
  drawUiImage(x + 4, y - 49, MONEY_LABEL);
  drawNumber(x + 4, y - 26, g_gold);
  const float* answers[2] = {ANSWER_YES, ANSWER_NO};
  for (int i = 0; i < 2; ++i) {
    const float* a = answers[i];
    // Centres each answer in the box by its own width: the first, 39 wide, gets an inset of 28.5
    // and the second, 58 wide, one of 19. The rows lie 22 apart.
    drawUiImage(x + (OFFER_WIDTH - (a[2] - a[0])) / 2.0f, y + 4 + 22.0f * static_cast<float>(i), a);
  }
  drawUiImage(x + 8, y + 4 + 22.0f * static_cast<float>(yesNo == 1 ? 1 : 0), MENU_CURSOR_RECT);
}

void drawGiveUpChoice(const BattleUnit* unit) {
  constexpr uint32_t ids[2] = {0, 1};
  drawMenuWindow(MENU_X, MENU_Y, static_cast<uint32_t>(unit->choiceCursor), 2, TRANSLUCENT,
                 GIVE_UP_FRAME, GIVE_UP_TITLE, GIVE_UP_OPTIONS, 2, ids);
}

void drawGiveUpConfirm(const BattleUnit* unit) {
  drawBattleYesNoIn(MENU_X, MENU_Y, static_cast<uint32_t>(unit->choiceCursor), GIVE_UP_FRAME,
                    GIVE_UP_CONFIRM_TITLE);
}

void drawReleaseGrid(const BattleUnit*) {
  drawTeamSwitchGrid(&g_teamSwitchMenu);
  drawTintedFrame(0, HELP_FRAME_Y, HELP_FRAME, UI_SHEET_SIZE, UI_SHEET_SIZE, TRANSLUCENT, g_uiAtlas);
  drawImageCentredX(RELEASE_HELP, RELEASE_HELP_Y, UI_SHEET_SIZE, UI_SHEET_SIZE, WHITE, g_uiAtlas);
}

void drawReleaseConfirm(const BattleUnit* unit) { drawTeamSwitchPrompt(unit); }

void registerNegotiateCommand() {
  g_commandStarts[COMMAND_NEGOTIATE] = [](BattleUnit* unit) {
    // Where escape is forbidden, so is talking: the command does not start and only the failure
    // sound is requested.
    if (isEscapeForbidden()) {
      requestSound(SOUND_FAIL, 0);
      return;
    }
    startTargetCommand(unit, chooseNegotiateTarget);
  };
  constexpr uint32_t TALK = VIEW_OVERLAYS | VIEW_ZOOM;
  registerUnitStateView(chooseNegotiateTarget, TALK, drawNegotiateTargetState);
  registerUnitStateView(openNegotiateMenu, TALK, drawNegotiateState);
  registerUnitStateView(runNegotiateMenu, TALK, drawNegotiateState);
  registerUnitStateView(openRecruitOffer, TALK, drawRecruitOfferState);
  registerUnitStateView(makeRecruitOffer, TALK, drawRecruitOfferState);
  registerUnitStateView(runRecruitOffer, TALK, drawRecruitOfferState);
  registerUnitStateView(runGiveUpChoice, TALK, drawGiveUpChoice);
  registerUnitStateView(openGiveUpConfirm, TALK, drawGiveUpConfirm);
  registerUnitStateView(runGiveUpConfirm, TALK, drawGiveUpConfirm);
  registerUnitStateView(openReleaseGrid, TALK, drawReleaseGrid);
  registerUnitStateView(runReleaseGrid, TALK, drawReleaseGrid);
  registerUnitStateView(confirmRelease, TALK, drawReleaseConfirmState);
  // States that pass through or wait show no box; openGiveUpChoice lasts one frame before
  // runGiveUpChoice brings its own view.
  for (UnitStateFn s : {backToNegotiateMenu, persuadeToLeave, pressToLeave, negotiateEndTurn,
                        recruitRetryWait, openGiveUpChoice})
    registerUnitStateView(s, VIEW_ZOOM, nullptr);
}
