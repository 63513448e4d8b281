/*
 * Shows spells, helping items and script flashes as short tasks, and settles spell hits on the
 * way. A spell start chooses targets and spawns projectiles, each carrying a state function in its
 * work record: projectileRise circles outward from the launch point, projectileHome flies at the
 * target and rolls the hit, and spellVisualFade counts down the flash of a hit. Damage is only
 * summed into the target's pendingDamage, so several projectiles can add up before it is applied.
 * Sparkles use a record and state of their own but the same task group, so the two queries at the
 * end cover them as well.
 */
#include "battle/spell_visuals.h"

#include <cmath>

#include "battle/approach.h"
#include "battle/magic.h"
#include "battle/melee.h"
#include "battle/popups.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "event/event_runner.h"
#include "event/event_text.h"
#include "field/grid.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

// A group no task of the game is made in; the item command still waits on it.
constexpr uint32_t GROUP_SPELL_EFFECT_SPARE = 101;
constexpr float SINGLE_PROJECTILE_ANGLE = 270.0f;

// A model id outside the mesh table gives height 0, so an effect then starts at the unit's own y
// instead of reading past g_meshes.
float modelHeight(const BattleUnit* unit) {
  return unit->record.modelId < static_cast<uint32_t>(MESH_COUNT) ? g_meshes[unit->record.modelId].height
                                                                  : 0.0f;
}

// Where a caster's projectiles start: over its head.
platform::Vec3 launchPoint(const BattleUnit* caster) {
  return platform::Vec3{caster->position.x, caster->position.y + modelHeight(caster),
                        caster->position.z};
}

uint32_t otherSide(uint32_t side) { return side == SIDE_PARTY ? SIDE_MONSTERS : SIDE_PARTY; }

// Projectiles and flashes both start here, in the slot range that also holds the battle units. The
// visual carries the game effect too: a projectile that finds no free slot rolls no hit and adds
// no damage.
uint32_t spawnSpellVisual(const SpellVisualWork& work) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  startTask(slot, GROUP_SPELL_VISUAL, updateSpellVisual, drawSpellVisual);
  *taskWork<SpellVisualWork>(slot) = work;
  return 1;
}

}  // namespace

// With no target nothing happens, not even the sound. Otherwise the caster is first turned to face
// its target.
void spawnSingleProjectile(BattleUnit* caster) {
  const BattleUnit* t = caster->target;
  if (!t) return;
  caster->heading = bearingDegrees(caster->position.x, caster->position.z, t->position.x, t->position.z);
  const platform::Vec3 p = launchPoint(caster);
  spawnProjectile(caster, p.x, p.y, p.z, SINGLE_PROJECTILE_ANGLE, caster->target, PROJECTILE_DELAY);
  requestSound(SOUND_MAHOU, 0);
}

void spawnProjectileRing3(BattleUnit* caster) {
  spawnProjectileRing(caster, 3, otherSide(caster->record.side));
}

void spawnProjectileRing6(BattleUnit* caster) {
  spawnProjectileRing(caster, 6, otherSide(caster->record.side));
}

void spawnProjectileRing(BattleUnit* caster, int32_t n, uint32_t side) {
  BattleUnit* list[SLOT_SHARED_END - SLOT_SHARED_FIRST];
  int32_t count = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == side) list[count++] = u;
  // An exchange sort by HP, lowest first. Units with equal HP may end up out of slot order.
  for (int32_t i = 0; i < count; ++i)
    for (int32_t j = i + 1; j < count; ++j)
      if (list[j]->record.hp < list[i]->record.hp) {
        BattleUnit* t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
  clearUnitTarget(caster);
  // The candidates are cut off at TARGET_CANDIDATES_MAX, but the projectiles below still go round
  // the whole sorted list.
  for (int32_t i = 0; i < count && i < TARGET_CANDIDATES_MAX; ++i) caster->candidates[i] = list[i];
  caster->target = count > 0 ? list[0] : nullptr;
  // With nobody on the side the list is empty: no projectile, nothing indexed.
  const platform::Vec3 p = launchPoint(caster);
  // Angles split the circle evenly and each projectile waits longer than the one before, so they
  // leave one by one. With n = 3 and two units the angles are 0, 120 and 240, the delays 40, 50
  // and 60 frames, and the targets the weakest, the other, then the weakest again.
  for (int32_t i = 0, j = 0; i < n && count > 0; ++i) {
    const float angle = 360.0f / static_cast<float>(n) * static_cast<float>(i);
    spawnProjectile(caster, p.x, p.y, p.z, angle, list[j], PROJECTILE_DELAY + RING_DELAY_STEP * i);
    if (++j >= count) j = 0;
  }
  requestSound(SOUND_MAHOU, 0);
}

