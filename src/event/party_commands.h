// Script commands that take the party walkers and the camera for a cut
// scene: handing the party to the keys or idling it, hiding it, gathering
// the followers onto the leader, sinking the party into the ground, walking
// the hidden leader to a cell, and fixing or panning the camera.
#pragma once

#include <cstdint>

#include "event/event_runner.h"

// Mode 0: the leader walks under the keys and the followers follow; any
// other mode: all four walkers stand idle.
void setPartyControl(int32_t mode);
// Draw on := v for the live party walkers of slots 0..3.
void setPartyVisible(uint32_t v);

void handlePartyControlOp(EventRunnerWork* work);  // 7
void handleCameraModeOp(EventRunnerWork* work);    // 8
void handlePanCameraOp(EventRunnerWork* work);     // 9
void handleGatherPartyOp(EventRunnerWork* work);   // 18
void handleSinkPartyOp(EventRunnerWork* work);     // 24
void handleMoveLeaderOp(EventRunnerWork* work);    // 26
void handleHidePartyOp(EventRunnerWork* work);     // 45

// Wait steps.
void panCameraStep(EventRunnerWork* work);
void gatherPartyStep(EventRunnerWork* work);
void sinkPartyStep(EventRunnerWork* work);
void moveLeaderStep(EventRunnerWork* work);
