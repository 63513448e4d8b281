// The pulse tint: a full-screen white tint that brightens and fades over and
// over with the looping alarm sound, while a script has set a different
// random-encounter interval. A task in slot 96; it lives until it is stopped
// or a map change frees it.
#pragma once

#include <cstdint>

struct TaskSlot;

inline constexpr int32_t PULSE_LEVEL_MAX = 100;

struct PulseWork;
using PulseState = void (*)(PulseWork*);

struct PulseWork {
  uint32_t alive;
  int32_t level;  // tint alpha 0..100
  PulseState state;
};

// Sets the encounter interval in force and restarts the countdown from it,
// then starts the tint unless one runs already.
void startPulseTintWith(int32_t interval);
// Frees the tint, stops its sound and puts the map's own interval back.
void stopPulseTintTask();
// Slot 96 at level 0, brightening; 0 when the slot is in use.
int createPulseTask();
void updatePulseTint(TaskSlot* slot);
void drawPulseTint(TaskSlot* slot);
void pulseUpState(PulseWork* work);
void pulseDownState(PulseWork* work);
