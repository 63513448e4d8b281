// The spell command: the grid, the level and MP checks, each spell's effect
// and cost, the projectiles' targets, hit rolls and damage, the pending
// damage applied once, script command 37's flash, and a spell cast through
// the command menu in a battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "battle/battle_actions_util.h"
#include "battle/magic.h"
#include "battle/melee.h"
#include "battle/popups.h"
#include "battle/spell_visuals.h"
#include "event/event_runner.h"
#include "event/event_text.h"
#include "render/message_window.h"
#include "render/ui_test_util.h"

namespace {

using battletest::BattleActionTest;
using battletest::placeCharacter;
using battletest::placeMonster;
using battletest::setKeys;
using battletest::soundRequested;
using battletest::tasksOfGroup;

// Adds a helper that learns which spells are bright from the images really drawn, not from the
// level rule, so the grid test checks the drawing itself.
class Magic : public BattleActionTest {
 protected:
  // The spells whose names one grid drawn for a caster of the level shows
  // bright, over both pages.
  std::vector<uint32_t> brightSpells(int32_t level) {
    BattleUnit* caster = placeCharacter(0, -1, -3);
    caster->record.level = level;
    openSpellMenu(caster);
    std::vector<uint32_t> bright;
    for (int32_t page = 0; page < SPELL_PAGE_COUNT; ++page) {
      g_spellMenu.cursor.page = page;
      // Each page is drawn into an empty log, so names from the page before are not counted again.
      h.graphics.clearLog();
      drawBattleSpellGrid(&g_spellMenu, caster);
      for (const ScreenImage& i : screenImages(h.graphics, 2048))
        for (uint32_t id = 0; id < SPELL_COUNT; ++id) {
          const TexelRect& n = g_spellTable[id].nameRect;
          // A spell is recognised by the texture rectangle of its name, and only the full white
          // tint counts as bright. The ids come out in drawing order, which the expected lists
          // must follow.
          if (i.texel == Rect4{n.left, n.top, n.right, n.bottom} && i.tint == 0xFFFFFFFF)
            bright.push_back(id);
        }
    }
    // Removes the caster and all other tasks, so the helper can be called again and again without
    // its units piling up.
    killAllTasks();
    return bright;
  }
};

// The numbers the digit tasks show, in the order they were made: a digit
// that does not stand right after the one before starts a number.
std::vector<int32_t> shownNumbers(uint32_t colourSet) {
  // Rebuilds each number from single digit tasks. A task is matched with a digit by the corner of
  // its texture rectangle in the given colour set, so digits of the other set match nothing and
  // are skipped. For 170 the last entry grows from 1 to 17 to 170.
  std::vector<int32_t> out;
  float nextX = 0;
  for (int s = SLOT_DAMAGE_DIGIT_FIRST; s < SLOT_DAMAGE_DIGIT_END; ++s) {
    if (!g_taskPool[s].inUse) continue;
    const DamageDigitWork* w = taskWork<DamageDigitWork>(&g_taskPool[s]);
    int32_t digit = -1;
    for (uint32_t d = 0; d < 10; ++d) {
      float r[4];
      digitPopupRect(r, d, colourSet);
      if (r[0] == w->rect[0] && r[1] == w->rect[1]) digit = static_cast<int32_t>(d);
    }
    if (digit < 0) continue;
    // A digit belongs to the same number only if it stands where the one before ended, within
    // 0.01. A gap starts a new entry, which is how a lone 0 for an unhurt unit still shows up as a
    // number.
    if (out.empty() || std::fabs(w->x - nextX) > 0.01f) out.push_back(0);
    out.back() = out.back() * 10 + digit;
    nextX = w->x + digitPopupWidth(static_cast<uint32_t>(digit));
  }
  return out;
}

std::vector<Rect4> risingLabels() {
  std::vector<Rect4> out;
  for (int s = SLOT_RISING_LABEL_FIRST; s < SLOT_RISING_LABEL_END; ++s)
    if (g_taskPool[s].inUse) {
      const float* r = taskWork<RisingLabelWork>(&g_taskPool[s])->rect;
      out.push_back(Rect4{r[0], r[1], r[2], r[3]});
    }
  return out;
}

// Goes by the update function as well as the group, because the shared slots hold other kinds of
// task too. The pointers lead into the tasks' own work, so a test can change a projectile through
// them, but they are of no use once its task has ended.
std::vector<SpellVisualWork*> projectiles() {
  std::vector<SpellVisualWork*> out;
  for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s)
    if (g_taskPool[s].inUse && g_taskPool[s].group == GROUP_SPELL_VISUAL &&
        g_taskPool[s].update == updateSpellVisual)
      out.push_back(taskWork<SpellVisualWork>(&g_taskPool[s]));
  return out;
}

