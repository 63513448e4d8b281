/*
 * Runs a melee attack as a chain of per-frame unit states, whose functions replace the state when
 * their step is done. The attacker picks a target, swings its heading back and then forward, and
 * strikes on the last forward frame. There control splits: the attacker goes to finishUnitAction,
 * while the strike writes hp, status, tilt and a new state into the target. The target counts down
 * through counter and hitTimer until recoverFromHit lets it idle or sink.
 */
#include "battle/melee.h"

#include <cmath>

#include "battle/approach.h"
#include "battle/arena.h"
#include "state/clamped.h"
#include "battle/popups.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"
#include "render/primitives.h"
#include "sound/sound.h"

namespace {

// Waiting in place and sliding take equally long: 4 frames, then the 40 of the hit pose, so the
// target is held for 44 frames either way.
constexpr int32_t TILT_WAIT_FRAMES = 4, SLIDE_FRAMES = 4;
constexpr float KNOCKBACK_HALF = 14.0f;
constexpr float TILT_AWAY = 45.0f, TILT_TOWARD = 315.0f;
constexpr int32_t INFLICT_CHANCE = 6;

const ItemRecord* itemOf(uint32_t itemId) {
  return itemId < ITEM_COUNT ? &g_itemTable[itemId] : nullptr;
}

void slideKnockback(BattleUnit* unit, int32_t direction) {
  moveAlongCompass(&unit->position.x, &unit->position.z, direction);
  unit->counter -= 1;
  if (unit->counter > 0) return;
  // Runs on the last step only, so the unit rests on a rounded spot and not wherever the steps
  // added up to.
  roundPosition(&unit->position.x, &unit->position.z, unit->position.x, unit->position.z);
  unit->hitTimer = HIT_POSE_FRAMES;
  unit->state = recoverFromHit;
}

}  // namespace

float equipmentPower(uint32_t itemId) {
  const ItemRecord* item = itemOf(itemId);
  return item ? static_cast<float>(item->power) : 0.0f;
}

uint32_t weaponAttackBits(uint32_t itemId) {
  const ItemRecord* item = itemOf(itemId);
  return item ? item->attackBits : 0;
}

void startMeleeAttack(BattleUnit* unit) {
  BattleUnit* t = findTargetInReach(unit, MELEE_REACH);
  if (!t) {
    unit->state = finishUnitAction;
    return;
  }
  unit->target = t;
  unit->heading = bearingDegrees(unit->position.x, unit->position.z, t->position.x, t->position.z);
  unit->state = startMeleeSwing;
}

BattleUnit* findTargetInReach(BattleUnit* unit, float reach) {
  // A target already chosen wins while it is in reach, even when another foe is nearer. When
  // nobody is in reach the old target stays set, so callers must go by the return value. 1 - side
  // relies on the two sides being numbered 0 and 1.
  if (unit->target && groundDistance(unit->position, unit->target->position) <= reach)
    return unit->target;
  BattleUnit* other = findUnitOfSideInReach(unit, 1 - unit->record.side, reach);
  if (other) unit->target = other;
  return other;
}

BattleUnit* findUnitOfSideInReach(const BattleUnit* unit, uint32_t side, float reach) {
  // The first match in slot order is taken, not the nearest.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (u && u->record.side == side && groundDistance(unit->position, u->position) <= reach) return u;
  }
  return nullptr;
}

void startMeleeSwing(BattleUnit* unit) {
  // Ten steps of 9 degrees turn the unit by 90, and the forward swing adds the same back: a
  // heading of 30 goes to -60 and returns to 30, with no wrapping on the way.
  unit->counter = SWING_FRAMES;
  unit->state = swingMeleeBack;
}

uint32_t swingBackStep(BattleUnit* unit) {
  unit->heading -= SWING_STEP;
  unit->counter -= 1;
  if (unit->counter > 0) return 0;
  unit->counter = SWING_FRAMES;
  requestSound(SOUND_SWING, 0);
  return 1;
}

uint32_t swingForwardStep(BattleUnit* unit) {
  unit->heading += SWING_STEP;
  unit->counter -= 1;
  return unit->counter > 0 ? 0 : 1;
}

