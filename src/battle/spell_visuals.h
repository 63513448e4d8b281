// Visual effects of the battle's actions: the homing projectiles of the
// attack spells, each rolling its own hit and adding its damage to the
// target's pending damage; the sparkle that spins over a unit helped by an
// item or an ally spell; the red flash a script puts on a map cell; and
// the questions the actions ask before they end (is an effect or a pop-up
// still on screen). Every visual is a task of slots 40..89, group 100.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"

struct BattleUnit;

inline constexpr uint32_t SPELL_SHAPE_PROJECTILE = 0;  // the small yellow sphere
inline constexpr uint32_t SPELL_SHAPE_HIT = 1;         // the large red sphere
inline constexpr uint32_t SPARKLE_SHAPE = 2;           // the yellow torus
inline constexpr int32_t SPARKLE_FRAMES = 90;
inline constexpr float SPARKLE_TURN = 30.0f;

inline constexpr float ORBIT_GROWTH = 0.1f;
inline constexpr float ORBIT_FULL_RADIUS = 3.0f;
inline constexpr float ORBIT_TURN = 15.0f;
inline constexpr float HOMING_SPEED = 1.0f;
inline constexpr float SPELL_HIT_DISTANCE = 1.0f;
inline constexpr int32_t SPELL_HIT_FRAMES = 50;
inline constexpr int32_t PROJECTILE_DELAY = 40;
inline constexpr int32_t RING_DELAY_STEP = 10;
inline constexpr int32_t SCRIPT_FLASH_FRAMES = 60;
inline constexpr float SPELL_MISS_LABEL[4] = {513, 602, 550, 619};

struct SpellVisualWork;
using SpellVisualStateFn = void (*)(SpellVisualWork*);

// A projectile or a flash.
struct SpellVisualWork {
  uint32_t alive;
  platform::Vec3 position;     // where the shape is drawn
  platform::Vec3 orbitCentre;  // the start point
  float orbitRadius;
  float fullRadius;
  float orbitAngle;  // degrees
  int32_t frames;    // orbit frames at full radius; for a flash or a hit, frames left
  uint32_t shape;
  SpellVisualStateFn state;
  BattleUnit* caster;  // null for a flash
  BattleUnit* target;
};

// Spell starts, with the caster's chosen spell (and target) set.
void spawnSingleProjectile(BattleUnit* caster);
void spawnProjectileRing3(BattleUnit* caster);
void spawnProjectileRing6(BattleUnit* caster);
// n projectiles at the side's weakest units first, wrapping round the list.
void spawnProjectileRing(BattleUnit* caster, int32_t n, uint32_t side);
// A sparkle on every unit of the caster's side, which become its candidates.
void spawnSideSparkles(BattleUnit* caster);

// Task makers: 1, or 0 when no slot of 40..89 is free (nothing is shown).
uint32_t spawnProjectile(BattleUnit* caster, float x, float y, float z, float angle,
                         BattleUnit* target, int32_t delay);
uint32_t spawnSparkle(float x, float y, float z, uint32_t shape, int32_t frames);
void updateSpellVisual(TaskSlot* slot);
void drawSpellVisual(TaskSlot* slot);
void projectileRise(SpellVisualWork* work);
void projectileHome(SpellVisualWork* work);
void spellVisualFade(SpellVisualWork* work);

// 1 for a hit of the caster's chosen spell.
uint32_t rollSpellHit(const BattleUnit* caster, const BattleUnit* target);
// One hit's damage, at least MIN_DAMAGE.
float spellDamage(const BattleUnit* caster, const BattleUnit* target);
void addSpellDamage(const BattleUnit* caster, BattleUnit* target);

struct EventRunnerWork;
// Script command 37 (column, row): a red flash on the map cell for 60
// frames; the script goes on at once.
void scriptSparkle(EventRunnerWork* runner);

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
