// The state the whole-game replay is checked against at each map change
// and at its end: the frame, the map, the event flags, the gold and the
// party's levels. The recorder writes them as text next to the keys; the
// replay test reads them back and compares.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "state/party.h"

namespace wholegame {

struct Check {
  uint32_t frame = 0;
  int32_t map = 0;
  std::string flags;  // one '0' or '1' per event flag
  int32_t gold = 0;
  std::vector<int32_t> levels;
  bool title = false;  // the title screen is open

  bool operator==(const Check&) const = default;
};

inline Check snapshot(uint32_t frame) {
  Check c;
  c.frame = frame;
  c.map = g_currentMap;
  for (int f = 0; f < EVENT_FLAG_COUNT; ++f) c.flags += g_eventFlags[f] ? '1' : '0';
  c.gold = g_gold;
  for (int i = 0; i < g_partyCount; ++i) c.levels.push_back(g_partyTable[i].level);
  c.title = g_taskPool[SLOT_TITLE_SCREEN].inUse != 0;
  return c;
}

// One line a check: frame map flags gold title levels...
inline std::string formatCheck(const Check& c) {
  std::ostringstream out;
  out << c.frame << " " << c.map << " " << c.flags << " " << c.gold << " " << (c.title ? 1 : 0);
  for (int32_t l : c.levels) out << " " << l;
  return out.str();
}

inline std::string formatChecks(const std::vector<Check>& checks) {
  std::string s = "# frame map flags gold title levels...\n";
  for (const Check& c : checks) s += formatCheck(c) + "\n";
  return s;
}

// False on a line that is not a check.
inline bool parseChecks(const std::string& text, std::vector<Check>* out) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    Check c;
    int title = 0;
    if (!(ls >> c.frame >> c.map >> c.flags >> c.gold >> title)) return false;
    if (c.flags.size() != EVENT_FLAG_COUNT) return false;
    c.title = title != 0;
    int32_t l = 0;
    while (ls >> l) c.levels.push_back(l);
    out->push_back(c);
  }
  return true;
}

}  // namespace wholegame
