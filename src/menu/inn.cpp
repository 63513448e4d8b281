/*
 * Runs a night at the inn as a task of its own, driven by state functions that share one InnWork.
 * The script command creates the task and reads the price, then the event runner waits until the
 * inn's group is empty. Answering no closes the inn, too little gold leads to a refusal and back
 * to the question, and a paid night fades out, holds and fades in before closing. drawInn picks
 * its picture by comparing the current state function.
 */
#include "menu/inn.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_text.h"
#include "menu/camp_menu.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

constexpr uint32_t OP_INN = 14;
constexpr uint32_t WHITE = 0xFFFFFFFF;

constexpr float PROMPT_X = 2, PROMPT_Y = 120;
constexpr float PROMPT_FRAME[4] = {167, 913, 339, 1002};
constexpr float PROMPT_TITLE[4] = {580, 1048, 717, 1068};
constexpr float ANSWER_RECTS[2][4] = {{241, 620, 299, 639}, {301, 620, 340, 638}};
constexpr uint32_t ANSWER_IDS[2] = {0, 1};
constexpr float PRICE_PANEL[4] = {642, 1503, 813, 1549};
constexpr float PRICE_LABEL[4] = {643, 1071, 704, 1091};
constexpr float GOLD_LABEL[4] = {580, 1071, 640, 1092};
constexpr float REFUSAL[4] = {642, 1680, 817, 1705};
constexpr float REFUSAL_Y = 120;
constexpr float FADE_TILE[4] = {3, 500, 35, 532};


void drawInnPrompt(const InnWork* work) {
  drawMenuWindow(PROMPT_X, PROMPT_Y, static_cast<uint32_t>(work->answer), 2, WHITE, PROMPT_FRAME,
                 PROMPT_TITLE, ANSWER_RECTS, 2, ANSWER_IDS);
  drawUiImage(2, 2, PRICE_PANEL);
  drawUiImage(6, 4, PRICE_LABEL);
  drawNumber(86, 6, work->price);
  drawUiImage(6, 27, GOLD_LABEL);
  drawNumber(86, 29, g_gold);
}

}  // namespace

int openInn(EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  if (!block) return 0;
  // Taken only once the text is known to exist, so a runner without text leaves no slot in use.
  TaskSlot* slot = takeTaskSlot(SLOT_INN);
  if (!slot) return 0;
  startTask(slot, GROUP_INN, updateInn, drawInn);
  InnWork* w = taskWork<InnWork>(slot);
  *w = InnWork{};
  w->open = 1;
  w->state = enterInn;
  // At most six digits, so the price always fits and is never negative.
  w->price = static_cast<int32_t>(readNumber(&runner->readPos, block));
  return 1;
}

void handleInnOp(EventRunnerWork* runner) { openInn(runner); }

void waitInnClosed(EventRunnerWork* runner) {
  if (!taskGroupExists(GROUP_INN)) runner->step = interpretStep;
}

void updateInn(TaskSlot* slot) {
  InnWork* w = taskWork<InnWork>(slot);
  if (w->state) w->state(w);
  // Checked after the state has run, so a state that clears open frees the slot in the same
  // update.
  if (w->open == 0) slot->inUse = 0;
}

void drawInn(TaskSlot* slot) {
  const InnWork* w = taskWork<InnWork>(slot);
  if (w->state == confirmInnStay) {
    drawInnPrompt(w);
  } else if (w->state == waitInnRefusal) {
    drawInnPrompt(w);
    drawMenuMessage(REFUSAL, REFUSAL_Y);
  } else if (w->state == darkenForRest || w->state == holdRestDarkness ||
             w->state == brightenAfterRest) {
    // The clamp matters at the end of the fade: 255 less 26 steps of 10 is -5, and shifted
    // unclamped its low byte would give alpha 251.
    const uint32_t alpha = static_cast<uint32_t>(w->fade < 0 ? 0 : w->fade > 255 ? 255 : w->fade);
    fillScreenWithTile(FADE_TILE[0], FADE_TILE[1], FADE_TILE[2], FADE_TILE[3],
                       (alpha << 24) | 0x00FFFFFFu);
  }
}

void enterInn(InnWork* work) { work->state = confirmInnStay; }

void confirmInnStay(InnWork* work) {
  // menuCursorStep works on an unsigned cursor, so the signed answer goes through a local and
  // back.
  uint32_t answer = static_cast<uint32_t>(work->answer);
  const uint32_t confirmed = menuCursorStep(&answer, 2);
  work->answer = static_cast<int32_t>(answer);
  if (!confirmed) return;
  if (work->answer == 0) {
    work->open = 0;
  } else if (g_gold >= work->price) {
    work->fade = 0;
    work->state = darkenForRest;
    // Gold equal to the price is enough and leaves 0. Payment and healing are both done before the
    // first step of the fade.
    spendGold(work->price);
    restoreParty();
  } else {
    requestSound(SOUND_ERROR, 0);
    // answer stays 1, so the question comes back with the cursor still on yes.
    work->state = waitInnRefusal;
  }
}

void darkenForRest(InnWork* work) {
  work->fade += INN_FADE_STEP;
  // Steps of 10 reach 250 after 25 updates and 260 on the 26th, which is cut to 255 and starts the
  // hold.
  if (work->fade < 256) return;
  work->fade = 255;
  work->hold = INN_HOLD_FRAMES;
  work->state = holdRestDarkness;
}

void holdRestDarkness(InnWork* work) {
  work->hold -= 1;
  // A hold of 50 reaches 0 on the 50th update, and that update hands over to the fade in.
  if (work->hold < 1) work->state = brightenAfterRest;
}

void brightenAfterRest(InnWork* work) {
  work->fade -= INN_FADE_STEP;
  if (work->fade < 1) work->open = 0;
}

void waitInnRefusal(InnWork* work) {
  if (confirmKeyPressed()) work->state = confirmInnStay;
}

void restoreParty() {
  // The second bound keeps the index inside the table if the count is ever larger than PARTY_MAX.
  for (int32_t i = 0; i < g_partyCount && i < PARTY_MAX; ++i) {
    CharacterRecord& m = g_partyTable[i];
    m.hp = m.hpMax;
    m.mp = m.mpMax;
    m.status = 0;
  }
}

void registerInnCommands() { registerEventCommand(OP_INN, handleInnOp, waitInnClosed); }
