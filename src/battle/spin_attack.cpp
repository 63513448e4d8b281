/*
 * Drives the spin attack as a chain of unit states. spinAttack goes through the camera wait when
 * the battle option is on, or straight to startSpin; spinFire then shoots once per call until the
 * counter runs out. spinWaitEffects holds until shots and pop-ups are gone and applies the pending
 * damage in one go, and spinEnd waits for the other units before handing over to finishUnitAction.
 */
#include "battle/spin_attack.h"

#include "battle/battle.h"
#include "battle/battle_camera.h"
#include "battle/battle_menu.h"
#include "battle/magic.h"
#include "battle/projectile.h"
#include "battle/spell_visuals.h"
#include "battle/state_views.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/settings.h"
#include "core/util.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

const MeshRecord* modelOf(const BattleUnit* unit) {
  return unit->record.modelId < static_cast<uint32_t>(MESH_COUNT) ? &g_meshes[unit->record.modelId]
                                                                  : nullptr;
}

}  // namespace

void spinAttack(BattleUnit* unit) {
  if (g_battleOption) {
    // The state is set before the direct call because a camera that is already up makes that call
    // start the spin, and setting it afterwards would undo that.
    unit->state = waitCameraThenSpin;
    waitCameraThenSpin(unit);
  } else {
    startSpin(unit);
  }
}

void startSpin(BattleUnit* unit) {
  unit->counter = SPIN_SHOTS;
  unit->state = spinFire;
}

// The camera rises while the acting unit is in a zoom state, this one
// included; a unit the camera does not follow would wait forever, so it
// spins at once.
uint32_t isCameraReadyForSpin(const BattleUnit* unit) {
  const BattleState* b = liveBattleState();
  if (!b || b->currentUnit != unit || !shouldFollowUnit(b)) return 1;
  return b->eye[1] >= BATTLE_ZOOM_EYE_HEIGHT ? 1 : 0;
}

void waitCameraThenSpin(BattleUnit* unit) {
  if (isCameraReadyForSpin(unit)) startSpin(unit);
}

void spinFire(BattleUnit* unit) {
  const MeshRecord* model = modelOf(unit);
  const float radius = model ? model->radius : 0.0f;
  const float height = model ? model->height : 0.0f;
  float mx, mz;
  polarOffset(&mx, &mz, unit->position.x, unit->position.z, unit->heading, radius);
  // The shot leaves from the edge at the old heading but flies along the new one: at heading 350
  // it starts at 350 and flies towards 0. 36 turns of 10 degrees bring the unit back to its first
  // heading.
  unit->heading += SPIN_TURN;
  if (unit->heading >= 360.0f) unit->heading -= 360.0f;
  // 1 - side swaps sides 0 and 1, so the shot is aimed at the opposing side.
  spawnBattleProjectile(mx, unit->position.y + height, mz, unit->heading, SPIN_SHOT_SPEED,
                        unit->record.attack, SHOT_SHAPE_FLYING, 1 - unit->record.side);
  requestSound(SOUND_HIT, 0);
  unit->counter -= 1;
  if (unit->counter <= 0) unit->state = spinWaitEffects;
}

void spinWaitEffects(BattleUnit* unit) {
  if (areEffectTasksAlive()) return;
  applyPendingSpellDamage();
  unit->state = spinEnd;
}

void spinEnd(BattleUnit* unit) {
  if (isOtherUnitBusy(unit)) return;
  unit->state = finishUnitAction;
}

void registerSpinAttackCommand() {
  g_commandStarts[COMMAND_SPIN] = [](BattleUnit* unit) { unit->state = spinAttack; };
  // startSpin gets no row because it is only called, never stored as a state. waitCameraThenSpin
  // needs the zoom flag, as the camera rises only in zoom states.
  for (UnitStateFn s : {spinAttack, waitCameraThenSpin, spinFire, spinWaitEffects, spinEnd})
    registerUnitStateView(s, VIEW_ZOOM, nullptr);
}
