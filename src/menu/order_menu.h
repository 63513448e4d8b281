// The party order menu (slot 129): every party member is picked once, in
// the wanted order, from the upper list; the picks gather in the lower
// list, and once all are picked a yes/no question writes the new order
// over the party table. It always works on the party and returns to the
// command menu.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "menu/camp_menu.h"
#include "state/party.h"

// The id of a pick not yet made.
inline constexpr uint32_t ORDER_NOT_PICKED = 0xFFFFFFFF;

struct OrderMenuWork {
  uint32_t open;        // 1 while the menu runs
  int32_t partyCursor;  // row of the upper list
  int32_t pickedCount;  // 0..party count
  uint32_t choice;      // cursor of the question
  CharacterRecord picked[PARTY_MAX];  // in pick order; unpicked: zero with id -1
  MenuStateFn<OrderMenuWork> state;
};

// 1, or 0 when the slot is taken.
int openOrderMenu();
// The live menu, or null.
OrderMenuWork* orderMenuWork();

void enterOrderMenu(OrderMenuWork* work);
void pickOrderMember(OrderMenuWork* work);
void confirmPartyOrder(OrderMenuWork* work);

// Every pick back to zero with id -1.
void clearPickedMembers(OrderMenuWork* work);
// 1 when the member under the cursor is already among the picks.
int isMemberPicked(const OrderMenuWork* work);
// The member under the cursor becomes the next pick.
void appendPickedMember(OrderMenuWork* work);

void updateOrderMenu(TaskSlot* slot);
void drawOrderMenu(TaskSlot* slot);