TEST_F(Magic, TheGridTurnsItsPagesOnColumnZeroAndKeepsRowsOnTheirPage) {
  struct Case {
    PagedGridCursor from;
    int key;
    int32_t cell;  // page * 12 + row * 3 + column after the key
  };
  // The first three numbers are column, row and page. Left from column 0 of row 3 on page 0 goes
  // to the same row of page 1: 12 + 9 + 0 = 21. Down from row 3 of page 1 wraps to row 0 of that
  // page, cell 12, and up from row 0 of page 0 at column 2 ends on 9 + 2 = 11.
  const Case cases[] = {
      {{0, 0, 0, 2}, KEY_LEFT, 12},  {{0, 3, 0, 2}, KEY_LEFT, 21}, {{2, 0, 1, 2}, KEY_RIGHT, 0},
      {{2, 1, 0, 2}, KEY_RIGHT, 15}, {{1, 0, 1, 2}, KEY_LEFT, 12}, {{0, 3, 1, 2}, KEY_DOWN, 12},
      {{2, 0, 0, 2}, KEY_UP, 11},
  };
  for (const Case& c : cases) {
    g_spellMenu.cursor = c.from;
    setKeys({c.key});
    EXPECT_EQ(handleSpellMenuKeys(&g_spellMenu), 0);
    const PagedGridCursor& p = g_spellMenu.cursor;
    EXPECT_EQ(spellGridCell(p.page, p.column, p.row), c.cell) << c.key;
  }
  battletest::releaseKeys();
}

TEST_F(Magic, EmptyCellsAndShortLevelOrMpAreRefusedAndTheMenuStays) {
  struct Case {
    PagedGridCursor at;
    int32_t level, mp;
    uint32_t lineCodes;  // of the refusal; 0: no message
  };
  // The first four rows point at cells 16, 17, 18 and 23, past the last spell, and give only the
  // sound. The others fall short by exactly one, such as level 9 for a need of 10 or 79 MP for a
  // cost of 80, so a check that is off by one would let them through.
  const Case cases[] = {
      {{1, 1, 1, 2}, 36, 999, 0},  // cell 16
      {{2, 1, 1, 2}, 36, 999, 0},
      {{0, 2, 1, 2}, 36, 999, 0},
      {{2, 3, 1, 2}, 36, 999, 0},
      {{0, 0, 0, 2}, 9, 999, 11},   // spell 0 needs level 10
      {{0, 1, 1, 2}, 35, 999, 11},  // spell 15 needs 36
      {{0, 0, 0, 2}, 10, 9, 7},     // spell 0 costs 10
      {{0, 1, 1, 2}, 36, 79, 7},   // and costs 80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.column << "," << c.at.row << " page " << c.at.page);
    killAllTasks();
    BattleUnit* caster = placeCharacter(0, -1, -3);
    caster->record.level = c.level;
    caster->record.mp = c.mp;
    openSpellMenu(caster);
    // Set after the menu has been opened, so the key acts on the cell of this row whatever the
    // opening did to the cursor.
    g_spellMenu.cursor = c.at;
    setKeys({KEY_RETURN});
    battletest::clearSounds();
    runSpellMenu(caster);
    EXPECT_EQ(caster->state, runSpellMenu);
    EXPECT_TRUE(soundRequested(SOUND_FAIL));
    EXPECT_EQ(caster->record.mp, c.mp);
    const MessageWindowWork* w = battletest::openMessage();
    // A message must be there exactly when the row expects one, and its number of codes tells the
    // level refusal, 11, from the MP refusal, 7.
    ASSERT_EQ(w != nullptr, c.lineCodes != 0);
    if (w) {
      EXPECT_EQ(w->y, 120.0f);
      EXPECT_EQ(battletest::queuedMessageCodes().size(), c.lineCodes);
    }
  }
  battletest::releaseKeys();
}

