/*
 * Plays the magic menu from choosing a caster through the spell grid and its target or question to
 * the cast, and checks HP, status, MP, sounds and images on the way. The menu casts on copies of
 * the members and writes them back on leaving, so levels, MP and wounds are set in the party table
 * before it opens and are read from w->members while it is up. A cast has a state of its own that
 * runs for one frame, which is why a frame follows the confirming key before its effects are
 * checked.
 */
#include "menu/magic_menu.h"

#include <gtest/gtest.h>

#include "core/task_slots.h"
#include "menu/command_menu.h"
#include "menu_test_util.h"

namespace {

using menutest::centredX;

constexpr float PARALYSED_MESSAGE[4] = {0, 1127, 194, 1152};
constexpr float NO_MP_MESSAGE[4] = {0, 1154, 153, 1181};
constexpr float GROUP_TITLE[4] = {167, 891, 323, 911};
constexpr float TARGET_LABEL[4] = {167, 1058, 351, 1083};

// Party: オーリン (class 2, level 20, 400 MP), かぼ子 (class 1, no magic)
// and ペリナール (class 3, 250 MP), with the magic menu open on the casters.
class MagicMenuTest : public menutest::CampMenuTest {
 protected:
  void SetUp() override {
    CampMenuTest::SetUp();
    setParty({0, 1, 4});
    addFieldProbe();
  }
  MagicMenuWork* open(uint32_t source = MENU_SOURCE_PARTY) {
    if (magicMenuWork()) killTaskGroup(GROUP_MAGIC_MENU);
    EXPECT_EQ(openMagicMenu(source), 1);
    frame();
    MagicMenuWork* w = magicMenuWork();
    EXPECT_EQ(w->state, &pickCaster);
    return w;
  }
  // The caster chosen and the grid cursor put on a cell.
  MagicMenuWork* gridWith(int32_t caster, int32_t page, int32_t column, int32_t row) {
    MagicMenuWork* w = open();
    for (int32_t i = 0; i < caster; ++i) press({KEY_DOWN});
    press({KEY_RETURN});
    EXPECT_EQ(w->state, &moveSpellGridCursor);
    w->page = page;
    w->column = column;
    w->row = row;
    return w;
  }
};

// The order is class, field spell, level, MP, and the first test that fails gives the result.
// Cases that fail several tests pin this down: level 9 with 0 MP reports the level, not the MP.
// Spell 3 costs 10, so 9 MP is too little and 10 is enough.
TEST_F(MagicMenuTest, FieldCastTestsRunInTheirOrder) {
  MagicMenuWork* w = open();
  struct Case {
    uint32_t classId;
    int32_t level, mp, spell;
    int32_t want;
  };
  const Case cases[] = {
      {2, 20, 400, 3, FIELD_CAST_OK},
      {6, 20, 400, 10, FIELD_CAST_OK},
      {1, 20, 400, 3, FIELD_CAST_NO_MAGIC_CLASS},
      {5, 20, 400, 3, FIELD_CAST_NO_MAGIC_CLASS},
      {8, 20, 400, 3, FIELD_CAST_NO_MAGIC_CLASS},
      {1, 1, 0, 0, FIELD_CAST_NO_MAGIC_CLASS},  // the class comes first
      {2, 20, 400, 0, FIELD_CAST_NOT_FIELD_SPELL},
      {2, 1, 0, 11, FIELD_CAST_NOT_FIELD_SPELL},  // before the level
      {2, 9, 400, 3, FIELD_CAST_LEVEL_LOW},
      {2, 9, 0, 3, FIELD_CAST_LEVEL_LOW},  // before the MP
      {2, 20, 9, 3, FIELD_CAST_MP_LOW},
      {2, 20, 10, 3, FIELD_CAST_OK},  // exactly the cost
  };
  for (const Case& c : cases) {
    // Changes the menu's own copy, which is what the check reads, so one open menu serves all the
    // cases.
    CharacterRecord& caster = w->members[0];
    caster.classId = c.classId;
    caster.level = c.level;
    caster.mp = c.mp;
    w->chosenSpell = c.spell;
    EXPECT_EQ(checkFieldCast(w), c.want)
        << "class " << c.classId << " level " << c.level << " mp " << c.mp << " spell " << c.spell;
  }
}

// Only a lack of MP brings up a message. The other refusals sound and stay in the grid, and an
// empty cell, such as page 1, row 2, column 0, makes no sound at all.
TEST_F(MagicMenuTest, EachChoiceInTheGridLeadsWhereItsCastTestSays) {
  struct Case {
    const char* name;
    int32_t caster;
    int32_t level, mp;
    int32_t page, column, row;
    MenuStateFn<MagicMenuWork> want;
    bool ok, refused;
    const float* image;
  };
  const Case cases[] = {
      {"a heal for one", 0, 20, 400, 0, 0, 1, pickSpellTarget, true, false, TARGET_LABEL},
      {"a heal for all", 0, 20, 400, 0, 1, 1, confirmGroupSpell, true, false, GROUP_TITLE},
      {"short of MP", 0, 20, 5, 0, 0, 1, waitNoMpMessage, false, true, NO_MP_MESSAGE},
      {"a class without magic", 1, 20, 0, 0, 0, 1, moveSpellGridCursor, false, true, nullptr},
      {"a battle spell", 0, 20, 400, 0, 0, 0, moveSpellGridCursor, false, true, nullptr},
      {"below the level", 0, 12, 400, 0, 2, 1, moveSpellGridCursor, false, true, nullptr},
      {"an empty cell", 0, 20, 400, 1, 0, 2, moveSpellGridCursor, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_partyTable[c.caster].level = c.level;
    g_partyTable[c.caster].mp = c.mp;
    MagicMenuWork* w = gridWith(c.caster, c.page, c.column, c.row);
    // Choosing the caster already took key presses; their sounds must not count towards the choice
    // in the grid.
    clearSoundRequests();
    frame({KEY_RETURN});
    EXPECT_EQ(w->state, c.want);
    EXPECT_EQ(requested(SOUND_PUYO), c.ok);
    EXPECT_EQ(requested(SOUND_FAIL), c.refused);
    EXPECT_EQ(w->choice, 0u);
    EXPECT_EQ(w->targetCursor, 0);
    EXPECT_EQ(w->members[c.caster].mp, c.mp);  // nothing is spent before the cast
    frame();
    // Compares addresses, not coordinates, which works because the table holds a pointer to this
    // same array.
    if (c.image == NO_MP_MESSAGE) {
      EXPECT_TRUE(drawnAt(centredX(NO_MP_MESSAGE), 120, NO_MP_MESSAGE));
      frame({KEY_Z});
      EXPECT_EQ(w->state, &moveSpellGridCursor);
    } else if (c.image) {
      EXPECT_TRUE(drawn(c.image));
    }
  }
}

// Spells 3 and 4 add 100 HP up to each member's maximum: 90 becomes 100, 20 becomes 120, and for
// the group 10, 50 and 100 become 100, 150 and 150. A group spell costs its MP once, so spell 4
// takes 400 to 370 however many it heals. Spells 8 and 9 each clear one status bit and leave the
// other.
TEST_F(MagicMenuTest, FieldSpellsHealAndCureTheCopiesAndTheCasterPaysAfterwards) {
  struct Case {
    const char* name;
    int32_t page, column, row;
    int32_t target;  // -1: the spell goes to everyone
    int32_t casterMp;
    int32_t hp[3];
    uint32_t status[3];
    int32_t wantHp[3];
    uint32_t wantStatus[3];
    int32_t wantMp;
  };
  constexpr uint32_t BOTH = STATUS_POISON | STATUS_PARALYSIS;
  const Case cases[] = {
      {"spell 3 on 90 of 100", 0, 0, 1, 0, 400, {90, 200, 150}, {}, {100, 200, 150}, {}, 390},
      {"spell 3 with exactly its cost", 0, 0, 1, 1, 10, {100, 20, 150}, {}, {100, 120, 150}, {}, 0},
      {"spell 4 on everyone, paid once", 0, 1, 1, -1, 400, {10, 50, 100}, {}, {100, 150, 150}, {}, 370},
      {"spell 9 clears paralysis only", 0, 0, 3, 2, 400, {100, 200, 150}, {0, 0, BOTH},
       {100, 200, 150}, {0, 0, STATUS_POISON}, 380},
      {"spell 8 clears poison for all", 0, 2, 2, -1, 400, {100, 200, 150}, {STATUS_POISON, BOTH, 0},
       {100, 200, 150}, {0, STATUS_PARALYSIS, 0}, 370},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three members are set again for each case, because leaving the menu wrote the previous
    // case's results into the party table.
    for (int i = 0; i < 3; ++i) {
      g_partyTable[i].hp = c.hp[i];
      g_partyTable[i].status = c.status[i];
    }
    g_partyTable[0].mp = c.casterMp;
    MagicMenuWork* w = gridWith(0, c.page, c.column, c.row);
    press({KEY_RETURN});
    if (c.target < 0) {
      ASSERT_EQ(w->state, &confirmGroupSpell);
      // The question starts on no, so a bare Return declines it. That is why the real cast below
      // needs Down first.
      press({KEY_RETURN});  // no: back to the grid, nothing cast
      EXPECT_EQ(w->state, &moveSpellGridCursor);
      EXPECT_EQ(w->members[0].mp, c.casterMp);
      pressEach({KEY_RETURN, KEY_DOWN});
      frame({KEY_RETURN});
      EXPECT_EQ(w->state, &castOnAllTargets);
      frame();
      EXPECT_TRUE(requested(SOUND_MAHOU2));
      EXPECT_EQ(w->state, &moveSpellGridCursor);  // no pause for a group spell
    } else {
      ASSERT_EQ(w->state, &pickSpellTarget);
      for (int32_t i = 0; i < c.target; ++i) press({KEY_DOWN});
      frame({KEY_RETURN});
      frame();  // the cast runs for one frame
      EXPECT_TRUE(requested(SOUND_MAHOU2));
      EXPECT_EQ(w->state, &waitSpellMessage);
      // The target panel shows the new values through the pause.
      frame();
      EXPECT_TRUE(drawnAt(0, 297, TARGET_LABEL));
      EXPECT_EQ(numberAt(172, 343 + 25.0f * static_cast<float>(c.target)), c.wantHp[c.target]);
      // With the frame before the loop and the one after it, this makes exactly
      // MENU_MESSAGE_FRAMES frames of pause.
      for (int i = 0; i < MENU_MESSAGE_FRAMES - 2; ++i) frame();
      EXPECT_EQ(w->state, &waitSpellMessage);
      frame();
      EXPECT_EQ(w->state, &moveSpellGridCursor);
      EXPECT_EQ(w->page, c.page);
      EXPECT_EQ(w->column, c.column);
      EXPECT_EQ(w->row, c.row);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(w->members[i].hp, c.wantHp[i]) << i;
      EXPECT_EQ(w->members[i].status, c.wantStatus[i]) << i;
    }
    EXPECT_EQ(w->members[0].mp, c.wantMp);
    // Escape back through the casters and out: written back, the commands return.
    press({KEY_ESCAPE});
    EXPECT_EQ(w->state, &pickCaster);
    press({KEY_ESCAPE});
    EXPECT_EQ(magicMenuWork(), nullptr);
    ASSERT_NE(commandMenuWork(), nullptr);
    EXPECT_EQ(g_partyTable[0].mp, c.wantMp);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_partyTable[i].hp, c.wantHp[i]) << i;
    EXPECT_FALSE(fieldRuns());
    killTaskGroup(GROUP_COMMAND_MENU);
  }
}

// Paralysis is tested when the caster is picked, before the grid opens. The key still makes its
// confirm sound along with the fail sound, and the message waits for a key instead of a timer,
// leaving the cursor on the same caster.
TEST_F(MagicMenuTest, AParalysedCasterIsRefusedWithItsMessage) {
  g_partyTable[2].status = STATUS_PARALYSIS;
  MagicMenuWork* w = open();
  pressEach({KEY_DOWN, KEY_DOWN});
  frame({KEY_RETURN});
  EXPECT_EQ(w->state, &waitParalysedMessage);
  EXPECT_TRUE(requested(SOUND_PUYO));
  EXPECT_TRUE(requested(SOUND_FAIL));
  frame();
  EXPECT_TRUE(drawnAt(centredX(PARALYSED_MESSAGE), 120, PARALYSED_MESSAGE));
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(w->state, &waitParalysedMessage);
  frame({KEY_RETURN});
  EXPECT_EQ(w->state, &pickCaster);
  EXPECT_EQ(w->casterCursor, 2);
}

TEST_F(MagicMenuTest, TheGridTurnsPagesBothWaysAndEscapeResetsTheCursorNotThePage) {
  MagicMenuWork* w = gridWith(0, 0, 0, 0);
  struct Case {
    int32_t page, column, row;
    int key;
    int32_t wantPage, wantColumn, wantRow;
  };
  // Turning back a page lands on its last column: Left from page 0, column 0 goes to page 1,
  // column 2. Going right past column 2 lands on column 0, and Up and Down wrap within the four
  // rows.
  const Case cases[] = {
      {1, 2, 1, KEY_RIGHT, 0, 0, 1}, {0, 0, 1, KEY_LEFT, 1, 2, 1}, {0, 1, 1, KEY_LEFT, 0, 0, 1},
      {0, 1, 3, KEY_DOWN, 0, 1, 0},  {0, 1, 0, KEY_UP, 0, 1, 3},
  };
  for (const Case& c : cases) {
    w->page = c.page;
    w->column = c.column;
    w->row = c.row;
    frame({c.key});
    EXPECT_TRUE(requested(SOUND_PUYO)) << c.key;
    frame();  // let go, so the same key can go down again
    EXPECT_EQ(w->page, c.wantPage) << c.key;
    EXPECT_EQ(w->column, c.wantColumn) << c.key;
    EXPECT_EQ(w->row, c.wantRow) << c.key;
  }
  // Page, column and row are all set away from 0, so the checks after Escape show which of them
  // were reset.
  w->page = 1;
  w->column = 2;
  w->row = 1;
  press({KEY_ESCAPE});
  EXPECT_EQ(w->state, &pickCaster);
  press({KEY_RETURN});
  EXPECT_EQ(w->state, &moveSpellGridCursor);
  EXPECT_EQ(w->page, 1);
  EXPECT_EQ(w->column, 0);
  EXPECT_EQ(w->row, 0);
}

TEST_F(MagicMenuTest, TheGridDimsWhatTheCasterCannotCastAndTellsTheCost) {
  MagicMenuWork* w = gridWith(0, 0, 0, 1);  // level 20, class 2
  frame();
  auto tintOf = [&](int32_t spell) {
    // Spell 7, for example, is column 1, row 2, and its name is looked for at x 230, y 248. The
    // left texel edge is compared too, so another spell's name in that cell does not count.
    const int32_t column = spell % 3, row = (spell % 12) / 3;
    for (const ScreenImage& i : images())
      if (i.screen.l == 20 + 210.0f * static_cast<float>(column) &&
          i.screen.t == 204 + 22.0f * static_cast<float>(row) &&
          i.texel.l == g_spellTable[spell].nameRect.left)
        return i.tint;
    return 0u;
  };
  for (int32_t spell = 0; spell < 12; ++spell) {
    const bool bright = spell >= 3 && spell <= 10 && spell != 6;  // 6 needs level 30
    EXPECT_EQ(tintOf(spell), bright ? 0xFFFFFFFFu : 0x64FFFFFFu) << spell;
  }
  // The cursor on spell 3 and its strip above the grid: the description
  // centred in the strip, the cost and the MP left.
  EXPECT_TRUE(drawnAt(6, 227, MENU_CURSOR_RECT));
  const TexelRect& d = g_spellTable[3].descriptionRect;
  // The strip is 32 high, so a description 20 high is moved down by 6 and drawn at y 153, with the
  // numbers beside it at 155.
  const float dy = roundHalfAway((32 - (d.bottom - d.top)) / 2);
  EXPECT_TRUE(drawnAt(8, 147 + dy, d));
  EXPECT_EQ(numberAt(441, 149 + dy), 10);
  EXPECT_EQ(numberAt(581, 149 + dy), 400);
  // A caster without magic sees every spell dimmed.
  press({KEY_ESCAPE});
  pressEach({KEY_DOWN, KEY_RETURN});
  frame();
  EXPECT_EQ(w->casterCursor, 1);
  for (int32_t spell = 0; spell < 12; ++spell) EXPECT_EQ(tintOf(spell), 0x64FFFFFFu) << spell;
}

// Entries 2 and 5 become members 0 and 1, so the results have to be read back from those entries.
// The cast heals the spirit from 1 up to its maximum of 40 and takes the caster from 100 to 90 MP.
TEST_F(MagicMenuTest, OverTheRosterAMonsterCastsAndTheMonsterMenuReturns) {
  capture(2, 4);  // パンプキン: class 6, level 15, 100 MP
  capture(5, 0);  // 精霊: class 5, no field magic
  g_monsterRoster[5].record.hp = 1;
  MagicMenuWork* w = open(MENU_SOURCE_ROSTER);
  EXPECT_EQ(w->memberCount, 2);
  press({KEY_RETURN});
  w->column = 0;
  w->row = 1;
  // The key-up frame after the last Return is the frame in which the cast runs, so the pause has
  // already begun when the next key arrives.
  pressEach({KEY_RETURN, KEY_DOWN, KEY_RETURN});  // spell 3 on the spirit
  frame({KEY_RETURN});  // past the pause
  EXPECT_EQ(w->state, &moveSpellGridCursor);
  pressEach({KEY_ESCAPE, KEY_ESCAPE});
  EXPECT_EQ(magicMenuWork(), nullptr);
  EXPECT_NE(monsterMenuWork(), nullptr);
  EXPECT_EQ(g_monsterRoster[5].record.hp, 40);
  EXPECT_EQ(g_monsterRoster[2].record.mp, 90);
  killTaskGroup(GROUP_MONSTER_MENU);
  // With no monsters the menu does not open.
  resetMonsterRoster();
  clearSoundRequests();
  EXPECT_EQ(openMagicMenu(MENU_SOURCE_ROSTER), 0);
  EXPECT_TRUE(requested(SOUND_FAIL));
  EXPECT_EQ(magicMenuWork(), nullptr);
}

}  // namespace
