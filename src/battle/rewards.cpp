/*
 * Hands out what a battle earned and carries the units' records back to the lasting tables.
 * awardBattleRewards queues the messages, adds the gold and gives experience to the party-side
 * units on the board, which may raise their levels. Those changes touch only the battle units' own
 * records, so writeBackAllUnits has to run afterwards or they are lost. The team on the board
 * decides whether the records go to the party table or the monster roster.
 */
#include "battle/rewards.h"

#include <limits>

#include "state/clamped.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

constexpr auto REWARD_TITLE_LINE = glyphs::codesOf(U"戦いに勝った");
constexpr auto GOLD_SUFFIX = glyphs::codesOf(U"ゴールド");
constexpr auto EXPERIENCE_SUFFIX = glyphs::codesOf(U"　経験値を入手");
constexpr auto LEVEL_PREFIX = glyphs::codesOf(U"のレベルが");
constexpr auto LEVEL_SUFFIX = glyphs::codesOf(U"になった");
// Ties each text to its expected number of codes, so an edit that changes a length stops the
// build.
static_assert(REWARD_TITLE_LINE.size() == 6 && GOLD_SUFFIX.size() == 4 &&
              EXPERIENCE_SUFFIX.size() == 7 && LEVEL_PREFIX.size() == 5 &&
              LEVEL_SUFFIX.size() == 4);

MessageWindowWork* openWindow() {
  TaskSlot* s = &g_taskPool[SLOT_MESSAGE_WINDOW];
  return s->inUse ? taskWork<MessageWindowWork>(s) : nullptr;
}

// Amounts above the signed range are held at its maximum instead of turning negative: 3000000000
// becomes 2147483647.
int32_t asGlyphNumber(uint32_t v) {
  return v > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
             ? std::numeric_limits<int32_t>::max()
             : static_cast<int32_t>(v);
}

int32_t grow(int32_t v, int amount) { return addClamped(v, amount); }

}  // namespace

void awardBattleRewards(BattleState* state) {
  MessageWindowWork* window = openWindow();
  // Without an open message window nothing is granted, neither gold nor experience, so the window
  // must be open before this is called.
  if (!window) return;
  queueMessageLine(window, REWARD_TITLE_LINE);
  GlyphLine line{};
  appendNumberGlyphs(&line, asGlyphNumber(state->goldWon));
  appendGlyphs(&line, GOLD_SUFFIX);
  appendNumberGlyphs(&line, asGlyphNumber(state->expWon));
  appendGlyphs(&line, EXPERIENCE_SUFFIX);
  queueMessageLine(window, line);
  addGold(asGlyphNumber(state->goldWon));
  shareExperience(window, state->expWon);
}

void shareExperience(MessageWindowWork* window, uint32_t experience) {
  // The amount is not divided: each party-side unit receives all of it.
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (BattleUnit* u = unitInSlot(s); u && u->record.side == SIDE_PARTY)
      giveExperience(window, u, experience);
}

void giveExperience(MessageWindowWork* window, BattleUnit* unit, uint32_t experience) {
  CharacterRecord& r = unit->record;
  r.experience = addClamped(r.experience, experience);
  if (r.experience < LEVEL_UP_EXP) return;
  // Experience beyond the threshold is dropped, so one award raises a unit by one level at most.
  r.experience = 0;
  // Comes before the message is built, so that the line shows the new level.
  levelUpUnit(unit);
  GlyphLine line{};
  appendGlyphs(&line, r.nameGlyphs, NAME_GLYPH_COUNT);
  appendGlyphs(&line, LEVEL_PREFIX);
  appendNumberGlyphs(&line, r.level);
  appendGlyphs(&line, LEVEL_SUFFIX);
  queueMessageLine(window, line);
  requestSound(SOUND_PUYO, 0);
}

void levelUpUnit(BattleUnit* unit) {
  CharacterRecord& r = unit->record;
  // Column A serves the classes that the switch does not name.
  void (*growth)(BattleUnit*) = applyGrowthA;
  switch (r.classId) {
    case 2:
    case 6: growth = applyGrowthB; break;
    case 3:
    case 7: growth = applyGrowthC; break;
    case 4: growth = applyGrowthD; break;
    default: break;
  }
  // At LEVEL_MAX neither level nor values grow, but HP and MP are still refilled and the caller
  // still queues its message.
  if (r.level < LEVEL_MAX) {
    r.level += 1;
    growth(unit);
  }
  // Follows the growth, so the refill reaches the new maximum.
  r.hp = r.hpMax;
  r.mp = r.mpMax;
  requestSound(SOUND_BELL, 0);
}

