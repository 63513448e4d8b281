/*
 * Runs a shot from its launch to its end as a task. While it flies, each update moves it, looks
 * for a unit it touches and checks that it is still in view. A hit adds to the target's
 * pendingDamage and leaves HP alone, so several shots can add up before the damage is applied. The
 * hit also changes the state, so one shot strikes only once.
 */
#include "battle/projectile.h"

#include <cmath>

#include "battle/melee.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/grid.h"
#include "render/camera.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

// A model number outside the mesh table counts as radius 0, which findProjectileTarget never hits.
float modelRadius(const BattleUnit* unit) {
  return unit->record.modelId < static_cast<uint32_t>(MESH_COUNT) ? g_meshes[unit->record.modelId].radius
                                                                  : 0.0f;
}

}  // namespace

uint32_t spawnBattleProjectile(float x, float y, float z, float heading, float speed, float power,
                               uint32_t shape, uint32_t targetSide) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
  if (!slot) return 0;
  startTask(slot, GROUP_BATTLE_PROJECTILE, updateProjectile, drawProjectile);
  ProjectileState* p = taskWork<ProjectileState>(slot);
  p->alive = 1;
  p->position = platform::Vec3{x, y, z};
  p->heading = heading;
  p->speed = speed;
  p->power = power;
  p->shape = shape;
  p->targetSide = targetSide;
  // Not read while the shot flies; a hit replaces it with the linger time.
  p->timer = SHOT_START_TIMER;
  p->state = flyProjectile;
  return 1;
}

void updateProjectile(TaskSlot* slot) { runStateTask<ProjectileState>(slot); }

void drawProjectile(TaskSlot* slot) {
  const ProjectileState* p = taskWork<ProjectileState>(slot);
  if (p->shape < static_cast<uint32_t>(SHAPE_COUNT)) drawShapeAt(&g_shapes[p->shape], p->position);
}

float projectileDamage(float power, float defence) {
  const float d = power - defence;
  // A power of 25 against a defence of 20 leaves 5 and is raised to the minimum of 10. NaN also
  // becomes the minimum, so it cannot spread into the pending damage.
  return d <= MIN_DAMAGE || std::isnan(d) ? MIN_DAMAGE : d;
}

void flyProjectile(ProjectileState* shot) {
  // Moves before testing, so the launch point itself is never checked for a hit.
  polarOffset(&shot->position.x, &shot->position.z, shot->position.x, shot->position.z,
              shot->heading, shot->speed);
  if (BattleUnit* t = findProjectileTarget(shot)) {
    shot->state = lingerProjectileAfterHit;
    shot->timer = SHOT_LINGER_FRAMES;
    t->pendingDamage += projectileDamage(shot->power, t->record.defence);
    shot->shape = SHOT_SHAPE_HIT;
    requestSound(SOUND_BOM, 0);
  }
  // Also runs in the update of a hit: a shot that strikes out of view ends without lingering, but
  // its damage stays added.
  if (!isSphereInView(shot->position.x, shot->position.y, shot->position.z,
                      g_shapes[SHOT_SHAPE_FLYING].radius))
    shot->alive = 0;
}

void lingerProjectileAfterHit(ProjectileState* shot) {
  shot->timer -= 1;
  if (shot->timer > 0) return;
  shot->timer = 0;
  shot->alive = 0;
}

BattleUnit* findProjectileTarget(const ProjectileState* shot) {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    if (!u || u->record.side != shot->targetSide) continue;
    const float reach = modelRadius(u);
    // Slot order decides between several units in reach, not distance.
    if (reach > 0.0f && groundDistance(shot->position, u->position) <= reach) return u;
  }
  return nullptr;
}