TEST_F(Magic, TheGridDimsTheSpellsAboveTheCastersLevel) {
  // The needed level itself is enough: spells 7 and 8 are dim at level 4 and bright at 5.
  const std::vector<uint32_t> none, at5{7, 8}, at10{0, 3, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(brightSpells(4), none);
  EXPECT_EQ(brightSpells(5), at5);
  EXPECT_EQ(brightSpells(10), at10);
  EXPECT_EQ(brightSpells(36).size(), SPELL_COUNT);
}

// Each ally spell on a party of three: the caster (x -1), a wounded and
// poisoned, paralysed member (x 3), a full member (x 1). Single-target
// spells aim at the wounded one.
TEST_F(Magic, EachAllySpellActsOnItsUnitsPaysItsCostAndShowsItsPopups) {
  // What one spell should leave behind. The lists are in slot order, which is the order of
  // placing: caster, full member, wounded member.
  struct Case {
    int32_t spell;
    std::vector<int32_t> heals;    // numbers shown, in slot order
    std::vector<Rect4> labels;     // rising labels, in slot order
    uint32_t woundedStatus;
    float woundedDefenceBonus, woundedSpellDefenceBonus, casterDefenceBonus;
  };
  const Rect4 poison{1040, 376, 1080, 396}, paralysis{1083, 376, 1144, 396},
      defence{1147, 376, 1232, 396}, spellDefence{1147, 398, 1232, 418}, both{1375, 567, 1454, 587};
  // Both ailments together. A cure must clear only its own bit, so curing poison leaves paralysis
  // and the other way round.
  const uint32_t all = STATUS_POISON | STATUS_PARALYSIS;
  // Character 0: defence 60, spell defence 60; character 3: 80 and 40.
  const Case cases[] = {
      {3, {100}, {}, all, 0, 0, 0},
      {5, {170}, {}, all, 0, 0, 0},
      {4, {50, 0, 100}, {}, all, 0, 0, 0},  // the caster misses 50, the full member nothing
      {6, {50, 0, 170}, {}, all, 0, 0, 0},
      {7, {}, {poison}, STATUS_PARALYSIS, 0, 0, 0},
      {9, {}, {paralysis}, STATUS_POISON, 0, 0, 0},
      {8, {}, {poison, poison, poison}, STATUS_PARALYSIS, 0, 0, 0},
      {10, {}, {paralysis, paralysis, paralysis}, STATUS_POISON, 0, 0, 0},
      {11, {}, {defence}, all, 40, 0, 0},
      {12, {}, {spellDefence}, all, 0, 20, 0},
      {13, {}, {defence, defence, defence}, all, 40, 0, 30},
      {14, {}, {spellDefence, spellDefence, spellDefence}, all, 0, 20, 0},
      {15, {}, {both, both, both, both, both, both}, all, 40, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    killAllTasks();
    BattleUnit* caster = placeCharacter(0, -1, -3);
    BattleUnit* full = placeCharacter(1, 1, -3);
    BattleUnit* wounded = placeCharacter(3, 3, -3);
    ASSERT_TRUE(caster && full && wounded);
    caster->record.level = 36;
    caster->record.mp = 100;
    // Fifty points short, so a heal for all must show 50 for the caster: the number is what the
    // unit gains, not the strength of the spell. The full member shows 0.
    caster->record.hp = caster->record.hpMax - 50;
    wounded->record.hp = 30;
    wounded->record.status = all;
    caster->spell = c.spell;
    caster->target = wounded;
    // A defence spell grants half of the unit's own value. Character 3 gets 40 from 80 and 20 from
    // 40, while character 0 gets 30 from 60. Spell 15 gives both bonuses and shows two labels for
    // each unit, six in all.
    castSpell(caster);
    EXPECT_EQ(caster->record.mp, 100 - g_spellTable[c.spell].mpCost);
    EXPECT_EQ(caster->state, finishSpellEffect);
    EXPECT_TRUE(areEffectTasksAlive());
    // The pop-ups are read as soon as the caster leaves this state; they are tasks with a life of
    // their own and would be gone if the test waited for the end of the turn.
    ASSERT_TRUE(runUntil([&] { return caster->state != finishSpellEffect; }, 200));
    EXPECT_EQ(shownNumbers(DIGIT_SET_RECOVERY), c.heals);
    EXPECT_EQ(risingLabels(), c.labels);
    EXPECT_EQ(wounded->record.status, c.woundedStatus);
    EXPECT_EQ(wounded->defenceBonus, c.woundedDefenceBonus);
    EXPECT_EQ(wounded->spellDefenceBonus, c.woundedSpellDefenceBonus);
    EXPECT_EQ(caster->defenceBonus, c.casterDefenceBonus);
    EXPECT_LE(wounded->record.hp, wounded->record.hpMax);
    ASSERT_TRUE(runUntil([&] { return caster->state == holdUnitIdle; }, 400));
  }
}

TEST_F(Magic, MpExactlyTheCostCastsAndLeavesNothing) {
  BattleUnit* caster = placeCharacter(0, -1, -3);
  placeMonster(0, 5, 5);
  caster->record.mp = 10;
  openSpellMenu(caster);
  // The key stays down over the direct calls below, since no frame runs between them. The one
  // press therefore opens the target choice and also confirms the target.
  setKeys({KEY_RETURN});
  runSpellMenu(caster);  // spell 0: a single target, the monster
  EXPECT_EQ(caster->state, chooseSpellTarget);
  EXPECT_EQ(g_targetCursor.count, 1);
  chooseSpellTarget(caster);
  EXPECT_EQ(caster->state, castSpell);
  castSpell(caster);
  EXPECT_EQ(caster->record.mp, 0);
  battletest::releaseKeys();
  // A spell that reaches many asks first: no answer spends nothing.
  caster->record.mp = 20;
  caster->spell = 1;
  chooseSpellTargets(caster);
  EXPECT_EQ(caster->state, confirmSpellAllTargets);
  setKeys({KEY_RETURN});
  // The question starts on no, so the key leads back to the grid with the MP untouched.
  confirmSpellAllTargets(caster);
  EXPECT_EQ(caster->state, runSpellMenu);
  EXPECT_EQ(caster->record.mp, 20);
  // Moves the answer to yes directly. The same handler, called again, then casts at once and takes
  // the 20 MP the spell costs, leaving 0.
  g_spellMenu.yesNo = 1;
  confirmSpellAllTargets(caster);
  EXPECT_EQ(caster->state, finishSpellEffect);
  EXPECT_EQ(caster->record.mp, 0);
  battletest::releaseKeys();
}

TEST_F(Magic, ARingOfSixGoesToTheWeakestFirstAndStartsOverFromTheWeakest) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  // Deliberately out of order, so sorting by HP gives units 1, 2, 0, 3. Six projectiles for four
  // monsters means the last two go to units 1 and 2 again.
  const int32_t hp[4] = {40, 10, 25, 60};
  BattleUnit* m[4];
  for (int i = 0; i < 4; ++i) {
    m[i] = placeMonster(0, -5.0f + 2.0f * static_cast<float>(i), 5);
    m[i]->record.hp = hp[i];
  }
  caster->spell = 2;
  spawnProjectileRing6(caster);
  const auto p = projectiles();
  ASSERT_EQ(p.size(), 6u);
  BattleUnit* const order[6] = {m[1], m[2], m[0], m[3], m[1], m[2]};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(p[i]->target, order[i]) << i;
    // The ring is evenly spaced at 60 degrees, and each projectile circles 10 frames longer than
    // the one before, from 40 to 90, so they strike one after another.
    EXPECT_EQ(p[i]->orbitAngle, 60.0f * static_cast<float>(i)) << i;
    EXPECT_EQ(p[i]->frames, 40 + 10 * i) << i;
  }
  EXPECT_EQ(caster->target, m[1]);
  // The candidate list holds each monster once, weakest first, with the rest null; the repeats
  // exist only among the projectiles.
  const BattleUnit* const candidates[6] = {m[1], m[2], m[0], m[3], nullptr, nullptr};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(caster->candidates[i], candidates[i]) << i;
  EXPECT_TRUE(soundRequested(SOUND_MAHOU));
}

