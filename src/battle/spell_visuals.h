// Visual effects of the battle's actions: the sparkle that spins over a
// unit helped by an item or an ally spell, and the questions the actions
// ask before they end (is an effect or a pop-up still on screen).
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"

struct BattleUnit;

inline constexpr uint32_t SPARKLE_SHAPE = 2;  // the yellow torus
inline constexpr int32_t SPARKLE_FRAMES = 90;
inline constexpr float SPARKLE_TURN = 30.0f;

struct SparkleWork;
using SparkleStateFn = void (*)(SparkleWork*);

struct SparkleWork {
  uint32_t alive;
  platform::Vec3 position;
  float angle;  // degrees about the vertical axis
  uint32_t shape;
  int32_t frames;
  SparkleStateFn state;
  BattleUnit* caster;
  BattleUnit* unit;
};

// 1, or 0 when no slot of 40..89 is free (nothing is shown then).
uint32_t spawnSparkleTask(float x, float y, float z, uint32_t shape, int32_t frames,
                          BattleUnit* caster, BattleUnit* unit);
// Over the unit's middle: its y plus half its model's height.
uint32_t spawnUnitSparkle(BattleUnit* caster, BattleUnit* unit);
// Sound 10 and a sparkle over the caster's target.
void spawnTargetSparkle(BattleUnit* caster);
void updateSparkle(TaskSlot* slot);
void drawSparkle(TaskSlot* slot);
void sparkleSpin(SparkleWork* work);

// 1 while a spell visual or a task of group 101 exists.
uint32_t areBattleEffectsActive();
// 1 while a spell visual, a shot, a damage digit or a rising label exists.
uint32_t areEffectTasksAlive();
