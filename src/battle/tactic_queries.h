// What the automatic tactics of both sides ask about the arena: the units
// of a side at or below a share of their HP, the nearest, weakest or most
// injured unit of a side, the status bits a side carries, whether a side
// stands within a unit's reach, and where a side stands on average. Units
// of a side are the live battle units whose record side matches, in slot
// order; the unit asking is one of them when it is of that side.
#pragma once

#include <cstdint>

struct BattleUnit;

// Units of the side with HP <= HP max / n (whole numbers); n below 1 counts
// none.
int32_t countWeakUnits(uint32_t side, int32_t n);
// The OR of the side's status bits.
uint32_t collectStatusBits(uint32_t side);
// The first unit of the side whose status has the bit, or null.
BattleUnit* findUnitWithStatus(const BattleUnit* unit, uint32_t side, uint32_t bit);
// The unit's reach: its move allowance, measured on the ground.
float tacticReach(const BattleUnit* unit);
// 1 when some unit of the side lies within the unit's reach (inclusive).
uint32_t isSideUnitInReach(const BattleUnit* unit, uint32_t side);
// The mean x and z of the side's units snapped to the corner of their
// arena cell, then +2.0 in x and -2.0 in z; false when the side has none.
bool computeSideCentre(uint32_t side, float* x, float* z);
// The unit of the side missing the most HP, or with the lowest HP; ties
// keep the earlier slot; null when the side has none.
BattleUnit* findMostInjuredAlly(const BattleUnit* unit, uint32_t side);
BattleUnit* findLowestHpUnit(const BattleUnit* unit, uint32_t side);
// The unit of the side nearest to (x, z) on the ground; ties keep the
// earlier slot; null when the side has none.
BattleUnit* findNearestUnitOfSide(float x, float z, uint32_t side);

// Picks from a list in slot order; ties keep the earlier entry; null for an
// empty list.
BattleUnit* pickLowestHpCandidate(BattleUnit* const* list, int32_t count);
BattleUnit* pickNearestCandidate(BattleUnit* const* list, int32_t count, float x, float z);
BattleUnit* pickFarthestCandidate(BattleUnit* const* list, int32_t count, float x, float z);