// With nobody on the other side the ring has no target: no projectile, and
// the spell ends the caster's action.
TEST_F(Magic, ARingWithNoUnitToAimAtEndsTheTurn) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  caster->spell = 2;
  castSpell(caster);
  EXPECT_TRUE(projectiles().empty());
  EXPECT_EQ(caster->target, nullptr);
  // With no effect to wait for, the turn must end within a few frames instead of leaving the
  // caster stuck in the spell.
  ASSERT_TRUE(runUntil([&] { return caster->state == holdUnitIdle; }, 10));
  // A single projectile without a target starts nothing either.
  caster->spell = 0;
  caster->target = nullptr;
  castSpell(caster);
  EXPECT_TRUE(projectiles().empty());
}

// The roll draws randomBelow(100) and then randomBelow of the spell hit
// value's whole part, never below 1 (a save may hold less).
TEST_F(Magic, TheHitRollDrawsTwiceAndHitsFromItsThreshold) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  BattleUnit* target = placeMonster(0, 5, 5);
  struct Case {
    int32_t spell;
    float hitValue;
  };
  for (const Case& c : {Case{0, 10.0f}, Case{0, 0.5f}, Case{0, -3.0f}, Case{1, 8.9f}, Case{3, 10.0f}}) {
    for (uint32_t seed = 1; seed < 60; ++seed) {
      caster->spell = c.spell;
      caster->record.spellHitValue = c.hitValue;
      seedRandom(seed);
      // The fraction is cut off, so 8.9 gives a bound of 8, while 0.5 and -3 are raised to 1.
      // Without that lower limit the second draw would divide by zero or take a negative bound.
      const int32_t bound = c.hitValue >= 1.0f ? static_cast<int32_t>(c.hitValue) : 1;
      const int32_t roll = randomNext() % 100 + randomNext() % bound;
      // The number after the two draws is kept and compared after the real roll. If the function
      // drew once more or once less, the sequences would no longer match, even where hit or miss
      // happened to agree.
      const int after = randomNext();
      seedRandom(seed);
      const uint32_t hit = rollSpellHit(caster, target);
      // A roll equal to the threshold is a hit. With a hit percentage of 80, for example, 20 hits
      // and 19 misses, and the second draw can only raise the chance.
      EXPECT_EQ(hit, roll >= 100 - g_spellTable[c.spell].hitPercent ? 1u : 0u) << seed;
      EXPECT_EQ(randomNext(), after) << "two draws, seed " << seed;
    }
  }
}

