/*
 * Moves the battle camera's ground target and eye height by a small step per call, so a pan or
 * zoom is spread over many calls. The battle-level states here replace themselves with
 * runBattleTurn once the target arrives, and in the same call set the current unit's next state.
 * Both kinds of state share the target, the height and the current unit in BattleState.
 */
#include "battle/battle_camera.h"

#include "battle/approach.h"
#include "battle/guard_warp.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/settings.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"

namespace {

constexpr float PAN_SNAP = 0.2f, PAN_NEAR = 1.0f;
constexpr float PAN_SLOW_STEP = 0.1f, PAN_FAST_STEP = 0.5f;

}  // namespace

int32_t shouldFollowUnit(const BattleState* state) {
  if (g_battleOption == 0) return 0;
  // A warp attack, an escape or a party swap makes panToCurrentUnit head for the centre instead of
  // the unit.
  if (state->currentUnit && isWarpAttackState(state->currentUnit)) return 0;
  return state->escaping == 0 && state->swapPhase == 0 ? 1 : 0;
}

int32_t isWarpAttackState(const BattleUnit* unit) {
  return static_cast<int32_t>(unitStateHas(unit->state, VIEW_WARP));
}

int32_t isZoomState(const BattleState* state) {
  return state->currentUnit ? static_cast<int32_t>(unitStateHas(state->currentUnit->state, VIEW_ZOOM))
                            : 0;
}

uint32_t moveCameraTarget(float* x, float* z, float goalX, float goalZ) {
  const float bearing = bearingDegrees(*x, *z, goalX, goalZ);
  const float d = groundDistance(platform::Vec3{*x, 0.0f, *z}, platform::Vec3{goalX, 0.0f, goalZ});
  // From 1.5 away one step of 0.5 leaves 1.0, then steps of 0.1 follow until 0.2 or less remains.
  // Copying the goal there ends the pan exactly on it.
  if (d <= PAN_SNAP) {
    *x = goalX;
    *z = goalZ;
    return 1;
  }
  polarOffset(x, z, *x, *z, bearing, d <= PAN_NEAR ? PAN_SLOW_STEP : PAN_FAST_STEP);
  return 0;
}

uint32_t panTargetToCentre(BattleState* state) {
  return moveCameraTarget(&state->cameraTarget[0], &state->cameraTarget[2], 0.0f, 0.0f);
}

uint32_t panTargetToUnit(BattleState* state) {
  const BattleUnit* u = state->currentUnit;
  return moveCameraTarget(&state->cameraTarget[0], &state->cameraTarget[2],
                          u ? u->position.x : 0.0f, u ? u->position.z : 0.0f);
}

void centreCameraTarget(BattleState* state) {
  state->cameraTarget[0] = 0.0f;
  state->cameraTarget[2] = 0.0f;
}

void followCurrentUnit(BattleState* state) {
  BattleUnit* u = state->currentUnit;
  if (!u) return;
  // In these three states the target stays where it was, but the zoom below still runs.
  if (u->state != holdUnitIdle && u->state != finishUnitAction && u->state != waitAfterPoison) {
    state->cameraTarget[0] = u->position.x;
    state->cameraTarget[2] = u->position.z;
  }
  zoomForAction(state);
}

void zoomForAction(BattleState* state) {
  float& h = state->eye[1];
  bool held = false;
  if (isZoomState(state)) {
    if (h < BATTLE_ZOOM_EYE_HEIGHT) {
      h += 1.0f;
      if (h > BATTLE_ZOOM_EYE_HEIGHT) h = BATTLE_ZOOM_EYE_HEIGHT;
      // The call that reaches the limit still holds the unit; the next one finds the height
      // settled and turns its updates back on.
      held = true;
    }
  } else if (h > BATTLE_NORMAL_EYE_HEIGHT) {
    h -= 1.0f;
    if (h < BATTLE_NORMAL_EYE_HEIGHT) h = BATTLE_NORMAL_EYE_HEIGHT;
    held = true;
  }
  setUnitUpdateFlag(state->currentUnit, held ? 0 : 1);
}

void setUnitUpdateFlag(const BattleUnit* unit, uint32_t on) {
  const int s = unitSlotIndex(unit);
  if (s >= 0) g_taskPool[s].updateOn = on;
}

void panToCurrentUnit(BattleState* state) {
  const uint32_t arrived = shouldFollowUnit(state) ? panTargetToUnit(state) : panTargetToCentre(state);
  if (!arrived) return;
  state->state = runBattleTurn;
  if (state->currentUnit) state->currentUnit->state = startUnitTurn;
}

void panBattleCameraToOrigin(BattleState* state) {
  if (!panTargetToCentre(state)) return;
  state->state = runBattleTurn;
  if (state->currentUnit) state->currentUnit->state = startWarpAttack;
}

void lowerBattleCamera(BattleState* state) {
  // The warp attack's lead-in: the height comes down first, then panBattleCameraToOrigin centres
  // the target and starts the attack.
  float& h = state->eye[1];
  if (h > BATTLE_NORMAL_EYE_HEIGHT) {
    h -= 1.0f;
    return;
  }
  h = BATTLE_NORMAL_EYE_HEIGHT;
  state->state = panBattleCameraToOrigin;
}
