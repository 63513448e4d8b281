/*
 * Runs the inn from an event script, one simulated frame at a time, and checks what an answer
 * costs, whom it heals and when the script goes on. SetUp wears the party down, open() brings up
 * the question and press() answers it; the tests then read the gold, the party table, the inn's
 * task slot and the images drawn. Most of that state is global, so a test that loops over cases
 * has to reset tasks, flags, party and gold before it opens the inn again.
 */
#include "menu/inn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/task_slots.h"
#include "event/event_test_util.h"
#include "event/runner_parts.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"
#include "state/party.h"

namespace {

using eventtest::EventTest;

// The inn at `price`; once it closes the script sets flag 1.
std::string innScript(const std::string& price) { return "#14," + price + ",#2,1,#99,"; }

class Inn : public EventTest {
 protected:
  void SetUp() override {
    EventTest::SetUp();
    hurtParty();
  }
  // Two members worn down (one at 0 HP), and a hurt roster monster.
  static void hurtParty() {
    g_partyCount = 2;
    for (int i = 0; i < PARTY_MAX; ++i) {
      CharacterRecord& m = g_partyTable[i];
      m = CharacterRecord{};
      // The maxima differ by member, 40 and 12 for the first and 41 and 13 for the second, so a
      // heal that gave both the same numbers would not pass partyHealed().
      m.hpMax = 40 + i;
      m.mpMax = 12 + i;
      m.hp = i == 0 ? 0 : 7;
      m.mp = 3;
      m.status = i == 0 ? 1u : 3u;
    }
    g_monsterRoster[0].inUse = 1;
    g_monsterRoster[0].record.hp = 5;
    g_monsterRoster[0].record.hpMax = 50;
    g_monsterRoster[0].record.status = 1;
  }
  // Starts the script and runs until the question reads keys.
  void open(const std::string& price) {
    start(innScript(price));
    frames(3);
    ASSERT_TRUE(slot()->inUse);
    ASSERT_EQ(inn()->state, &confirmInnStay);
  }
  // Gives each key a frame of its own and then a frame with no key, so the same key counts as
  // newly pressed the next time.
  void press(const std::vector<int>& keys) {
    for (int key : keys) {
      frame({key});
      frame();
    }
  }
  static TaskSlot* slot() { return &g_taskPool[SLOT_INN]; }
  static InnWork* inn() { return taskWork<InnWork>(slot()); }
  // Whether the last frame drew the sheet image at top y (and left x, when
  // given; any y below 0).
  bool drawn(const Rect4& texel, float y, float x = -1) const {
    for (const ScreenImage& s : screenImages(h.graphics, UI_SHEET_SIZE))
      if (s.texel == texel && (y < 0 || s.screen.t == y) && (x < 0 || s.screen.l == x)) return true;
    return false;
  }
  // Looks only at the first g_partyCount entries, since hurtParty() wears down the whole table but
  // puts just two members in the party.
  static bool partyHealed() {
    for (int i = 0; i < g_partyCount; ++i) {
      const CharacterRecord& m = g_partyTable[i];
      if (m.hp != m.hpMax || m.mp != m.mpMax || m.status != 0) return false;
    }
    return true;
  }
};

TEST_F(Inn, OpensInSlot98WithThePriceAndTheRunnerWaits) {
  start(innScript("1234567"));
  frames(2);
  ASSERT_TRUE(slot()->inUse);
  EXPECT_EQ(slot()->group, GROUP_INN);
  EXPECT_EQ(inn()->price, 123456);  // six digits at most
  EXPECT_EQ(inn()->answer, 0);
  EXPECT_EQ(runner()->step, &waitInnClosed);
}

// The answer starts on no, so a bare Return declines, while Down or a wrapping Up reaches yes. Yes
// needs gold of at least the price: 100 against 100 leaves 0, but 99 against 100 is refused and
// stays 99.
TEST_F(Inn, TheAnswerDecidesWhatIsPaidAndWhoIsHealed) {
  constexpr int D = KEY_DOWN, R = KEY_RETURN;
  struct Case {
    const char* name;
    int32_t gold;
    const char* price;
    std::vector<int> keys;
    int32_t wantGold;
    bool healed, refused;
  };
  const Case cases[] = {
      {"no", 500, "100", {R}, 500, false, false},
      {"yes with more", 500, "100", {D, R}, 400, true, false},
      {"yes with exactly the price", 100, "100", {D, KEY_Z}, 0, true, false},
      {"free", 0, "0", {D, R}, 0, true, false},
      {"yes with too little", 99, "100", {D, R}, 99, false, true},
      {"up wraps to yes", 999999, "999999", {KEY_UP, R}, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    killAllTasks();
    for (uint32_t& f : g_eventFlags) f = 0;
    hurtParty();
    g_gold = c.gold;
    open(c.price);
    press(c.keys);
    EXPECT_EQ(g_gold, c.wantGold);
    EXPECT_EQ(partyHealed(), c.healed);
    EXPECT_EQ(g_monsterRoster[0].record.hp, 5);
    EXPECT_EQ(g_monsterRoster[0].record.status, 1u);
    if (c.refused) {
      EXPECT_EQ(inn()->state, &waitInnRefusal);
      EXPECT_TRUE(slot()->inUse);
    } else if (!c.healed) {
      // After a no, the key-up frame inside press() is enough for the script to go on and set flag
      // 1. A paid stay is still fading here, so its slot is not checked.
      EXPECT_FALSE(slot()->inUse);
      EXPECT_EQ(g_eventFlags[1], 1u);
    }
  }
}

TEST_F(Inn, ARefusalSoundsAndWaitsForAConfirmKeyBeforeAskingAgain) {
  g_gold = 5;
  open("6");
  frame({KEY_DOWN});
  frame();
  frame({KEY_RETURN});
  EXPECT_TRUE(soundRequested(SOUND_ERROR));
  EXPECT_EQ(inn()->state, &waitInnRefusal);
  frames(30);
  EXPECT_EQ(inn()->state, &waitInnRefusal);
  EXPECT_TRUE(drawn({642, 1680, 817, 1705}, 120));
  EXPECT_TRUE(drawn({642, 1503, 813, 1549}, 2, 2));
  frame({KEY_Z});
  EXPECT_FALSE(soundRequested(SOUND_PUYO));
  EXPECT_EQ(inn()->state, &confirmInnStay);
  EXPECT_EQ(inn()->answer, 1);
  frame();
  EXPECT_FALSE(drawn({642, 1680, 817, 1705}, 120));
  EXPECT_TRUE(drawn({580, 1048, 717, 1068}, -1));
  // The answer was kept at 1, so Down wraps it round to no and Return closes the inn without
  // payment.
  press({KEY_DOWN, KEY_RETURN});
  EXPECT_FALSE(slot()->inUse);
  EXPECT_EQ(g_gold, 5);
}

TEST_F(Inn, TheStayFadesOverTwentySixFiftyAndTwentySixFramesThenTheScriptGoesOn) {
  g_gold = 10;
  open("10");
  press({KEY_DOWN});
  // A single frame instead of press(), because the key-up frame would already be part of the fade
  // and the count below would come out one short.
  frame({KEY_RETURN});
  ASSERT_EQ(inn()->state, &darkenForRest);
  EXPECT_TRUE(partyHealed());
  EXPECT_EQ(g_gold, 0);

  // Each frame draws before it updates: the fade tiles cover the screen in
  // the alpha the previous frame left.
  auto tileAlphas = [this] {
    std::vector<uint32_t> alphas;
    for (const ScreenImage& s : screenImages(h.graphics, UI_SHEET_SIZE))
      if (s.texel == Rect4{3, 500, 35, 532}) alphas.push_back(s.tint >> 24);
    return alphas;
  };
  int frames = 0;
  std::vector<uint32_t> firstAlphas;
  // The limit of 200 makes a fade that never ends fail the count instead of hanging the test.
  while (slot()->inUse && frames < 200) {
    frame();
    if (frames++ == 0) firstAlphas = tileAlphas();
    if (frames == 40) {
      EXPECT_EQ(tileAlphas(), std::vector<uint32_t>(300, 255));
    }
  }
  EXPECT_EQ(firstAlphas, std::vector<uint32_t>(300, 0));
  EXPECT_EQ(frames, 26 + 50 + 26);
  EXPECT_EQ(runner()->step, &interpretStep);
  // The frame that frees the slot only hands the runner back to interpretStep; the flag command
  // runs one frame later.
  EXPECT_EQ(g_eventFlags[1], 0u);
  frame();
  EXPECT_EQ(g_eventFlags[1], 1u);
}

}  // namespace
