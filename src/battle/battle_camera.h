// The battle camera lives in the battle task's work: a target point, a
// heading of 270 and an eye height. The turn states pan the target to the
// unit whose turn begins, follow the acting unit, and zoom from 60 to 90
// while it targets or casts (holding the unit still while the height
// moves); the warp attack hands the camera over. All of it only with the
// battle camera option on; otherwise the target stays at the centre.
#pragma once

#include <cstdint>

#include "battle/battle.h"

struct BattleUnit;

inline constexpr float BATTLE_ZOOM_EYE_HEIGHT = 90.0f;

int32_t shouldFollowUnit(const BattleState* state);
int32_t isWarpAttackState(const BattleUnit* unit);
int32_t isZoomState(const BattleState* state);
// One pan step of (x, z) toward the goal; 1 on arrival.
uint32_t moveCameraTarget(float* x, float* z, float goalX, float goalZ);
uint32_t panTargetToCentre(BattleState* state);
uint32_t panTargetToUnit(BattleState* state);
void centreCameraTarget(BattleState* state);
void followCurrentUnit(BattleState* state);
void zoomForAction(BattleState* state);
void setUnitUpdateFlag(const BattleUnit* unit, uint32_t on);

// States.
void panToCurrentUnit(BattleState* state);
void panBattleCameraToOrigin(BattleState* state);
void lowerBattleCamera(BattleState* state);
