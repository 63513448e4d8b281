// The inn (script command 14): asks whether the party stays the night,
// shows the price and the party's gold, and on payment heals every party
// member and fades the screen out and back. It runs as its own task while
// the event runner waits for it to close.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_runner.h"

struct InnWork;
using InnState = void (*)(InnWork*);

struct InnWork {
  uint32_t open;   // 1 while the inn runs; 0 frees the slot
  int32_t answer;  // 0 no, 1 yes
  int32_t price;   // the script's price of a night
  int32_t hold;    // frames left fully faded
  int32_t fade;    // 0..255, the alpha of the fade tiles
  InnState state;
};

inline constexpr int32_t INN_FADE_STEP = 10;
inline constexpr int32_t INN_HOLD_FRAMES = 50;

// 14: opens the inn and reads its price; the dispatcher then installs
// waitInnClosed. 0 (nothing read) when slot 98 is taken or the runner has
// no text.
int openInn(EventRunnerWork* runner);
void handleInnOp(EventRunnerWork* runner);
// Wait step: back to interpretStep once no inn task is left.
void waitInnClosed(EventRunnerWork* runner);

void updateInn(TaskSlot* slot);
void drawInn(TaskSlot* slot);

// The opening frame reads no keys: it only moves on to the question.
void enterInn(InnWork* work);
void confirmInnStay(InnWork* work);
void darkenForRest(InnWork* work);
void holdRestDarkness(InnWork* work);
void brightenAfterRest(InnWork* work);
void waitInnRefusal(InnWork* work);

// Full HP and MP and no ailments for every party member; the roster is
// not touched.
void restoreParty();

// Puts command 14 into the script command table.
void registerInnCommands();
