// Casting as the tactics use it: the chosen spell is paid for and its
// effect applied once the effects on screen are over. (A stand-in until
// the spell rules themselves are in the game.)
#pragma once

struct BattleUnit;

void castSpell(BattleUnit* caster);
void finishSpellEffect(BattleUnit* caster);
void endTurnWhenUnitsIdle(BattleUnit* caster);
// Every unit with pending damage loses it (rounded) and reacts once.
void applyPendingSpellDamage();