TEST_F(Magic, OneHitsDamageComesFromBothSidesSpellStatsAndIsAtLeastTen) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  BattleUnit* target = placeMonster(0, 5, 5);
  caster->spell = 0;  // power 10
  caster->record.spellAttack = 80;
  caster->record.spellHitValue = 10;
  target->record.spellDefence = 40;
  target->record.spellHitValue = 8;
  float low = 1e9f, high = 0;
  // Tries 199 seeds to find the lowest and highest damage. Both ends are compared exactly below,
  // so the seeds have to reach each of them.
  for (uint32_t seed = 1; seed < 200; ++seed) {
    seedRandom(seed);
    const float d = spellDamage(caster, target);
    low = std::min(low, d);
    high = std::max(high, d);
  }
  EXPECT_EQ(low, 49.0f);
  EXPECT_EQ(high, 55.0f);
  target->spellDefenceBonus = 20;
  seedRandom(3);
  // The bonus counts like spell defence itself: 20 more lowers the highest possible damage from 55
  // to 35.
  EXPECT_LE(spellDamage(caster, target), 35.0f);
  target->record.spellDefence = 1000;
  // Defence far above the attack still leaves the least damage of 10. It is added to the pending
  // sum, which was 0 until now, and not taken from the HP here.
  addSpellDamage(caster, target);
  EXPECT_EQ(target->pendingDamage, 10.0f);
}

