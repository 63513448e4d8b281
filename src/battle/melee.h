// Melee: the attacker checks that a foe is in reach, swings back and forth
// and on a hit deals damage from its weapon and attack against the
// target's defence, guard, support bonus and armour; a monster's hit may
// poison or paralyse. Every hit knocks the target: it tilts away from the
// attacker, slides one cell when the cell behind is free and inside, and
// holds a hit pose before it idles or sinks.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr float MIN_DAMAGE = 10.0f;
inline constexpr float KNOCKBACK_DISTANCE = 2.8f;
inline constexpr int32_t SWING_FRAMES = 10;
inline constexpr float SWING_STEP = 9.0f;
inline constexpr int32_t HIT_POSE_FRAMES = 40;
inline constexpr float POISONED_LABEL[4] = {1081, 398, 1100, 418};
inline constexpr float PARALYSED_LABEL[4] = {1102, 398, 1143, 418};

void startMeleeAttack(BattleUnit* unit);
BattleUnit* findTargetInReach(BattleUnit* unit, float reach);
BattleUnit* findUnitOfSideInReach(const BattleUnit* unit, uint32_t side, float reach);
void startMeleeSwing(BattleUnit* unit);
void swingMeleeBack(BattleUnit* unit);
void swingMeleeForward(BattleUnit* unit);
// One frame of the swing back (9 degrees): 1 when it is over, the counter
// set for the swing forward and the swing sound requested.
uint32_t swingBackStep(BattleUnit* unit);
// One frame of the swing forward: 1 when it is over.
uint32_t swingForwardStep(BattleUnit* unit);
// The hit roll and, on a hit, the damage; a miss plays the swing sound.
// 1 on a hit.
uint32_t strikeTarget(BattleUnit* unit);
uint32_t rollMeleeHit(const BattleUnit* attacker, const BattleUnit* target);
// The damage of a strike before rounding, at least MIN_DAMAGE.
float meleeDamage(const BattleUnit* attacker, const BattleUnit* target);
void applyMeleeDamage(BattleUnit* attacker);
uint32_t tryInflictStatus(BattleUnit* attacker, uint32_t statusBit, const float* label);
int32_t roundToInt(float f);
// The whole part of a hit value as the bound of a draw: never below 1 (a
// save may hold a hit value below 1, and a draw below 0 would divide by 0).
int hitValueDrawBound(float hitValue);
// The power of an item used as a weapon or armour; 0 for ITEM_NONE or an
// id outside the table.
float equipmentPower(uint32_t itemId);
uint32_t weaponAttackBits(uint32_t itemId);
void knockbackTarget(BattleUnit* attacker);
void tiltByKnockDirection(BattleUnit* target, int32_t direction);
void startKnockSlide(BattleUnit* target, int32_t direction);
uint32_t isInsideKnockbackBounds(float x, float z);
uint32_t isUnitOnCell(float x, float z);
// 1 when a live unit stands on the cell (never for a point off the grid).
uint32_t isUnitOnArenaCell(uint32_t cell);

// Target states.
void knockTiltWait(BattleUnit* unit);
void recoverFromHit(BattleUnit* unit);
void slideKnockback0(BattleUnit* unit);
void slideKnockback45(BattleUnit* unit);
void slideKnockback90(BattleUnit* unit);
void slideKnockback135(BattleUnit* unit);
void slideKnockback180(BattleUnit* unit);
void slideKnockback225(BattleUnit* unit);
void slideKnockback270(BattleUnit* unit);
void slideKnockback315(BattleUnit* unit);
