// The encounter ward: for a number of the leader's steps no random battle
// can happen. It lives in slot 197, above the map change's sweep, shows the
// steps left at the top of the screen and says so in the message window
// when it has run out.
#pragma once

#include <cstdint>

struct TaskSlot;

struct EncounterWardWork;
using EncounterWardState = void (*)(EncounterWardWork*);

struct EncounterWardWork {
  uint32_t alive;  // 1 while the ward lasts
  int32_t steps;   // leader steps left
  EncounterWardState state;
};

// Starts the ward with the given steps; a ward already running is replaced,
// so its count restarts. Returns 1.
int startEncounterWard(int32_t steps);
void updateEncounterWard(TaskSlot* slot);
void drawEncounterWard(TaskSlot* slot);
// Once an update: a battle ends the ward silently; each leader step takes
// one off; after the last step, once the leader stands, the end message
// opens. Every update that does not meet a battle holds the encounter
// countdown at the map's interval.
void tickEncounterWard(EncounterWardWork* work);