void spawnSideSparkles(BattleUnit* caster) {
  clearUnitTarget(caster);
  int32_t count = 0;
  // The list is complete before the first sparkle is made, because sparkle tasks take slots from
  // the very range scanned here.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END && count < TARGET_CANDIDATES_MAX; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == caster->record.side)
      caster->candidates[count++] = u;
  requestSound(SOUND_MAHOU2, 0);
  for (int32_t i = 0; i < count; ++i) spawnUnitSparkle(caster, caster->candidates[i]);
}

uint32_t spawnProjectile(BattleUnit* caster, float x, float y, float z, float angle,
                         BattleUnit* target, int32_t delay) {
  return spawnSpellVisual(SpellVisualWork{1, {x, y, z}, {x, y, z}, 0.0f, ORBIT_FULL_RADIUS, angle, delay,
                                          SPELL_SHAPE_PROJECTILE, projectileRise, caster, target});
}

// A flash has no orbit, caster or target and starts directly in spellVisualFade, so frames is its
// whole life.
uint32_t spawnSparkle(float x, float y, float z, uint32_t shape, int32_t frames) {
  return spawnSpellVisual(SpellVisualWork{1, {x, y, z}, {x, y, z}, 0.0f, 0.0f, 0.0f, frames, shape,
                                          spellVisualFade, nullptr, nullptr});
}

void updateSpellVisual(TaskSlot* slot) { runStateTask<SpellVisualWork>(slot); }

void drawSpellVisual(TaskSlot* slot) {
  const SpellVisualWork* w = taskWork<SpellVisualWork>(slot);
  if (w->shape < static_cast<uint32_t>(SHAPE_COUNT)) drawShapeAt(&g_shapes[w->shape], w->position);
}

// One frame of the outward spiral. The radius grows by 0.1 from 0 to 3.0 while the angle turns 15
// degrees, a full circle every 24 frames; height does not change.
void projectileRise(SpellVisualWork* work) {
  polarOffset(&work->position.x, &work->position.z, work->orbitCentre.x, work->orbitCentre.z,
              work->orbitAngle, work->orbitRadius);
  work->orbitAngle += ORBIT_TURN;
  if (work->orbitAngle >= 360.0f) work->orbitAngle -= 360.0f;
  work->orbitRadius += ORBIT_GROWTH;
  if (!(work->orbitRadius > work->fullRadius)) return;
  // Pulling the radius back to full lets the next frame's growth pass the test above again, so
  // from here on frames drops by one each frame. A delay of 40 therefore means 40 frames at full
  // radius before homing starts.
  work->orbitRadius = work->fullRadius;
  work->frames -= 1;
  if (work->frames > 0) return;
  requestSound(SOUND_SWING, 0);
  work->state = projectileHome;
}

void projectileHome(SpellVisualWork* work) {
  BattleUnit* t = work->target;
  // The target's slot may have been freed meanwhile; its work area then
  // belongs to nobody and is not read.
  if (!t || unitSlotIndex(t) < 0) {
    work->alive = 0;
    return;
  }
  const float d = groundDistance(work->position, t->position);
  // The heading is taken afresh each frame, so a moving target is followed. A step of 1.0 is made
  // only from farther than 1.0 away, so the projectile does not fly past a target standing still.
  if (d > SPELL_HIT_DISTANCE) {
    const float heading = bearingDegrees(work->position.x, work->position.z, t->position.x, t->position.z);
    polarOffset(&work->position.x, &work->position.z, work->position.x, work->position.z, heading,
                HOMING_SPEED);
    return;
  }
  if (rollSpellHit(work->caster, t)) {
    // The same task becomes the flash: frames, the spent orbit delay until now, is reused as the
    // time left, and the new state no longer moves it.
    work->frames = SPELL_HIT_FRAMES;
    work->shape = SPELL_SHAPE_HIT;
    work->state = spellVisualFade;
    requestSound(SOUND_BOM, 0);
    addSpellDamage(work->caster, t);
  } else {
    work->alive = 0;
    showRisingLabel(t->position, SPELL_MISS_LABEL[0], SPELL_MISS_LABEL[1], SPELL_MISS_LABEL[2],
                    SPELL_MISS_LABEL[3]);
  }
}

void spellVisualFade(SpellVisualWork* work) {
  work->frames -= 1;
  if (work->frames < 1) work->alive = 0;
}

// A null caster or an unknown spell misses. The roll adds a second draw, bounded by the caster's
// spellHitValue, to a draw below 100, and must reach 100 minus the spell's percentage: at 80
// percent, a sum of 20 or more hits. The target has no influence.
uint32_t rollSpellHit(const BattleUnit* caster, const BattleUnit*) {
  const SpellRecord* spell = caster ? spellRecordOf(caster->spell) : nullptr;
  if (!spell) return 0;
  int32_t threshold = 100 - spell->hitPercent;
  if (threshold < 0) threshold = 1;
  const int32_t roll = randomBelow(100) + randomBelow(hitValueDrawBound(caster->record.spellHitValue));
  return roll >= threshold ? 1 : 0;
}