uint32_t strikeTarget(BattleUnit* unit) {
  if (unit->target && rollMeleeHit(unit, unit->target)) {
    applyMeleeDamage(unit);
    return 1;
  }
  requestSound(SOUND_SWING, 0);
  return 0;
}

void swingMeleeBack(BattleUnit* unit) {
  if (swingBackStep(unit)) unit->state = swingMeleeForward;
}

void swingMeleeForward(BattleUnit* unit) {
  if (!swingForwardStep(unit)) return;
  unit->state = finishUnitAction;
  strikeTarget(unit);
}

// The draws are made (they move the random sequence), but every swing hits.
uint32_t rollMeleeHit(const BattleUnit* attacker, const BattleUnit*) {
  randomBelow(100);
  randomBelow(hitValueDrawBound(attacker->record.meleeHitValue));
  return 1;
}

float meleeDamage(const BattleUnit* attacker, const BattleUnit* target) {
  // Weapon 20 and attack 15 against a guard of 20 in all give 15; against 30 they give 5, which is
  // raised to 10. A NaN takes the minimum too.
  const float offence = equipmentPower(attacker->record.weaponId) + attacker->record.attack;
  const float guard = target->record.defence + target->guardBonus + target->defenceBonus +
                      equipmentPower(target->record.armourId);
  const float damage = offence - guard;
  return damage <= MIN_DAMAGE || std::isnan(damage) ? MIN_DAMAGE : damage;
}

void applyMeleeDamage(BattleUnit* attacker) {
  BattleUnit* t = attacker->target;
  if (!t) return;
  const float damage = meleeDamage(attacker, t);
  requestSound(SOUND_HIT, 0);
  showDamageNumber(t->position, damage, DIGIT_SET_DAMAGE);
  t->record.hp = subtractClamped(t->record.hp, roundToInt(damage));
  if (t->record.hp <= 0) t->record.hp = 0;
  // Paralysis is tried only when poison did not take. A weapon with both bits thus poisons 1 time
  // in 6 and paralyses 5 times in 36.
  if (attacker->record.side == SIDE_MONSTERS &&
      !tryInflictStatus(attacker, STATUS_POISON, POISONED_LABEL))
    tryInflictStatus(attacker, STATUS_PARALYSIS, PARALYSED_LABEL);
  knockbackTarget(attacker);
}

uint32_t tryInflictStatus(BattleUnit* attacker, uint32_t statusBit, const float* label) {
  BattleUnit* t = attacker->target;
  if (!t || (weaponAttackBits(attacker->record.weaponId) & statusBit) == 0) return 0;
  if (randomBelow(INFLICT_CHANCE) != 0) return 0;
  t->record.status |= statusBit;
  showRisingLabel(t->position, label[0], label[1], label[2], label[3]);
  return 1;
}

// Whole part of f + 0.5, held inside the 32-bit range.
int hitValueDrawBound(float hitValue) {
  if (!(hitValue >= 1.0f)) return 1;
  return hitValue < 32768.0f ? static_cast<int>(hitValue) : 32768;
}