// The growth columns: each random draw is made in the order of the fields.
void applyGrowthA(BattleUnit* unit) {
  CharacterRecord& r = unit->record;
  // randomBelow(3) + 1 gives 1 to 3. Keeping the draws in separate statements fixes their order;
  // swapping them would change the results of the same random sequence. mpMax does not grow in
  // this column.
  r.hpMax = grow(r.hpMax, randomBelow(3) + 1);
  r.attack += static_cast<float>(randomBelow(3) + 1);
  r.defence += static_cast<float>(randomBelow(2) + 1);
  r.spellAttack += 0.5f;
  r.spellDefence += 0.5f;
  r.growthValue += 1.0f;
  r.spellHitValue += 0.3f;
}

// Maximum HP always rises by 1 here; the three draws go to maximum MP, spell attack and spell
// defence.
void applyGrowthB(BattleUnit* unit) {
  CharacterRecord& r = unit->record;
  r.hpMax = grow(r.hpMax, 1);
  r.mpMax = grow(r.mpMax, randomBelow(3) + 1);
  r.attack += 0.5f;
  r.defence += 0.5f;
  r.spellAttack += static_cast<float>(randomBelow(3) + 1);
  r.spellDefence += static_cast<float>(randomBelow(2) + 1);
  r.growthValue += 0.3f;
  r.spellHitValue += 0.5f;
}

// The mixed column: only maximum HP and spell attack are drawn, 1 or 2 each, and the rest is
// fixed.
void applyGrowthC(BattleUnit* unit) {
  CharacterRecord& r = unit->record;
  r.hpMax = grow(r.hpMax, randomBelow(2) + 1);
  r.mpMax = grow(r.mpMax, 1);
  r.attack += 1.0f;
  r.defence += 1.0f;
  r.spellAttack += static_cast<float>(randomBelow(2) + 1);
  r.spellDefence += 1.5f;
  r.growthValue += 0.3f;
  r.spellHitValue += 0.5f;
}

// Equals column B except for attack, which rises by a drawn 1 to 3 instead of 0.5. That draw falls
// between those for maximum MP and spell attack.
void applyGrowthD(BattleUnit* unit) {
  CharacterRecord& r = unit->record;
  r.hpMax = grow(r.hpMax, 1);
  r.mpMax = grow(r.mpMax, randomBelow(3) + 1);
  r.attack += static_cast<float>(randomBelow(3) + 1);
  r.defence += 0.5f;
  r.spellAttack += static_cast<float>(randomBelow(3) + 1);
  r.spellDefence += static_cast<float>(randomBelow(2) + 1);
  r.growthValue += 0.3f;
  r.spellHitValue += 0.5f;
}

void writeBackAllUnits() {
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (const BattleUnit* u = unitInSlot(s)) writeBackUnitRecord(u->record);
}

void writeBackUnitRecord(const CharacterRecord& record) {
  const BattleState* b = battleState();
  // With the monster team on the board, the units of the party's side come from the roster.
  // Without a battle state the party table is used.
  if (b && b->teamOnBoard == TEAM_MONSTERS)
    writeBackToRoster(record);
  else
    writeBackToParty(record);
}

void writeBackToParty(const CharacterRecord& record) {
  if (record.side != SIDE_PARTY) return;
  // The count is capped at the table's size so that the loop cannot run past its end.
  const int32_t count = g_partyCount > PARTY_MAX ? PARTY_MAX : g_partyCount;
  for (int32_t i = 0; i < count; ++i)
    if (g_partyTable[i].id == record.id) {
      copyCharacterRecord(g_partyTable[i], record);
      return;
    }
}

void writeBackToRoster(const CharacterRecord& record) {
  if (record.side != SIDE_PARTY) return;
  for (RosterEntry& e : g_monsterRoster)
    if (e.inUse && e.record.rosterIndex == record.rosterIndex) {
      copyCharacterRecord(e.record, record);
      return;
    }
}
