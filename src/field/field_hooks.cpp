#include "field/field_hooks.h"

#include "core/task_pool.h"

namespace {
int noEventTexts(const char*) { return 1; }
void noPlacement() {}
int noEvent(int32_t) { return 0; }
int noTitle() { return 0; }
// Without battles the hidden, frozen field runs and draws again.
int noBattle(uint32_t) {
  setAllTaskFlags(TASK_FLAGS_RUN_BOTH);
  return 0;
}
void noDamageNumber(const platform::Vec3&, int32_t, int32_t) {}
}  // namespace

FieldHooks defaultFieldHooks() {
  return FieldHooks{noEventTexts, noPlacement, noEvent, noTitle, noBattle, noDamageNumber};
}

FieldHooks g_fieldHooks = defaultFieldHooks();