// The pop-up shows what is taken: the rounded damage, not the truncated one.
TEST_F(Magic, PendingDamageIsTakenRoundedShownAsTakenAndCleared) {
  struct Case {
    float pending;
    int32_t hp, wantHp, shown;
    float heading, tilt;
  };
  // 10.5 rounds to 11 and leaves 89, where cutting it off would leave 90. With 12 against 5 HP the
  // unit stops at 0 but the full 12 is shown. The last amount is too large for a 32-bit integer,
  // so it has to be limited before it is converted. A unit facing 270 tilts to 45, the others to
  // 315.
  const Case cases[] = {
      {10.5f, 100, 89, 11, 90.0f, 315.0f},
      {10.4f, 100, 90, 10, 180.0f, 315.0f},
      {12.0f, 5, 0, 12, 270.0f, 45.0f},
      {3.0e9f, 100, 0, -1, 0.0f, 315.0f},  // past the digits: no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    killAllTasks();
    BattleUnit* u = placeMonster(0, 5, 5);
    // Has no pending damage, so it must stay idle: the call goes over all units but may make only
    // the ones that were hit react.
    BattleUnit* untouched = placeMonster(1, 7, 5);
    u->record.hp = c.hp;
    u->heading = c.heading;
    u->pendingDamage = c.pending;
    applyPendingSpellDamage();
    EXPECT_EQ(u->record.hp, c.wantHp);
    EXPECT_EQ(u->pendingDamage, 0.0f);
    EXPECT_EQ(u->state, recoverFromHit);
    EXPECT_EQ(u->tiltX, c.tilt);
    EXPECT_EQ(u->hitTimer, 40);
    EXPECT_EQ(untouched->state, holdUnitIdle);
    if (c.shown >= 0) {
      EXPECT_EQ(shownNumbers(DIGIT_SET_DAMAGE), std::vector<int32_t>{c.shown});
    }
  }
  // The one at HP 0 sinks after its reaction and is removed.
  killAllTasks();
  BattleUnit* u = placeMonster(0, 5, 5);
  u->record.hp = 5;
  u->pendingDamage = 12.0f;
  applyPendingSpellDamage();
  // The reaction lasts 40 frames, so one frame before its end the unit must still be there, even
  // at HP 0.
  frames(39);
  EXPECT_EQ(u->alive, 1u);
  EXPECT_TRUE(runUntil([] { return battletest::unitsOfSide(SIDE_MONSTERS).empty(); }, 200));
}

