/*
 * Charges the caster's mp, then passes its state through two waits, for the effect tasks and for
 * other busy units, while applyPendingSpellDamage separately turns the pendingDamage left on units
 * into lost hp.
 */
#include "battle/magic.h"

#include "battle/melee.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "sound/sound.h"
#include "state/records.h"

void castSpell(BattleUnit* caster) {
  if (caster->spell >= 0 && caster->spell < static_cast<int32_t>(SPELL_COUNT)) {
    caster->record.mp -= g_spellTable[caster->spell].mpCost;
    if (caster->record.mp < 1) caster->record.mp = 0;
  }
  caster->state = finishSpellEffect;
}

void finishSpellEffect(BattleUnit* caster) {
  if (areEffectTasksAlive()) return;
  caster->state = endTurnWhenUnitsIdle;
}

void endTurnWhenUnitsIdle(BattleUnit* caster) {
  if (isOtherUnitBusy(caster)) return;
  caster->state = finishUnitAction;
}

void applyPendingSpellDamage() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
    BattleUnit* u = unitInSlot(s);
    // Written as a negated test so that a NaN amount is skipped along with zero and negative ones.
    if (!u || !(u->pendingDamage > 0.0f)) continue;
    u->record.hp -= roundToInt(u->pendingDamage);
    if (u->record.hp < 1) u->record.hp = 0;
    u->state = recoverFromHit;
    u->tiltX = u->heading >= 0.0f && u->heading <= 180.0f ? 315.0f : 45.0f;
    u->hitTimer = HIT_POSE_FRAMES;
    requestSound(SOUND_HIT, 0);
    showDamageNumber(u->position, u->pendingDamage, DIGIT_SET_DAMAGE);
    // Clearing the amount keeps the next call from charging the same hit again.
    u->pendingDamage = 0.0f;
  }
}
