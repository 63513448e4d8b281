#include "field/field_hooks.h"

namespace {
int noEventTexts(const char*) { return 1; }
void noPlacement() {}
int noEvent(int32_t) { return 0; }
int noTitle() { return 0; }
int noBattle(uint32_t) { return 0; }
}  // namespace

FieldHooks defaultFieldHooks() {
  return FieldHooks{noEventTexts, noPlacement, noEvent, noTitle, noBattle};
}

FieldHooks g_fieldHooks = defaultFieldHooks();
