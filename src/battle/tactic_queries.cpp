/*
 * Answers the tactics' questions by scanning the shared task slots for live units of a side, or a
 * ready-made candidate list. The searches for a best unit all go through leastOf with a key to
 * minimise, and searches for a maximum negate their key. Nothing here changes a unit, so the
 * queries can be asked in any order.
 */
#include "battle/tactic_queries.h"

#include "battle/approach.h"
#include "battle/arena.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "field/grid.h"
#include "state/records.h"

namespace {

double groundDistanceTo(const BattleUnit* u, float x, float z) {
  return groundDistance(u->position, platform::Vec3{x, 0.0f, z});
}

// Of the units `each` visits, the one with the least key; ties keep the
// first visited.
template <typename Each, typename Key>
BattleUnit* leastOf(Each each, Key key) {
  // The first unit visited is taken whatever its key, so the starting bestKey is never compared.
  // Negated keys rely on this as much as positive ones. No visits give null.
  BattleUnit* best = nullptr;
  double bestKey = 0.0;
  each([&](BattleUnit* u) {
    const double k = key(u);
    if (!best || k < bestKey) {
      best = u;
      bestKey = k;
    }
  });
  return best;
}

// The unit of the side with the least key; ties keep the earlier slot.
template <typename Key>
BattleUnit* leastOfSide(uint32_t side, Key key) {
  return leastOf(
      [side](auto visit) {
        for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
          if (BattleUnit* u = unitInSlot(s); u && u->record.side == side) visit(u);
      },
      key);
}

// The listed unit with the least key; ties keep the earlier place.
template <typename Key>
BattleUnit* leastOfList(BattleUnit* const* list, int32_t count, Key key) {
  return leastOf(
      [list, count](auto visit) {
        for (int32_t i = 0; i < count; ++i)
          if (list[i]) visit(list[i]);
      },
      key);
}

}  // namespace

// The share is rounded down by whole division: with a maximum of 50 and n = 4 the limit is 12, so
// a unit at 12 HP counts and one at 13 does not.
int32_t countWeakUnits(uint32_t side, int32_t n) {
  if (n < 1) return 0;
  int32_t count = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->record.side == side && u->record.hp <= u->record.hpMax / n)
      ++count;
  return count;
}

// A result of 0 means either that no unit carries a status or that the side has no units.
uint32_t collectStatusBits(uint32_t side) {
  uint32_t bits = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->record.side == side) bits |= u->record.status;
  return bits;
}

BattleUnit* findUnitWithStatus(const BattleUnit*, uint32_t side, uint32_t bit) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == side && (u->record.status & bit)) return u;
  return nullptr;
}

float tacticReach(const BattleUnit* unit) { return moveAllowanceFromSpeed(unit->record.moveValue); }

// Asked about its own side, the unit finds itself at distance 0, so the answer is then 1 for any
// reach of 0 or more.
uint32_t isSideUnitInReach(const BattleUnit* unit, uint32_t side) {
  const float reach = tacticReach(unit);
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s);
        u && u->record.side == side && groundDistance(unit->position, u->position) <= reach)
      return 1;
  return 0;
}

bool computeSideCentre(uint32_t side, float* x, float* z) {
  float sumX = 0.0f, sumZ = 0.0f;
  int32_t n = 0;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s); u && u->record.side == side) {
      sumX += u->position.x;
      sumZ += u->position.z;
      ++n;
    }
  // Leaves before the division by n; x and z are not written in this case.
  if (n == 0) return false;
  snapToArenaCell(x, z, sumX / static_cast<float>(n), sumZ / static_cast<float>(n));
  *x += 2.0f;
  *z -= 2.0f;
  return true;
}

// The key is the missing HP negated: 30 of 100 gives -70 and beats 10 of 40 with -30, so the
// amount counts and not the share. On an unhurt side all keys are 0 and the first unit is
// returned, so a result does not prove that anyone needs healing.
BattleUnit* findMostInjuredAlly(const BattleUnit*, uint32_t side) {
  return leastOfSide(side, [](const BattleUnit* u) {
    return -(static_cast<double>(u->record.hpMax) - u->record.hp);
  });
}

BattleUnit* findLowestHpUnit(const BattleUnit*, uint32_t side) {
  return leastOfSide(side, [](const BattleUnit* u) { return static_cast<double>(u->record.hp); });
}

BattleUnit* findNearestUnitOfSide(float x, float z, uint32_t side) {
  return leastOfSide(side, [x, z](const BattleUnit* u) { return groundDistanceTo(u, x, z); });
}

// Null entries in the list are skipped, and a list holding nothing else gives null.
BattleUnit* pickLowestHpCandidate(BattleUnit* const* list, int32_t count) {
  return leastOfList(list, count, [](const BattleUnit* u) { return static_cast<double>(u->record.hp); });
}

BattleUnit* pickNearestCandidate(BattleUnit* const* list, int32_t count, float x, float z) {
  return leastOfList(list, count, [x, z](const BattleUnit* u) { return groundDistanceTo(u, x, z); });
}

// Distances of 2 and 5 become keys of -2 and -5, so the least key is the farthest unit.
BattleUnit* pickFarthestCandidate(BattleUnit* const* list, int32_t count, float x, float z) {
  return leastOfList(list, count, [x, z](const BattleUnit* u) { return -groundDistanceTo(u, x, z); });
}