// A ring against one monster: every projectile rolls and adds on its own,
// and the monster loses the sum once; a miss shows its label and adds
// nothing.
TEST_F(Magic, AttackSpellProjectilesFlyHitOrMissAndTheSumIsTakenOnce) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  BattleUnit* m = placeMonster(0, 3, 7);
  // Far more HP than three projectiles can take, so the monster survives and its loss equals the
  // whole sum without being cut off at 0.
  m->record.hp = 2000;
  m->record.hpMax = 2000;
  caster->record.level = 36;
  caster->record.mp = 100;
  caster->spell = 1;
  castSpell(caster);
  ASSERT_EQ(projectiles().size(), 3u);
  for (SpellVisualWork* p : projectiles()) EXPECT_EQ(p->target, m);
  int hits = 0, misses = 0;  // misses: the most miss labels seen at once
  float pending = 0;
  ASSERT_TRUE(runUntil(
      [&] {
        for (int s = SLOT_SHARED_FIRST; s < SLOT_SHARED_END; ++s) {
          TaskSlot& t = g_taskPool[s];
          if (!t.inUse || t.update != updateSpellVisual) continue;
          const SpellVisualWork* p = taskWork<SpellVisualWork>(&t);
          // A projectile that hits holds this full frame count only when its fade begins, so it is
          // counted once and not in every frame of the fade.
          if (p->state == spellVisualFade && p->frames == SPELL_HIT_FRAMES) ++hits;
        }
        const auto labels = risingLabels();
        // A label stays up for many frames, so adding them up each frame would count a miss
        // repeatedly. The largest number seen together is used instead.
        misses = std::max(misses, static_cast<int>(std::count(labels.begin(), labels.end(),
                                                              Rect4{513, 602, 550, 619})));
        // The sum goes back to 0 when it is taken, so its peak is kept for the comparison after
        // the loop.
        if (m->pendingDamage > pending) pending = m->pendingDamage;
        return caster->state != finishSpellEffect;
      },
      400));
  EXPECT_EQ(hits + misses, 3) << hits << " hits";
  EXPECT_GE(pending, 10.0f * static_cast<float>(hits));
  // The pending sum is rounded once as a whole; rounding each hit on its own could give a
  // different total.
  EXPECT_EQ(m->record.hp, 2000 - roundToInt(pending));
  EXPECT_EQ(m->state, hits > 0 ? recoverFromHit : holdUnitIdle);
}

TEST_F(Magic, AProjectileThatMissesAddsNothingAndShowsTheMissLabel) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  BattleUnit* m = placeMonster(0, 3, 7);
  caster->spell = 0;
  caster->record.spellHitValue = 1;  // the second draw is always 0
  uint32_t seed = 1;
  // Looks for a seed whose first draw is below 20. As the second draw adds 0 here, the roll stays
  // under the spell's threshold and the miss is certain.
  for (; seed < 1000; ++seed) {
    seedRandom(seed);
    if (randomNext() % 100 < 20) break;
  }
  // Starts right above the monster, so the first homing call already reaches it and makes the
  // roll.
  ASSERT_EQ(spawnProjectile(caster, m->position.x, 3.0f, m->position.z, 0.0f, m, 1), 1u);
  SpellVisualWork* p = projectiles()[0];
  p->state = projectileHome;
  // Seeded just before the roll, so nothing drawn while the projectile was made can shift the
  // sequence.
  seedRandom(seed);
  projectileHome(p);
  EXPECT_EQ(p->alive, 0u);
  EXPECT_EQ(m->pendingDamage, 0.0f);
  EXPECT_EQ(risingLabels(), (std::vector<Rect4>{Rect4{513, 602, 550, 619}}));
}

TEST_F(Magic, AProjectileSpiralsOutCirclesForItsDelayThenHomesIn) {
  BattleUnit* caster = placeCharacter(0, -1, -9);
  BattleUnit* m = placeMonster(0, 9, 9);
  ASSERT_EQ(spawnProjectile(caster, 0, 4, 0, 90.0f, m, 5), 1u);
  SpellVisualWork* p = projectiles()[0];
  int rising = 0;
  while (p->state == projectileRise && rising < 100) {
    projectileRise(p);
    ++rising;
  }
  EXPECT_EQ(rising, 35);  // 30 out to the full radius, then 5 at it
  EXPECT_EQ(p->orbitRadius, ORBIT_FULL_RADIUS);
  EXPECT_TRUE(soundRequested(SOUND_SWING));
  const float before = groundDistance(p->position, m->position);
  projectileHome(p);
  // Homing covers 1.0 on the ground with each call, and the height stays at the 4 it was given.
  EXPECT_NEAR(groundDistance(p->position, m->position), before - 1.0f, 0.01f);
  EXPECT_EQ(p->position.y, 4.0f);
  // Its target gone, the projectile ends instead of reading a freed slot.
  m->alive = 0;
  // One frame lets the dead monster's task be removed; the next homing call then has to notice
  // that its target is gone.
  frames(1);
  projectileHome(p);
  EXPECT_EQ(p->alive, 0u);
}

