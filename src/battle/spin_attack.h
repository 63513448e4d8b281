// The spin attack: the unit turns a full circle in 36 frames, firing one
// shot a frame outward from its model's edge; once every shot and pop-up is
// gone each unit hit reacts once with the sum of its hits. With the battle
// camera option on it first waits for the camera to rise to its zoomed
// height. Battle command 9 of class-8 party units, and the tactic of
// spinning monsters and class-8 party units.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr int32_t SPIN_SHOTS = 36;
inline constexpr float SPIN_TURN = 10.0f;
inline constexpr float SPIN_SHOT_SPEED = 1.0f;

// States.
void spinAttack(BattleUnit* unit);
void startSpin(BattleUnit* unit);
void waitCameraThenSpin(BattleUnit* unit);
void spinFire(BattleUnit* unit);
void spinWaitEffects(BattleUnit* unit);
void spinEnd(BattleUnit* unit);

// 1 when the battle camera stands at its zoomed height, or will not rise
// for this unit (no battle, or the camera does not follow it).
uint32_t isCameraReadyForSpin(const BattleUnit* unit);

// Command 9 and the camera's and display's rows of the spin states.
void registerSpinAttackCommand();
