// Script commands that hand the party walkers to the keys or take them away
// for a cut scene.
#pragma once

#include <cstdint>

#include "event/event_runner.h"

// Mode 0: the leader walks under the keys and the followers follow; any
// other mode: all four walkers stand idle.
void setPartyControl(int32_t mode);
void handlePartyControlOp(EventRunnerWork* work);  // 7
