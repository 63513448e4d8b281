// The negotiate command: after the player picks a monster, a box of four
// options opens: back, two ways of talking it into leaving, and an offer of
// money to make it join the roster of captured monsters. A monster that
// leaves walks off the top of the arena; one that joins walks off the
// bottom and enters the roster as a fresh copy of its table record. With a
// full roster the player may release roster monsters to make room, or give
// the new one up. All talk goes to the message window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/glyph_text.h"
#include "state/records.h"

struct BattleUnit;

inline constexpr int32_t NEGOTIATE_OPTIONS = 4;
inline constexpr int32_t RECRUIT_PRICE_COUNT = 7;
inline constexpr int32_t RECRUIT_PRICES[RECRUIT_PRICE_COUNT] = {30, 40, 45, 35, 25, 20, 15};
// After this many failed rolls in a row the next roll succeeds.
inline constexpr int32_t RECRUIT_FORCED_AFTER = 4;
inline constexpr int32_t RECRUIT_RETRY_FRAMES = 30;
inline constexpr int32_t TALK_LINE_CODES = 10;
inline constexpr int32_t PERSUADE_LINE_CODES = 4 * TALK_LINE_CODES;  // three refusals, then yes
inline constexpr int32_t PRESS_LINE_CODES = 20;
inline constexpr int32_t OFFER_TEXT_CODES = 10;
inline constexpr int32_t RECRUIT_LINE_CODES = OFFER_TEXT_CODES + 20;  // offer, then take-and-leave

// The offer in progress, zeroed whenever the money option is chosen.
struct RecruitOffer {
  uint32_t yesNo;  // 0 pay, 1 decline
  int32_t price;
  int32_t failures;  // failed rolls in a row
  GlyphLine line;    // the price and the monster's offer text
};
extern RecruitOffer g_recruitOffer;

// Each monster's talk, by monster id (glyph codes, each line 0-ended unless
// it fills its part).
extern const std::array<uint32_t, PERSUADE_LINE_CODES> g_persuadeLines[MONSTER_COUNT];
extern const std::array<uint32_t, PRESS_LINE_CODES> g_pressLines[MONSTER_COUNT];
extern const std::array<uint32_t, RECRUIT_LINE_CODES> g_recruitLines[MONSTER_COUNT];

// Unit states of the negotiating unit.
void chooseNegotiateTarget(BattleUnit* unit);
void openNegotiateMenu(BattleUnit* unit);
void runNegotiateMenu(BattleUnit* unit);
void persuadeToLeave(BattleUnit* unit);
void pressToLeave(BattleUnit* unit);
void negotiateEndTurn(BattleUnit* unit);
void openRecruitOffer(BattleUnit* unit);
void makeRecruitOffer(BattleUnit* unit);
void runRecruitOffer(BattleUnit* unit);
void backToNegotiateMenu(BattleUnit* unit);
void recruitRetryWait(BattleUnit* unit);
void openGiveUpChoice(BattleUnit* unit);
void runGiveUpChoice(BattleUnit* unit);
void openGiveUpConfirm(BattleUnit* unit);
void runGiveUpConfirm(BattleUnit* unit);
void openReleaseGrid(BattleUnit* unit);
void runReleaseGrid(BattleUnit* unit);
void confirmRelease(BattleUnit* unit);
// The target's state once it has agreed to join.
void walkOffJoining(BattleUnit* unit);

void payRecruitPrice(BattleUnit* unit);
void rollRecruit(BattleUnit* unit);
void recruitLeaves(BattleUnit* unit);
void recruitJoins(BattleUnit* unit);
void toggleReleaseFlag(BattleUnit* unit);
void releaseFlaggedMonsters();
// A fresh copy of the monster's table record in the first free roster
// entry: 1, or 0 when the roster is full.
uint32_t addMonsterToRoster(const BattleUnit* unit);

// The monster's name (at most its ten codes) followed by the text.
GlyphLine nameFollowedBy(const CharacterRecord& record, const uint32_t* text, size_t count);

void drawNegotiateMenu(const BattleUnit* unit);
void drawRecruitOffer(float x, float y, uint32_t yesNo);
void drawGiveUpChoice(const BattleUnit* unit);
void drawGiveUpConfirm(const BattleUnit* unit);
void drawReleaseGrid(const BattleUnit* unit);
void drawReleaseConfirm(const BattleUnit* unit);

// Command 5 and the display's rows of the negotiation states.
void registerNegotiateCommand();
