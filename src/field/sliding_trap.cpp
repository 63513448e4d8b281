/*
 * Moves one hazard through three states kept as a function pointer in its TrapWork: waiting,
 * sliding and ending. createSlidingTrap fills the work and picks the first state, and
 * updateSlidingTrap hands it to runStateTask. A single timer serves twice, first for the wait and
 * then for the burst after a hit. States end the trap by clearing alive and leave the slot alone.
 */
#include "field/sliding_trap.h"

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_hooks.h"
#include "field/grid.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"
#include "state/clamped.h"
#include "state/party.h"

namespace {

constexpr int32_t TRAP_SHAPE_BALL = 0, TRAP_SHAPE_BURST = 1;

bool isAxisHeading(int32_t d) { return d == 0 || d == 90 || d == 180 || d == 270; }

void hitWalker(TrapWork* work, const WalkerWork* walker) {
  // Every walker in slots 0 to 3 is a party walker numbered 0 to 3; the
  // check keeps a stray number off the table all the same.
  if (walker->partyIndex >= 0 && walker->partyIndex < PARTY_MAX) {
    CharacterRecord& member = g_partyTable[walker->partyIndex];
    member.hp = loweredTo(member.hp, TRAP_DAMAGE, 1);
  }
  work->timer = TRAP_END_FRAMES;
  work->shape = TRAP_SHAPE_BURST;
  work->state = trapEndState;
  requestSound(SOUND_BOM, 0);
  // The number shown is the full TRAP_DAMAGE even when fewer HP came off: a member with 6 HP ends
  // at 1, yet 10 is shown.
  g_fieldHooks.showDamageNumber(platform::Vec3{walker->x, walker->y, walker->z}, TRAP_DAMAGE, 0);
}

}  // namespace

TrapWork* createSlidingTrap(uint32_t column, uint32_t row, int32_t direction) {
  if (cellIndexOf(column, row) < 0 || !isAxisHeading(direction)) return nullptr;
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return nullptr;
  startTask(slot, GROUP_SLIDING_TRAP, updateSlidingTrap, drawSlidingTrap);
  TrapWork* w = taskWork<TrapWork>(slot);
  w->alive = 1;
  // x and z hold the column and row only until cellToWorld turns both into world coordinates in
  // place.
  w->x = static_cast<float>(column);
  w->z = static_cast<float>(row);
  cellToWorld(&w->x, &w->z);
  w->y = TRAP_HEIGHT;
  w->direction = direction;
  w->timer = TRAP_WAIT_FRAMES;
  w->shape = TRAP_SHAPE_BALL;
  w->state = trapWaitState;
  return w;
}

int isSlidingTrapLive() { return taskGroupExists(GROUP_SLIDING_TRAP); }

void updateSlidingTrap(TaskSlot* slot) { runStateTask<TrapWork>(slot); }

void drawSlidingTrap(TaskSlot* slot) {
  const TrapWork* w = taskWork<TrapWork>(slot);
  if (w->shape < 0 || w->shape >= SHAPE_COUNT) return;
  drawShapeAt(&g_shapes[w->shape], platform::Vec3{w->x, w->y, w->z});
}

WalkerWork* findWalkerHitByTrap(const TrapWork* work) {
  const platform::Vec3 trap{work->x, work->y, work->z};
  for (int s = SLOT_PARTY_WALKER_FIRST; s < SLOT_PARTY_WALKER_END; ++s) {
    TaskSlot* slot = &g_taskPool[s];
    if (!slot->inUse || slot->group != GROUP_PARTY_WALKER) continue;
    WalkerWork* walker = taskWork<WalkerWork>(slot);
    // Exactly 2 units away still counts, and among several walkers in reach the lowest slot wins,
    // not the nearest.
    if (groundDistance(trap, platform::Vec3{walker->x, walker->y, walker->z}) <= TRAP_HIT_RANGE)
      return walker;
  }
  return nullptr;
}

void trapWaitState(TrapWork* work) {
  // From 20, nineteen calls only count down; the twentieth changes the state, and the ball first
  // moves on the call after.
  work->timer -= 1;
  if (work->timer > 0) return;
  work->timer = 0;
  work->state = trapSlideState;
  requestSound(SOUND_SWING, 0);
}

void trapSlideState(TrapWork* work) {
  // The ball moves before the test, so its starting place is never tested. Step and reach are both
  // 2, so it cannot jump over a walker on its line.
  stepAlongHeading(&work->x, &work->z, work->x, work->z, static_cast<float>(work->direction),
                   TRAP_SPEED);
  if (WalkerWork* walker = findWalkerHitByTrap(work)) {
    hitWalker(work, walker);
    return;
  }
  // A ball that has passed everyone ends once it is off the map, so the
  // script waiting on it goes on.
  if (cellIndexAt(work->x, work->z) < 0) work->alive = 0;
}

void trapEndState(TrapWork* work) {
  work->timer -= 1;
  if (work->timer < 1) work->alive = 0;
}
