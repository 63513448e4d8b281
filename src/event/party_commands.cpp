/*
 * Carries out the script commands that control, hide, gather, sink and move the party, and those
 * that set or pan the camera. A handler reads its arguments in one frame; longer commands then run
 * a step each frame until it puts interpretStep back. The steps work directly on the walkers' and
 * camera's task data and look the slots up again each frame, so a missing walker or camera is
 * passed over and does not hold up the script.
 */
#include "event/party_commands.h"

#include <algorithm>
#include <cmath>

#include "core/task_slots.h"
#include "event/event_commands.h"
#include "event/event_setup.h"
#include "event/tagged_moves.h"
#include "field/grid.h"
#include "field/walkers.h"
#include "render/camera.h"

namespace {

constexpr float PAN_STEP = 0.5f;
constexpr float GATHER_STEP = 0.25f;
constexpr float GATHER_BAND = 0.25f;
constexpr float SINK_STEP = 0.25f;
constexpr float SINK_FLOOR = -8.0f;
constexpr float SINK_TURN = 45.0f;
constexpr float LEADER_STEP = 0.5f;
constexpr float ARRIVE_BAND = 0.25f;
constexpr int FOLLOWER_FIRST = SLOT_PARTY_WALKER_FIRST + 1;

uint32_t readArg(EventRunnerWork* work) { return readNumber(&work->readPos, getEventText(work)); }

// The party walker of a slot 0..3 while it lives, else null.
WalkerWork* partyWalker(int s) {
  // The group is checked as well as inUse, so the work area is read as a WalkerWork only when the
  // slot holds a party walker.
  TaskSlot* slot = &g_taskPool[s];
  if (!slot->inUse || slot->group != GROUP_PARTY_WALKER) return nullptr;
  return taskWork<WalkerWork>(slot);
}

CameraWork* liveCamera() {
  TaskSlot* slot = &g_taskPool[SLOT_CAMERA];
  return slot->inUse ? taskWork<CameraWork>(slot) : nullptr;
}

bool withinBand(float d, float band) { return d > -band && d < band; }

// One frame of a follower's walk onto the leader: along x first, then z.
// Returns the heading walked, or -1 when it is already within the band.
int32_t stepTowardLeader(WalkerWork* w, const WalkerWork* leader) {
  const float dx = leader->x - w->x, dz = leader->z - w->z;
  int32_t heading = -1;
  // With dx 0.6 the walker goes to 0.35, then 0.1 away, and only then starts on z. A distance of
  // exactly 0.25 still takes a step.
  if (dx >= GATHER_STEP || dx <= -GATHER_STEP) {
    heading = dx > 0 ? 0 : 180;
    w->x += dx > 0 ? GATHER_STEP : -GATHER_STEP;
  } else if (dz >= GATHER_STEP || dz <= -GATHER_STEP) {
    heading = dz > 0 ? 90 : 270;
    w->z += dz > 0 ? GATHER_STEP : -GATHER_STEP;
  }
  return heading;
}

// The band is open and as wide as the step, so this is true exactly when stepTowardLeader has
// nothing left to do. Changing GATHER_STEP or GATHER_BAND alone would break that and could leave a
// gather waiting without end.
bool isGathered(const WalkerWork* w, const WalkerWork* leader) {
  return withinBand(leader->x - w->x, GATHER_BAND) && withinBand(leader->z - w->z, GATHER_BAND);
}

void sinkObject(WalkerWork* w) {
  w->y -= SINK_STEP;
  // Holds the depth at the floor, so a walker that is down early can go on being called while the
  // others catch up.
  if (w->y <= SINK_FLOOR) w->y = SINK_FLOOR;
}

float turnedBy(float facing, float degrees) {
  facing += degrees;
  // One subtraction is enough for a facing below 360 and a 45 degree turn: 330 becomes 375, then
  // 15.
  return facing >= 360.0f ? facing - 360.0f : facing;
}

// Toward the target along one axis by at most `step`: the last move stops on
// the target, so a walker off the half-unit grid still arrives.
float approach(float from, float to, float step) { return from + std::clamp(to - from, -step, step); }

}  // namespace

void setPartyControl(int32_t mode) {
  for (int s = SLOT_PARTY_WALKER_FIRST; s < SLOT_PARTY_WALKER_END; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    if (!slot->inUse) continue;
    WalkerWork* w = taskWork<WalkerWork>(slot);
    // Any mode but 0 takes the walkers out of the player's hands; 0 gives the first slot back to
    // the keys and sets the others to waiting as followers.
    if (mode != 0)
      w->state = idleWalkerState;
    else
      w->state = s == SLOT_PARTY_WALKER_FIRST ? leaderWalkState : followerWaitState;
  }
}

void setPartyVisible(uint32_t v) {
  // Only drawing is switched; the walkers keep their slots, positions and states.
  for (int s = SLOT_PARTY_WALKER_FIRST; s < SLOT_PARTY_WALKER_END; ++s)
    if (partyWalker(s)) g_taskPool[s].drawOn = v;
}

void handlePartyControlOp(EventRunnerWork* work) {
  setPartyControl(static_cast<int32_t>(readArg(work)));
}

void handleCameraModeOp(EventRunnerWork* work) {
  const uint32_t mode = readArg(work);
  CameraWork* camera = liveCamera();
  // The argument has already been read, so an unknown mode changes nothing and the script still
  // continues behind it.
  if (!camera || mode > 1) return;
  camera->state = mode == 0 ? cameraFollowLeader : keepCameraFixed;
}

