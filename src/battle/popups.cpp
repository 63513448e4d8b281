/*
 * Shows amounts and word images over units as short-lived tasks. The world position is projected
 * once, when the pop-up is made, so it does not follow the unit or the camera afterwards. A number
 * is split into digits that run as separate tasks, each passing from waitDigitDelay through
 * bounceDigit to holdDigit; a label has the single state raiseLabel. The states change y and clear
 * alive at the end, while the draw functions only read the work.
 */
#include "battle/popups.h"

#include "core/task_slots.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"

// Added to y one after another. They sum to zero, so a digit rises 21 pixels, rests for two frames
// and lands where it began; changed values must keep that sum.
const int32_t BOUNCE_OFFSETS[BOUNCE_STEPS] = {-8, -6, -4, -2, -1, 0, 0, 1, 2, 4, 6, 8};

namespace {

// Left and right texels of the digits 0..9; both colour sets share them.
constexpr float DIGIT_COLUMNS[10][2] = {{748, 758}, {642, 650}, {652, 662}, {664, 674},
                                        {676, 686}, {688, 698}, {700, 710}, {712, 722},
                                        {724, 734}, {736, 746}};
constexpr float DIGIT_ROWS[2][2] = {{1, 13}, {15, 27}};
// Values of this size and beyond have no digits to show.
constexpr float NO_DIGITS_VALUE = 10000000.0f;

}  // namespace

void digitPopupRect(float rect[4], uint32_t digit, uint32_t colourSet) {
  // The remainder keeps the column index inside the table. Any colour set but recovery uses the
  // damage row: a 1 in the recovery set gives 642, 15, 650, 27.
  const uint32_t d = digit % 10, set = colourSet == DIGIT_SET_RECOVERY ? 1 : 0;
  rect[0] = DIGIT_COLUMNS[d][0];
  rect[1] = DIGIT_ROWS[set][0];
  rect[2] = DIGIT_COLUMNS[d][1];
  rect[3] = DIGIT_ROWS[set][1];
}

// Must agree with the widths in DIGIT_COLUMNS, or neighbouring digits would overlap or drift
// apart.
float digitPopupWidth(uint32_t digit) { return digit == 1 ? 8.0f : 10.0f; }

void showDamageNumber(const platform::Vec3& position, float value, uint32_t colourSet) {
  platform::Vec3 screen{};
  projectToScreen(&screen, position);
  // Truncated toward zero; NaN and values past the digit range show nothing.
  if (!(value > -NO_DIGITS_VALUE && value < NO_DIGITS_VALUE)) return;
  uint32_t digits[MAX_SPLIT_DIGITS] = {};
  uint32_t count = splitDigits(static_cast<int32_t>(value), digits);
  if (count > POPUP_DIGITS_MAX) count = POPUP_DIGITS_MAX;
  float width = 0.0f;
  for (uint32_t i = 0; i < count; ++i) width += digitPopupWidth(digits[i]);
  // For 120 the widths 8, 10 and 10 make 28, so the digits start 14 and 6 pixels left of the point
  // and 4 right of it.
  float x = screen.x - width / 2.0f;
  for (uint32_t i = 0; i < count; ++i) {
    spawnDamageDigit(x, screen.y, static_cast<uint32_t>(DIGIT_DELAY_STEP) * i, digits[i],
                     colourSet);
    x += digitPopupWidth(digits[i]);
  }
}

int32_t spawnDamageDigit(float x, float y, uint32_t delay, uint32_t digit, uint32_t colourSet) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_DAMAGE_DIGIT_FIRST, SLOT_DAMAGE_DIGIT_END);
  // The caller ignores this result and still moves x on, so a digit without a slot leaves a gap in
  // the number.
  if (!slot) return 0;
  startTask(slot, GROUP_DAMAGE_DIGIT, runDamageDigit, drawDamageDigit);
  DamageDigitWork* w = taskWork<DamageDigitWork>(slot);
  w->alive = 1;
  w->x = x;
  w->y = y;
  w->delay = static_cast<int32_t>(delay);
  w->step = 0;
  digitPopupRect(w->rect, digit, colourSet);
  w->state = waitDigitDelay;
  return 1;
}

void runDamageDigit(TaskSlot* slot) { runStateTask<DamageDigitWork>(slot); }

void drawDamageDigit(TaskSlot* slot) {
  const DamageDigitWork* w = taskWork<DamageDigitWork>(slot);
  drawUiImage(w->x, w->y, w->rect);
}

// Digit i reaches its bounce on its 6i-th update, so it starts to move
// 6i - 1 frames after digit 0.
void waitDigitDelay(DamageDigitWork* work) {
  work->delay -= 1;
  if (work->delay > 0) return;
  work->state = bounceDigit;
  work->step = 0;
}

void bounceDigit(DamageDigitWork* work) {
  // Keeps the index inside BOUNCE_OFFSETS whatever step holds.
  const int32_t step = work->step < 0 ? 0 : work->step >= BOUNCE_STEPS ? BOUNCE_STEPS - 1 : work->step;
  work->y += static_cast<float>(BOUNCE_OFFSETS[step]);
  work->step = step + 1;
  if (work->step < BOUNCE_STEPS) return;
  work->step = BOUNCE_STEPS - 1;
  // The delay field is used a second time, now as the countdown of the hold.
  work->delay = DIGIT_HOLD_FRAMES;
  work->state = holdDigit;
}

void holdDigit(DamageDigitWork* work) {
  work->delay -= 1;
  if (work->delay < 1) work->alive = 0;
}

uint32_t showRisingLabel(const platform::Vec3& position, float left, float top, float right,
                         float bottom) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_RISING_LABEL_FIRST, SLOT_RISING_LABEL_END);
  if (!slot) return 0;
  platform::Vec3 screen{};
  projectToScreen(&screen, position);
  startTask(slot, GROUP_RISING_LABEL, runRisingLabel, drawRisingLabel);
  RisingLabelWork* w = taskWork<RisingLabelWork>(slot);
  w->alive = 1;
  w->x = screen.x - (right - left) / 2.0f;
  w->y = screen.y;
  w->frames = LABEL_FRAMES;
  w->rect[0] = left;
  w->rect[1] = top;
  w->rect[2] = right;
  w->rect[3] = bottom;
  w->state = raiseLabel;
  return 1;
}

void runRisingLabel(TaskSlot* slot) { runStateTask<RisingLabelWork>(slot); }

void drawRisingLabel(TaskSlot* slot) {
  const RisingLabelWork* w = taskWork<RisingLabelWork>(slot);
  drawUiImage(w->x, w->y, w->rect);
}

void raiseLabel(RisingLabelWork* work) {
  work->frames -= 1;
  // Of the 40 updates the first 39 move the label up one pixel each; the last only ends it.
  if (work->frames < 1)
    work->alive = 0;
  else
    work->y -= 1.0f;
}
