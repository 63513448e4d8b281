#include "battle/spell_visuals.h"

#include "battle/units.h"
#include "core/task_slots.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

// A group no task of the game is made in; the item command still waits on it.
constexpr uint32_t GROUP_SPELL_EFFECT_SPARE = 101;

}  // namespace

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

uint32_t spawnUnitSparkle(BattleUnit* caster, BattleUnit* unit) {
  if (!unit) return 0;
  const float height = unit->record.modelId < static_cast<uint32_t>(MESH_COUNT)
                           ? g_meshes[unit->record.modelId].height
                           : 0.0f;
  return spawnSparkleTask(unit->position.x, unit->position.y + height / 2.0f, unit->position.z,
                          SPARKLE_SHAPE, SPARKLE_FRAMES, caster, unit);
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

void sparkleSpin(SparkleWork* work) {
  work->angle += SPARKLE_TURN;
  if (work->angle >= 360.0f) work->angle -= 360.0f;
  work->frames -= 1;
  if (work->frames <= 0) work->alive = 0;
}

uint32_t areBattleEffectsActive() {
  return taskGroupExists(GROUP_SPELL_VISUAL) || taskGroupExists(GROUP_SPELL_EFFECT_SPARE) ? 1 : 0;
}

uint32_t areEffectTasksAlive() {
  return taskGroupExists(GROUP_SPELL_VISUAL) || taskGroupExists(GROUP_DAMAGE_DIGIT) ||
                 taskGroupExists(GROUP_RISING_LABEL) || taskGroupExists(GROUP_BATTLE_PROJECTILE)
             ? 1
             : 0;
}