void handlePanCameraOp(EventRunnerWork* work) {
  work->panDirection = static_cast<int32_t>(readArg(work));
  work->panFrames = static_cast<int32_t>(readArg(work));
}

void panCameraStep(EventRunnerWork* work) {
  // Without a camera the frames still run out, so the script goes on.
  --work->panFrames;
  // A direction that is not along an axis moves nothing but still uses up its frames.
  if (CameraWork* camera = liveCamera(); camera && isAxisDirection(work->panDirection))
    stepAlongHeading(&camera->targetX, &camera->targetZ, camera->targetX, camera->targetZ,
                     static_cast<float>(work->panDirection), PAN_STEP);
  // The count drops before this test, so 0 and 1 both take one frame, and 10 takes ten steps of
  // 0.5.
  if (work->panFrames < 1) work->step = interpretStep;
}

// Does nothing itself, but the opcode needs a handler to count as a command; the work is in
// gatherPartyStep.
void handleGatherPartyOp(EventRunnerWork*) {}

void gatherPartyStep(EventRunnerWork* work) {
  const WalkerWork* leader = partyWalker(SLOT_PARTY_WALKER_FIRST);
  bool gathered = true;
  // Without a leader the loop does not run, gathered stays true and the script goes on.
  for (int s = FOLLOWER_FIRST; leader && s < SLOT_PARTY_WALKER_END; ++s) {
    WalkerWork* w = partyWalker(s);
    if (!w) continue;
    const int32_t heading = stepTowardLeader(w, leader);
    // A heading of -1 means no step was taken, so the walker keeps its facing.
    if (heading >= 0) w->facing = static_cast<float>(heading);
    gathered = gathered && isGathered(w, leader);
  }
  if (gathered) work->step = interpretStep;
}

void handleSinkPartyOp(EventRunnerWork*) {}

void sinkPartyStep(EventRunnerWork* work) {
  WalkerWork* leader = partyWalker(SLOT_PARTY_WALKER_FIRST);
  if (!leader) {
    work->step = interpretStep;
    return;
  }
  // The leader starts down at once, without waiting for the followers. From a height of 0 it takes
  // 32 frames to reach -8.
  sinkObject(leader);
  bool sunk = leader->y <= SINK_FLOOR;
  for (int s = FOLLOWER_FIRST; s < SLOT_PARTY_WALKER_END; ++s) {
    WalkerWork* w = partyWalker(s);
    if (!w) continue;
    // Height is not part of this test, so a follower can still gather above a leader that has
    // already sunk. From then on it sinks and spins 45 degrees a frame.
    if (isGathered(w, leader)) {
      sinkObject(w);
      w->facing = turnedBy(w->facing, SINK_TURN);
    } else {
      stepTowardLeader(w, leader);
    }
    // Every living walker must be at the floor, so the last follower to arrive decides when the
    // command ends.
    sunk = sunk && w->y <= SINK_FLOOR;
  }
  if (sunk) work->step = interpretStep;
}

void handleMoveLeaderOp(EventRunnerWork* work) {
  // Column is read first, then row: declarators in one statement are evaluated from left to right.
  const uint32_t column = readArg(work), row = readArg(work);
  if (cellIndexOf(column, row) < 0) return;
  float x = static_cast<float>(column), z = static_cast<float>(row);
  cellToWorld(&x, &z);
  work->targetX = x;
  work->targetZ = z;
  // The party stays hidden while the leader slides to the target; moveLeaderStep shows it again on
  // arrival.
  setPartyVisible(0);
  work->step = moveLeaderStep;
}

void moveLeaderStep(EventRunnerWork* work) {
  WalkerWork* leader = partyWalker(SLOT_PARTY_WALKER_FIRST);
  if (leader && !(std::fabs(work->targetX - leader->x) < ARRIVE_BAND &&
                  std::fabs(work->targetZ - leader->z) < ARRIVE_BAND)) {
    // x must match the target exactly before z moves. From 2.3 to 4 the leader passes 2.8, 3.3 and
    // 3.8, and the clamp in approach makes the last move 0.2.
    if (leader->x != work->targetX)
      leader->x = approach(leader->x, work->targetX, LEADER_STEP);
    else
      leader->z = approach(leader->z, work->targetZ, LEADER_STEP);
    return;
  }
  if (leader) {
    // Arrival is accepted within 0.25, so the leader is put exactly on the target and the
    // followers on the same point.
    leader->x = work->targetX;
    leader->z = work->targetZ;
    for (int s = FOLLOWER_FIRST; s < SLOT_PARTY_WALKER_END; ++s)
      if (WalkerWork* w = partyWalker(s)) {
        w->x = leader->x;
        w->z = leader->z;
      }
  }
  // Also reached when there is no leader, so the remaining walkers do not stay hidden.
  setPartyVisible(1);
  work->step = interpretStep;
}

// The walkers stay hidden after the command ends; of the commands here, only a completed 26 shows
// them again.
void handleHidePartyOp(EventRunnerWork*) { setPartyVisible(0); }

void registerPartyCommands() {
  registerEventCommand(7, handlePartyControlOp, nullptr);
  registerEventCommand(8, handleCameraModeOp, nullptr);
  registerEventCommand(9, handlePanCameraOp, panCameraStep);
  registerEventCommand(18, handleGatherPartyOp, gatherPartyStep);
  registerEventCommand(24, handleSinkPartyOp, sinkPartyStep);
  // The handler installs moveLeaderStep itself: a cell outside the map
  // leaves the party as it is and the script goes on.
  registerEventCommand(26, handleMoveLeaderOp, nullptr);
  registerEventCommand(45, handleHidePartyOp, nullptr);
}
