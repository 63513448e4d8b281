// The escape command: after a yes/no prompt the party leaves by walking off
// the lower edge of the arena, but only when every party unit has a free
// line to it: no unit of the other side within 2.0 of any point 2.0, 4.0,
// 6.0, ... straight below it. On success every party unit walks off in
// turn and the battle ends without rewards; on failure a message shows and
// the monsters act. A scripted battle refuses the command. The line test
// and the walk-off step also serve monsters that flee or join.
#pragma once

#include <cstdint>

#include "battle/battle.h"

struct BattleUnit;

inline constexpr float ESCAPE_HEADING = 270.0f;
inline constexpr float FLEE_HEADING = 90.0f;
inline constexpr float ESCAPE_PROBE_STEP = 2.0f;
inline constexpr float ESCAPE_BLOCK_REACH = 2.0f;
inline constexpr float WALK_OFF_STEP = 0.5f;

// 1 while the battle runs and is scripted (escape and negotiate refused).
uint32_t isEscapeForbidden();

// Unit states.
void confirmEscape(BattleUnit* unit);
void walkOffEscaping(BattleUnit* unit);
void failEscape(BattleUnit* unit);
// A monster that flees or is talked into leaving walks off the top edge and
// is removed without dying and without rewards.
void walkOffFleeing(BattleUnit* unit);

void tryEscape(BattleUnit* unit);
// The other party units, from the one after the acting unit on, wrapping.
void buildPartyTurnList(BattleState* battle, const BattleUnit* unit);
// 1 when a unit of another side stands near a probe point along the
// heading, up to and including the first point off the arena.
uint32_t isEscapeLineBlocked(const BattleUnit* unit, float heading);
uint32_t isOtherSideUnitNear(float x, float z, const BattleUnit* unit, uint32_t side);
// 0.5 along the heading with a footstep every fourth frame; 1 while the
// unit is still on the arena.
uint32_t stepWalkOff(BattleUnit* unit, float heading);

void drawEscapePrompt(const BattleUnit* unit);

// Command 4 and the display's rows of the escape states.
void registerEscapeCommand();
