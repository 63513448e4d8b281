/*
 * Keeps one table of display and camera rows keyed by state function, filled by registration and
 * searched from the front by the lookups.
 */
#include "battle/state_views.h"

namespace {

UnitStateView s_views[UNIT_STATE_VIEW_MAX];
int s_viewCount = 0;

}  // namespace

void registerUnitStateView(UnitStateFn state, uint32_t flags, UnitStateDraw draw) {
  if (!state) return;
  for (int i = 0; i < s_viewCount; ++i)
    if (s_views[i].state == state) {
      s_views[i] = UnitStateView{state, flags, draw};
      return;
    }
  // In a full table a new state gets no row, and unitStateHas then answers 0 for it.
  if (s_viewCount < UNIT_STATE_VIEW_MAX) s_views[s_viewCount++] = UnitStateView{state, flags, draw};
}

const UnitStateView* findUnitStateView(UnitStateFn state) {
  for (int i = 0; i < s_viewCount; ++i)
    if (s_views[i].state == state) return &s_views[i];
  return nullptr;
}

uint32_t unitStateHas(UnitStateFn state, uint32_t flag) {
  const UnitStateView* v = findUnitStateView(state);
  return v && (v->flags & flag) ? 1 : 0;
}
