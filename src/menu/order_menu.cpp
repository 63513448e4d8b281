/*
 * Builds a new party order in a separate list of picked copies and writes it over the party table
 * only after a yes. Each confirm appends the member under the cursor, Escape takes the last pick
 * back, and Escape with no picks closes the menu. The picked count is also the index of the next
 * free row, so adding, undoing and drawing all depend on it.
 */
#include "menu/order_menu.h"

#include <algorithm>
#include <cstring>

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "render/menu_widgets.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr float UPPER_LABEL[4] = {462, 1117, 587, 1142};
constexpr float LOWER_LABEL[4] = {462, 1144, 587, 1168};
constexpr float HINT[4] = {1746, 207, 2033, 226};
constexpr float QUESTION_FRAME[4] = {167, 913, 339, 1002};
constexpr float QUESTION_TITLE[4] = {241, 1007, 301, 1027};

constexpr float UPPER_LIST_Y = 26, LOWER_LABEL_Y = 240, LOWER_LIST_Y = 265;
constexpr float CURSOR_X = 8, CURSOR_DY = 20, ROW_SPACING = 25, HINT_Y = 458;

// The members in the party table, kept to what the table holds.
int32_t partySize() { return std::clamp(g_partyCount, 0, PARTY_MAX); }
int32_t pickedSize(const OrderMenuWork* w) { return std::clamp(w->pickedCount, 0, PARTY_MAX); }

// The marker replaces the zero id, so that isMemberPicked does not take an empty row for a party
// member.
void clearPick(CharacterRecord& r) {
  r = CharacterRecord{};
  r.id = ORDER_NOT_PICKED;
}

// There is nothing to write back: confirmPartyOrder has already changed the table, and leaving by
// Escape must not.
void backToCommands(OrderMenuWork*) { openCommandMenu(); }

void drawOrderLists(const OrderMenuWork* w) {
  drawUiImage(0, 0, UPPER_LABEL);
  drawMemberList(0, UPPER_LIST_Y, g_partyTable, partySize());
  drawMenuCursor(CURSOR_X, UPPER_LIST_Y + CURSOR_DY, ROW_SPACING, w->partyCursor);
  drawUiImage(0, LOWER_LABEL_Y, LOWER_LABEL);
  drawMemberList(0, LOWER_LIST_Y, w->picked, pickedSize(w));
}

void drawOrderConfirm(const OrderMenuWork* w) {
  drawOrderLists(w);
  drawMenuQuestion(QUESTION_FRAME, QUESTION_TITLE, w->choice);
}

}  // namespace

int openOrderMenu() {
  TaskSlot* slot =
      openMenuTask(SLOT_PARTY_ORDER_MENU, GROUP_PARTY_ORDER_MENU, updateOrderMenu, drawOrderMenu);
  if (!slot) return 0;
  OrderMenuWork* w = taskWork<OrderMenuWork>(slot);
  *w = OrderMenuWork{};
  w->open = 1;
  w->state = enterOrderMenu;
  return 1;
}

OrderMenuWork* orderMenuWork() {
  return liveMenuWork<OrderMenuWork>(SLOT_PARTY_ORDER_MENU, GROUP_PARTY_ORDER_MENU);
}

void enterOrderMenu(OrderMenuWork* w) {
  w->partyCursor = 0;
  w->pickedCount = 0;
  w->choice = 0;
  clearPickedMembers(w);
  w->state = pickOrderMember;
}

void pickOrderMember(OrderMenuWork* w) {
  const int32_t n = partySize();
  if (keyPressed(KEY_ESCAPE)) {
    requestSound(SOUND_PUYO, 0);
    // Lowering the count first makes it the index of the last pick: from 2 it becomes 1, and row 1
    // is cleared. From 0 it becomes -1, which means leave.
    w->pickedCount -= 1;
    if (w->pickedCount >= 0) {
      if (w->pickedCount < PARTY_MAX) clearPick(w->picked[w->pickedCount]);  // the last pick back
      return;
    }
    w->pickedCount = 0;
    w->open = 0;
  } else if (keyPressed(KEY_DOWN)) {
    requestSound(SOUND_PUYO, 0);
    w->partyCursor = w->partyCursor + 1 > n - 1 ? 0 : w->partyCursor + 1;
  } else if (keyPressed(KEY_UP)) {
    requestSound(SOUND_PUYO, 0);
    // With an empty party n - 1 is -1, so the maximum keeps the cursor at 0.
    w->partyCursor = w->partyCursor - 1 < 0 ? std::max(n - 1, 0) : w->partyCursor - 1;
  } else if (confirmKeyPressed()) {
    // Once all are picked, the next confirm asks the question wherever the cursor stands: with
    // three members, 3 > 2. This must come before the duplicate test, which would refuse every
    // member by then.
    if (w->pickedCount > n - 1) {
      requestSound(SOUND_PUYO, 0);
      w->choice = 0;
      w->state = confirmPartyOrder;
    } else if (isMemberPicked(w)) {
      requestSound(SOUND_FAIL, 0);
    } else {
      requestSound(SOUND_PUYO, 0);
      appendPickedMember(w);
    }
  }
}

void confirmPartyOrder(OrderMenuWork* w) {
  if (!menuCursorStep(&w->choice, 2)) return;
  if (w->choice == 0) {
    // To change the order after this, picks are taken back with Escape, last one first.
    w->state = pickOrderMember;  // every pick stays
    return;
  }
  // The member picked first leads.
  const int32_t n = std::min(partySize(), pickedSize(w));
  // The picks are full copies, so overwriting row 0 loses nobody: a table of A, B, C with picks C,
  // A, B becomes C, A, B.
  for (int32_t i = 0; i < n; ++i) copyCharacterRecord(g_partyTable[i], w->picked[i]);
  std::memset(w->picked, 0, sizeof w->picked);
  w->open = 0;
}

void clearPickedMembers(OrderMenuWork* w) {
  for (CharacterRecord& r : w->picked) clearPick(r);
}

// Members are matched by id, not by row, and unused rows are scanned too, which is why they need
// their marker.
int isMemberPicked(const OrderMenuWork* w) {
  const int32_t cursor = w->partyCursor;
  if (cursor < 0 || cursor >= partySize()) return 0;
  for (int32_t i = 0; i < partySize(); ++i)
    if (w->picked[i].id == g_partyTable[cursor].id) return 1;
  return 0;
}

void appendPickedMember(OrderMenuWork* w) {
  const int32_t cursor = w->partyCursor;
  // An off-table cursor passes isMemberPicked as not picked, so it has to be stopped here. The
  // count is checked before it is used as an index.
  if (cursor < 0 || cursor >= partySize() || w->pickedCount < 0 || w->pickedCount >= PARTY_MAX)
    return;
  copyCharacterRecord(w->picked[w->pickedCount], g_partyTable[cursor]);
  w->pickedCount += 1;
}

void updateOrderMenu(TaskSlot* slot) { updateMenuTask<OrderMenuWork>(slot, backToCommands); }

void drawOrderMenu(TaskSlot* slot) {
  const OrderMenuWork* w = taskWork<OrderMenuWork>(slot);
  drawCampBackdrop();
  drawOrderLists(w);
  // The question is added over the lists, which keep showing both the old order and the new one
  // while the player decides.
  if (w->state == confirmPartyOrder) drawOrderConfirm(w);
  drawMenuMessage(HINT, HINT_Y);
}
