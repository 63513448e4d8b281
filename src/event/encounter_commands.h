// The script command that plays the encounter transition without a battle,
// and its wait step.
#pragma once

struct EventRunnerWork;

inline constexpr unsigned OP_ENCOUNTER_EFFECT = 50;

// 50: no arguments. Starts the transition (nothing when one is running).
void handleEncounterEffectOp(EventRunnerWork* work);
// Hands back to the interpreter once the transition's slot is free.
void waitEncounterEffect(EventRunnerWork* work);
