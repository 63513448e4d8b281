// Guard and the warp attack. Guard, after a yes/no prompt, gives the unit a
// defence bonus of a third of its defence until its next turn and shows a
// banner with its name. The warp attack makes the unit vanish, reappear on
// a free cell beside the chosen foe, strike it in melee, vanish again and
// reappear on a random free cell of the arena's inner 12 x 12 cells; the
// battle camera lowers and centres itself before it begins.
#pragma once

#include <cstdint>

struct BattleUnit;

inline constexpr int32_t GUARD_MESSAGE_FRAMES = 60;
inline constexpr int32_t WARP_HIDE_FRAMES = 20;
inline constexpr float WARP_PARK = 100.0f;  // off the arena: not drawn
inline constexpr float WARP_MISS_LABEL[4] = {513, 602, 550, 619};
inline constexpr int WARP_RETURN_POSITIONS = 144;

// Guard states and its start (also the fighter tactic's).
void confirmGuard(BattleUnit* unit);
void startGuard(BattleUnit* unit);
void showGuardMessage(BattleUnit* unit);
void drawGuardPrompt(const BattleUnit* unit);
void drawGuardMessage(const BattleUnit* unit);

// Warp-attack states.
void chooseWarpAttackTarget(BattleUnit* unit);
void beginWarpAttack(BattleUnit* unit);
void startWarpAttackHandOver(BattleUnit* unit);
void waitForCamera(BattleUnit* unit);
void startWarpAttack(BattleUnit* unit);
void hideWarpAttacker(BattleUnit* unit);
void appearBesideTarget(BattleUnit* unit);
void swingWarpAttackBack(BattleUnit* unit);
void swingWarpAttackForward(BattleUnit* unit);
void waitAfterWarpAttack(BattleUnit* unit);
void hideWarpAttackerAgain(BattleUnit* unit);
void endWarpAttack(BattleUnit* unit);

// 1 when all eight cells around the unit are barred or stood on (a unit off
// the grid counts as surrounded).
uint32_t isUnitSurrounded(const BattleUnit* unit);
uint32_t isArenaCellBlocked(uint32_t cell);
// The heading of a free cell beside the unit, drawn at random from the free
// ones sorted largest first; -1 (and no draw) when none is free.
float pickFreeNeighbourHeading(const BattleUnit* unit);
uint32_t isOtherUnitActing(const BattleUnit* unit);
// A random free centre of the inner 12 x 12 cells: 1, or 0 (and no draw,
// the coordinates left alone) when every one is stood on.
uint32_t pickRandomFreeArenaPosition(float* x, float* z);
uint32_t isArenaPositionTaken(float x, float z);
// Opens the message that a foe has no free cell beside it.
void showSurroundedMessage();

// Commands 2 and 6 and the display's and camera's rows of their states.
void registerGuardAndWarpCommands();
