/*
 * Lets a script start the encounter transition and keeps the runner waiting until that effect is
 * no longer live.
 */
#include "event/encounter_commands.h"

#include "event/event_commands.h"
#include "event/event_setup.h"
#include "field/encounter.h"

void handleEncounterEffectOp(EventRunnerWork*) { startEncounterEffect(1); }

void waitEncounterEffect(EventRunnerWork* work) {
  if (!isEncounterEffectLive()) work->step = interpretStep;
}

void registerEncounterCommands() {
  registerEventCommand(OP_ENCOUNTER_EFFECT, handleEncounterEffectOp, waitEncounterEffect);
}