int32_t roundToInt(float f) {
  // The limits are tested before the cast because casting a value outside the int32_t range is
  // undefined. The cast cuts toward zero, so 12.5 gives 13 and -2.7 gives -2.
  const double v = static_cast<double>(f) + 0.5;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

void knockbackTarget(BattleUnit* attacker) {
  BattleUnit* t = attacker->target;
  if (!t) return;
  float dir = roundHalfAway(
      bearingDegrees(attacker->position.x, attacker->position.z, t->position.x, t->position.z));
  // A bearing rounded up to 360 wraps to 0; otherwise it would match no case of the two switches.
  if (dir < 0.0f) dir += 360.0f;
  if (dir >= 360.0f) dir -= 360.0f;
  const int32_t n = dir > -1.0e6f && dir < 1.0e6f ? static_cast<int32_t>(dir) : 0;
  float landX, landZ;
  polarOffset(&landX, &landZ, t->position.x, t->position.z, dir, KNOCKBACK_DISTANCE);
  // The tilt must come first: it sets knockTiltWait and its counter, which startKnockSlide then
  // replaces when the landing point is free. In the reverse order the slide would be lost.
  tiltByKnockDirection(t, n);
  if (isInsideKnockbackBounds(landX, landZ) && !isUnitOnCell(landX, landZ)) startKnockSlide(t, n);
}

void tiltByKnockDirection(BattleUnit* target, int32_t direction) {
  switch (direction) {
    case 0: target->tiltZ = TILT_TOWARD; break;
    case 45: target->tiltX = TILT_AWAY; target->tiltZ = TILT_TOWARD; break;
    case 90: target->tiltX = TILT_AWAY; break;
    case 135: target->tiltX = TILT_AWAY; target->tiltZ = TILT_AWAY; break;
    case 180: target->tiltZ = TILT_AWAY; break;
    case 225: target->tiltX = TILT_TOWARD; target->tiltZ = TILT_AWAY; break;
    case 270: target->tiltX = TILT_TOWARD; break;
    case 315: target->tiltX = TILT_TOWARD; target->tiltZ = TILT_TOWARD; break;
    // An angle off the eight directions leaves the tilt as it was, but the target still waits and
    // takes the hit pose.
    default: break;
  }
  target->counter = TILT_WAIT_FRAMES;
  target->state = knockTiltWait;
}

void startKnockSlide(BattleUnit* target, int32_t direction) {
  UnitStateFn slide = nullptr;
  switch (direction) {
    case 0: slide = slideKnockback0; break;
    case 45: slide = slideKnockback45; break;
    case 90: slide = slideKnockback90; break;
    case 135: slide = slideKnockback135; break;
    case 180: slide = slideKnockback180; break;
    case 225: slide = slideKnockback225; break;
    case 270: slide = slideKnockback270; break;
    case 315: slide = slideKnockback315; break;
    default: return;
  }
  target->state = slide;
  target->counter = SLIDE_FRAMES;
}

uint32_t isInsideKnockbackBounds(float x, float z) {
  return x >= -KNOCKBACK_HALF && x <= KNOCKBACK_HALF && z >= -KNOCKBACK_HALF && z <= KNOCKBACK_HALF
             ? 1
             : 0;
}

uint32_t isUnitOnCell(float x, float z) { return isUnitOnArenaCell(getArenaCellIndex(x, z)); }

uint32_t isUnitOnArenaCell(uint32_t cell) {
  if (cell >= ARENA_NO_CELL) return 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s);
        u && getArenaCellIndex(u->position.x, u->position.z) == cell)
      return 1;
  return 0;
}

void knockTiltWait(BattleUnit* unit) {
  unit->counter -= 1;
  if (unit->counter > 0) return;
  unit->hitTimer = HIT_POSE_FRAMES;
  unit->state = recoverFromHit;
}

void recoverFromHit(BattleUnit* unit) {
  unit->hitTimer -= 1;
  if (unit->hitTimer > 0) return;
  // Death is settled here and not when hp reaches 0, so a beaten unit first holds its full pose
  // and then sinks with the tilt still set. Spell hits enter at this state too.
  if (unit->record.hp < 1) {
    unit->state = sinkAndRemoveUnit;
    requestSound(SOUND_HIMEI, 0);
    return;
  }
  unit->tiltX = unit->tiltZ = 0.0f;
  unit->state = holdUnitIdle;
}

// A state function takes only the unit, so each direction needs a function of its own to carry the
// angle.
void slideKnockback0(BattleUnit* unit) { slideKnockback(unit, 0); }
void slideKnockback45(BattleUnit* unit) { slideKnockback(unit, 45); }
void slideKnockback90(BattleUnit* unit) { slideKnockback(unit, 90); }
void slideKnockback135(BattleUnit* unit) { slideKnockback(unit, 135); }
void slideKnockback180(BattleUnit* unit) { slideKnockback(unit, 180); }
void slideKnockback225(BattleUnit* unit) { slideKnockback(unit, 225); }
void slideKnockback270(BattleUnit* unit) { slideKnockback(unit, 270); }
void slideKnockback315(BattleUnit* unit) { slideKnockback(unit, 315); }
