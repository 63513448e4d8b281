// Pop-up damage digits and rising labels: placement, timing and slots.
#include <gtest/gtest.h>

#include <vector>

#include "battle/popups.h"
#include "battle/units.h"
#include "core/task_slots.h"
#include "field/field_test_util.h"
#include "render/primitives.h"

namespace {

using fieldtest::FieldTest;

// Walks the digit slots in ascending order, so the tests can take entry 0 as the leftmost digit.
// The pointers lead into the task pool itself, so a saved list follows the digits as they move.
std::vector<DamageDigitWork*> digits() {
  std::vector<DamageDigitWork*> out;
  for (int s = SLOT_DAMAGE_DIGIT_FIRST; s < SLOT_DAMAGE_DIGIT_END; ++s)
    if (g_taskPool[s].inUse) out.push_back(taskWork<DamageDigitWork>(&g_taskPool[s]));
  return out;
}

int labels() {
  int n = 0;
  for (int s = SLOT_RISING_LABEL_FIRST; s < SLOT_RISING_LABEL_END; ++s) n += g_taskPool[s].inUse ? 1 : 0;
  return n;
}

class Popups : public FieldTest {
 protected:
  // The screen point the world point projects to.
  static platform::Vec3 screenOf(const platform::Vec3& p) {
    platform::Vec3 s{};
    projectToScreen(&s, p);
    return s;
  }
  const platform::Vec3 at{1.0f, 0.5f, -2.0f};
};

// The value is cut to an integer, so 12.7 shows 12. At most five digits appear: 1234567 shows its
// leading 12345, and the eight-digit 10000000 shows nothing at all.
TEST_F(Popups, ANumberIsCentredOnItsPointDigitByDigit) {
  struct Case {
    float value;
    std::vector<float> rightEdges;  // right texel of each digit shown
    float width;
  };
  const Case cases[] = {
      {10.0f, {650, 758}, 18},
      {12.7f, {650, 662}, 18},
      {-0.4f, {758}, 10},  // truncated toward zero
      {1234567.0f, {650, 662, 674, 686, 698}, 48},
      {10000000.0f, {}, 0},
  };
  const platform::Vec3 s = screenOf(at);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    killAllTasks();
    showDamageNumber(at, c.value, DIGIT_SET_DAMAGE);
    const auto d = digits();
    ASSERT_EQ(d.size(), c.rightEdges.size());
    // Half the total width goes left of the point. The digit 1 is 8 wide and the others here are
    // 10, so 12 is 18 wide and starts 9 pixels left of it.
    float x = s.x - c.width / 2.0f;
    for (size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i]->rect[2], c.rightEdges[i]);
      EXPECT_EQ(d[i]->rect[1], 1.0f);
      EXPECT_EQ(d[i]->x, x);
      EXPECT_EQ(d[i]->y, s.y);
      EXPECT_EQ(d[i]->delay, static_cast<int32_t>(6 * i));
      // Digits are set edge to edge, each advancing by its own texel width, so a fixed step would
      // misplace whatever follows a 1.
      x += d[i]->rect[2] - d[i]->rect[0];
    }
  }
  killAllTasks();
  // The recovery set reads its digits from a lower texel row, top 15 instead of 1.
  showDamageNumber(at, 5.0f, DIGIT_SET_RECOVERY);
  ASSERT_EQ(digits().size(), 1u);
  EXPECT_EQ(digits()[0]->rect[1], 15.0f);
  EXPECT_EQ(digits()[0]->rect[3], 27.0f);
}

TEST_F(Popups, DigitsBounceOneAfterAnotherThenHoldAndVanish) {
  showDamageNumber(at, 25.0f, DIGIT_SET_DAMAGE);
  const auto d = digits();
  ASSERT_EQ(d.size(), 2u);
  const float y0 = d[0]->y;
  std::vector<float> first, second;
  int frames = 0;
  // The list is fetched again for each check to see when the last digit is gone, while d keeps the
  // first two pointers for reading. The bound of 200 turns a digit that never ends into a failed
  // count instead of a hang.
  while (!digits().empty() && frames < 200) {
    ASSERT_EQ(h.step(1), 1);
    ++frames;
    first.push_back(d[0]->y - y0);
    second.push_back(d[1]->y - y0);
  }
  // Digit 0 moves on its second update; digit 1 five frames later.
  EXPECT_EQ(first[0], 0.0f);
  EXPECT_EQ(first[1], -8.0f);
  EXPECT_EQ(second[5], 0.0f);
  EXPECT_EQ(second[6], -8.0f);
  // Up 21 pixels and back, then a hold.
  float top = 0;
  for (float v : first) top = v < top ? v : top;
  EXPECT_EQ(top, -21.0f);
  EXPECT_EQ(first[12], 0.0f);
  // The last digit lives 6 + 1 frames of delay, 12 of bounce and 30 held.
  EXPECT_EQ(frames, 6 + 12 + 30);
}

TEST_F(Popups, LabelsRiseFortyFramesAndTakeAtMostNineSlots) {
  const float rect[4] = {1081, 398, 1100, 418};
  const platform::Vec3 s = screenOf(at);
  int shown = 0;
  // The tenth call finds no free slot and returns 0, so the sum of the results is 9.
  for (int i = 0; i < 10; ++i) shown += static_cast<int>(showRisingLabel(at, rect[0], rect[1], rect[2], rect[3]));
  EXPECT_EQ(shown, 9);
  EXPECT_EQ(labels(), 9);
  const RisingLabelWork* w = taskWork<RisingLabelWork>(&g_taskPool[SLOT_RISING_LABEL_FIRST]);
  // The label is centred too: 1100 - 1081 is 19 texels, half of that 9.5.
  EXPECT_EQ(w->x, s.x - 9.5f);
  EXPECT_EQ(isPopupShown(), 1u);
  ASSERT_EQ(h.step(39), 39);
  EXPECT_EQ(labels(), 9);
  // One pixel up per frame; the fortieth update frees the slot.
  EXPECT_EQ(w->y, s.y - 39.0f);
  ASSERT_EQ(h.step(1), 1);
  EXPECT_EQ(labels(), 0);
  EXPECT_EQ(isPopupShown(), 0u);
}

TEST_F(Popups, ANumberTakesOnlyTheFreeDigitSlots) {
  // Four numbers of five digits fill all 20 slots, so the 7 that follows is dropped and no older
  // digit makes room for it.
  for (int i = 0; i < 4; ++i) showDamageNumber(at, 12345.0f, DIGIT_SET_DAMAGE);
  EXPECT_EQ(digits().size(), 20u);
  showDamageNumber(at, 7.0f, DIGIT_SET_DAMAGE);
  EXPECT_EQ(digits().size(), 20u);
}

}  // namespace