// Attack is spell power plus the caster's spellAttack and spellHitValue; defence is the target's
// spellDefence, its bonus and its own spellHitValue. Each side loses a separate draw below 4. For
// example, 20 + 10 + 5 - 2 = 33 against 8 + 0 + 4 - 1 = 11 gives 22.
float spellDamage(const BattleUnit* caster, const BattleUnit* target) {
  const SpellRecord* spell = spellRecordOf(caster->spell);
  const float power = spell ? static_cast<float>(spell->power) : 0.0f;
  const float attack = power + caster->record.spellAttack + caster->record.spellHitValue -
                       static_cast<float>(randomBelow(4));
  const float defence = target->record.spellDefence + target->spellDefenceBonus +
                        target->record.spellHitValue - static_cast<float>(randomBelow(4));
  const float damage = attack - defence;
  // NaN fails every comparison, so it needs its own test to end up as the minimum instead of
  // spoiling the target's damage sum.
  return damage <= MIN_DAMAGE || std::isnan(damage) ? MIN_DAMAGE : damage;
}

void addSpellDamage(const BattleUnit* caster, BattleUnit* target) {
  if (!caster || !target) return;
  target->pendingDamage += spellDamage(caster, target);
}

void scriptSparkle(EventRunnerWork* runner) {
  const uint8_t* block = getEventText(runner);
  // Each read moves readPos on, so the column has to be read before the row; cellToWorld then
  // converts both in place.
  float x = static_cast<float>(readNumber(&runner->readPos, block));
  float z = static_cast<float>(readNumber(&runner->readPos, block));
  cellToWorld(&x, &z);
  spawnSparkle(x, 0.0f, z, SPELL_SHAPE_HIT, SCRIPT_FLASH_FRAMES);
}

uint32_t spawnSparkleTask(float x, float y, float z, uint32_t shape, int32_t frames,
                          BattleUnit* caster, BattleUnit* unit) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  startTask(slot, GROUP_SPELL_VISUAL, updateSparkle, drawSparkle);
  SparkleWork* w = taskWork<SparkleWork>(slot);
  w->alive = 1;
  w->position = platform::Vec3{x, y, z};
  w->angle = 0.0f;
  w->shape = shape;
  w->frames = frames;
  w->state = sparkleSpin;
  w->caster = caster;
  w->unit = unit;
  return 1;
}

// The position is copied once, so the sparkle stays where it was made even if the unit moves
// afterwards.
uint32_t spawnUnitSparkle(BattleUnit* caster, BattleUnit* unit) {
  if (!unit) return 0;
  return spawnSparkleTask(unit->position.x, unit->position.y + modelHeight(unit) / 2.0f,
                          unit->position.z, SPARKLE_SHAPE, SPARKLE_FRAMES, caster, unit);
}

void spawnTargetSparkle(BattleUnit* caster) {
  requestSound(SOUND_MAHOU2, 0);
  spawnUnitSparkle(caster, caster->target);
}

void updateSparkle(TaskSlot* slot) { runStateTask<SparkleWork>(slot); }

void drawSparkle(TaskSlot* slot) {
  const SparkleWork* w = taskWork<SparkleWork>(slot);
  if (w->state != sparkleSpin || w->shape >= static_cast<uint32_t>(SHAPE_COUNT)) return;
  drawShapeTurned(&g_shapes[w->shape], w->position, w->angle);
}

// At 30 degrees a frame a turn takes 12 frames, so the usual 90 frames give seven and a half
// turns.
void sparkleSpin(SparkleWork* work) {
  work->angle += SPARKLE_TURN;
  if (work->angle >= 360.0f) work->angle -= 360.0f;
  work->frames -= 1;
  if (work->frames <= 0) work->alive = 0;
}

uint32_t areBattleEffectsActive() {
  return taskGroupExists(GROUP_SPELL_VISUAL) || taskGroupExists(GROUP_SPELL_EFFECT_SPARE) ? 1 : 0;
}

// Unlike areBattleEffectsActive, this also waits for shots, damage digits and rising labels, so an
// action can hold until its results have left the screen.
uint32_t areEffectTasksAlive() {
  return taskGroupExists(GROUP_SPELL_VISUAL) || taskGroupExists(GROUP_DAMAGE_DIGIT) ||
                 taskGroupExists(GROUP_RISING_LABEL) || taskGroupExists(GROUP_BATTLE_PROJECTILE)
             ? 1
             : 0;
}
