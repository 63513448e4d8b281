// Battle shots: the spin attack fires one a frame while it turns. A shot
// flies straight along its heading, strikes the first unit of its target
// side that it touches, adds its damage to that unit's pending damage (the
// spin attack applies it later) and stays a moment on the spot as a larger
// red sphere; a shot that leaves the view ends. Shots share slots 40..89
// with the units (group 103).
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"

struct BattleUnit;

inline constexpr uint32_t SHOT_SHAPE_FLYING = 0;  // small yellow sphere
inline constexpr uint32_t SHOT_SHAPE_HIT = 1;     // large red sphere
inline constexpr int32_t SHOT_START_TIMER = 36;
inline constexpr int32_t SHOT_LINGER_FRAMES = 50;

struct ProjectileState;
using ProjectileStateFn = void (*)(ProjectileState*);

struct ProjectileState {
  uint32_t alive;
  platform::Vec3 position;  // y does not change
  float heading;
  float speed;  // distance a frame
  float power;  // the shooter's attack
  uint32_t shape;  // into g_shapes
  uint32_t targetSide;
  int32_t timer;  // frames left after a hit
  ProjectileStateFn state;
};

// 1, or 0 when no slot of 40..89 is free (the shot is then simply missing).
uint32_t spawnBattleProjectile(float x, float y, float z, float heading, float speed, float power,
                               uint32_t shape, uint32_t targetSide);
void updateProjectile(TaskSlot* slot);
void drawProjectile(TaskSlot* slot);
void flyProjectile(ProjectileState* shot);
void lingerProjectileAfterHit(ProjectileState* shot);
// The first unit of the target side, in slot order, whose model's bounding
// radius reaches the shot on the ground; a model of no size is never hit.
BattleUnit* findProjectileTarget(const ProjectileState* shot);
// The damage one shot adds: power less the target's defence, at least 10.
float projectileDamage(float power, float defence);