TEST_F(Magic, ScriptCommand37FlashesACellAndTheScriptGoesOn) {
  std::memset(g_eventTexts, 0, EVENT_TEXT_BLOCK_SIZE);
  const char text[] = "#37,3,2,#35,1,";
  // Copied without its closing zero; the block was cleared before, so the text still ends there.
  std::memcpy(g_eventTexts, text, sizeof text - 1);
  g_eventCount = 1;
  // Serves as a marker: the command after the flash sets it to 1, which shows that the script went
  // on while the flash was still visible.
  g_saveAllowed = 0;
  ASSERT_EQ(startEvent(1), 1);
  ASSERT_TRUE(runUntil([] { return !projectiles().empty(); }, 5));
  const SpellVisualWork* f = projectiles()[0];
  float x = 3, z = 2;
  cellToWorld(&x, &z);
  EXPECT_EQ(f->position.x, x);
  EXPECT_EQ(f->position.z, z);
  EXPECT_EQ(f->position.y, 0.0f);
  EXPECT_EQ(f->shape, SPELL_SHAPE_HIT);
  EXPECT_EQ(f->caster, nullptr);
  ASSERT_TRUE(runUntil([] { return g_saveAllowed == 1; }, 3));
  EXPECT_FALSE(projectiles().empty());  // not waited for
  EXPECT_TRUE(runUntil([] { return projectiles().empty(); }, 61));
}

TEST_F(Magic, ASpellChosenInTheMenuHitsAMonsterAndEndsTheTurn) {
  setParty({0});
  // Has to be set before the battle starts, because the units take their values from the party
  // table; with a lower level the spell could be refused.
  g_partyTable[0].level = 36;
  startRandomBattle();
  BattleUnit* caster = waitForCommandMenu();
  ASSERT_NE(caster, nullptr);
  const auto monsters = battletest::unitsOfSide(SIDE_MONSTERS);
  ASSERT_FALSE(monsters.empty());
  int32_t hpBefore = 0;
  for (const BattleUnit* m : monsters) hpBefore += m->record.hp;
  const int32_t mp = caster->record.mp;
  chooseCommand(caster, COMMAND_SPELL);
  ASSERT_EQ(caster->state, runSpellMenu);
  press(KEY_RIGHT);
  press(KEY_RIGHT);  // spell 2: a ring of six
  press(KEY_RETURN);
  ASSERT_EQ(caster->state, confirmSpellAllTargets);
  press(KEY_DOWN);
  press(KEY_RETURN);
  EXPECT_EQ(caster->record.mp, mp - 30);
  ASSERT_TRUE(runUntil([&] { return caster->state == holdUnitIdle || !caster->alive; }, 600));
  int32_t hpAfter = 0;
  // Beaten monsters are no longer in the list and so count as 0. Comparing the sums therefore
  // holds whichever monsters are hit and whether or not one falls.
  for (const BattleUnit* m : battletest::unitsOfSide(SIDE_MONSTERS)) hpAfter += m->record.hp;
  EXPECT_LT(hpAfter, hpBefore);
  EXPECT_EQ(tasksOfGroup(GROUP_SPELL_VISUAL), 0);
}

TEST_F(Magic, EscapeInTheGridGoesBackToTheCommandMenuWithNothingSpent) {
  setParty({0});
  startRandomBattle();
  BattleUnit* caster = waitForCommandMenu();
  ASSERT_NE(caster, nullptr);
  const int32_t mp = caster->record.mp;
  chooseCommand(caster, COMMAND_SPELL);
  press(KEY_DOWN);
  press(KEY_ESCAPE);
  EXPECT_EQ(caster->state, runCommandMenu);
  // The command cursor is still on the first entry: the down key pressed in the grid moved only
  // the grid's own cursor.
  EXPECT_EQ(g_commandCursor, 0u);
  EXPECT_EQ(caster->record.mp, mp);
}

}  // namespace
