// Pop-ups over units: damage and recovery amounts as rows of digit images
// that bounce one after another and vanish (slots 160..179, group 900), and
// short word images that rise slowly and vanish (slots 150..158, group
// 901). Each digit and label is a task of its own at the screen point a
// world position projects to.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "platform/math3d.h"

inline constexpr uint32_t DIGIT_SET_DAMAGE = 0;
inline constexpr uint32_t DIGIT_SET_RECOVERY = 1;
inline constexpr int BOUNCE_STEPS = 12;
inline constexpr int32_t DIGIT_DELAY_STEP = 6;
inline constexpr int32_t DIGIT_HOLD_FRAMES = 30;
inline constexpr int32_t LABEL_FRAMES = 40;
inline constexpr uint32_t POPUP_DIGITS_MAX = 5;
extern const int32_t BOUNCE_OFFSETS[BOUNCE_STEPS];

struct DamageDigitWork;
using DamageDigitStateFn = void (*)(DamageDigitWork*);
struct DamageDigitWork {
  uint32_t alive;
  float x, y;     // top left on the screen
  int32_t delay;  // frames before the bounce, then of the final hold
  int32_t step;   // into BOUNCE_OFFSETS
  float rect[4];
  DamageDigitStateFn state;
};

struct RisingLabelWork;
using RisingLabelStateFn = void (*)(RisingLabelWork*);
struct RisingLabelWork {
  uint32_t alive;
  float x, y;
  float rect[4];
  int32_t frames;
  RisingLabelStateFn state;
};

// The value truncated toward zero, at most its first five digits, centred
// on the point's projection.
void showDamageNumber(const platform::Vec3& position, float value, uint32_t colourSet);
int32_t spawnDamageDigit(float x, float y, uint32_t delay, uint32_t digit, uint32_t colourSet);
void runDamageDigit(TaskSlot* slot);
void drawDamageDigit(TaskSlot* slot);
void waitDigitDelay(DamageDigitWork* work);
void bounceDigit(DamageDigitWork* work);
void holdDigit(DamageDigitWork* work);
// The texel rectangle of a digit 0..9 in a colour set.
void digitPopupRect(float rect[4], uint32_t digit, uint32_t colourSet);
// Width in pixels of a digit image: 8 for a 1, else 10.
float digitPopupWidth(uint32_t digit);

uint32_t showRisingLabel(const platform::Vec3& position, float left, float top, float right,
                         float bottom);
void runRisingLabel(TaskSlot* slot);
void drawRisingLabel(TaskSlot* slot);
void raiseLabel(RisingLabelWork* work);
