// The command menu of a party unit's turn: the commands of its class, and
// the shared target cursor over the candidates of the other side. Also the
// two walks of a team swap.
#pragma once

#include <cstdint>

struct BattleUnit;

enum BattleCommand : int32_t {
  COMMAND_ATTACK = 0,
  COMMAND_SPELL = 1,
  COMMAND_GUARD = 2,
  COMMAND_ITEM = 3,
  COMMAND_ESCAPE = 4,
  COMMAND_NEGOTIATE = 5,
  COMMAND_WARP_ATTACK = 6,
  COMMAND_TEAM_SWITCH = 7,
  COMMAND_RETURN = 8,
  COMMAND_SPIN = 9,
  COMMAND_AUTO = 10,
};
inline constexpr int COMMAND_KIND_COUNT = 11;
inline constexpr int COMMAND_ROW_MAX = 8;
inline constexpr int COMMAND_CLASS_COUNT = 8;

extern const int32_t g_commandTable[COMMAND_CLASS_COUNT][COMMAND_ROW_MAX];
extern const int32_t g_commandCounts[COMMAND_CLASS_COUNT];

// The battle menu state, cleared as a whole by clearMenuState.
struct TargetCursor {
  int32_t index;
  int32_t count;
};
extern uint32_t g_commandCursor;
extern uint32_t g_guardChoice;
extern TargetCursor g_targetCursor;

// The command row of a class; classes outside 1..8 get the row of class 1.
int32_t commandRowOf(uint32_t classId);

// What a command whose rules are not in the game yet does: sound 11 and
// the menu stays. Filled in as those commands are built.
using CommandStart = void (*)(BattleUnit* unit);
extern CommandStart g_commandStarts[COMMAND_KIND_COUNT];

void runCommandMenu(BattleUnit* unit);
// The cursor of a two-choice prompt moved by this frame's keys (Down and
// Up wrap, sound 0); 1 on the frame Return or Z confirms.
uint32_t stepYesNoCursor(int32_t* cursor);
// The start of a command aimed at one monster (attack, warp attack,
// negotiate): the menu state cleared, every monster a candidate, then the
// target state; with no monster the menu stays, without a sound.
void startTargetCommand(BattleUnit* unit, void (*targetState)(BattleUnit*));
// Every live unit of the side becomes a candidate in slot order, sorted by
// x (largest first); the target is the first. Returns the count.
int32_t collectTargetsOfSide(BattleUnit* unit, uint32_t side);
void sortTargetsByX(BattleUnit* unit, int32_t count);
void runTargetCursor(BattleUnit* unit, void (*backState)(BattleUnit*),
                     void (*confirmState)(BattleUnit*));
void chooseAttackTarget(BattleUnit* unit);

// The display's rows of the menu's states.
void registerCommandMenuViews();
void drawBattleCommandMenu(const BattleUnit* unit);
void drawTargetChoice(const BattleUnit* unit);
// The target choice with the command menu still shown behind it.
void drawTargetChoiceOverMenu(const BattleUnit* unit);
void drawUnitInfoPanel(const BattleUnit* unit);
void drawCandidateList(const BattleUnit* unit);
void drawUnitNameLabel(float x, float y, const float* nameRect);
void drawUnitGauges(float x, float y, uint32_t side, int32_t value, int32_t maximum);
void drawGaugeBar(float x, float y, const float* background, float fillLeft, float fillTop,
                  float length, int32_t value, int32_t maximum);
// value / maximum of the length, 0 for a maximum of 0 or below.
float gaugeFill(int32_t value, int32_t maximum, float length);

// Team-swap walks.
void walkOffDown(BattleUnit* unit);
void walkBackHome(BattleUnit* unit);
