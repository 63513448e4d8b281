// The journey of the built packs: every map is reached from the first one,
// every way on or back is within reach of every arrival, and no key, chest
// or boss can be lost for good.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "event_source.h"
#include "harness/harness.h"
#include "maps.h"
#include "render/glyph_table.h"
#include "state/records.h"

using namespace databuild;

namespace {

constexpr int kMaps = 23;

// A command of a cleaned block: its opcode and the numbers right after it.
struct Command {
  int op;
  std::vector<int> args;
};

// An event block: its placement (guards, then the record type and its
// numbers) and its commands.
struct Event {
  int number = 0;
  int cell = -1;
  std::vector<int> guards;
  int type = -1;  // -1 no record
  std::vector<int> record;
  std::vector<Command> commands;

  bool has(int op) const {
    for (const Command& c : commands)
      if (c.op == op) return true;
    return false;
  }
  bool removesItself() const {
    for (const Command& c : commands)
      if ((c.op == 23 || c.op == 20) && !c.args.empty() && c.args[0] == number) return true;
    return false;
  }
};

struct Map {
  int width = 0, height = 0;
  std::string cells, events;
  std::vector<Event> list;  // by event number - 1
};

uint32_t u32(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(f.at(at + i))) << (8 * i);
  return v;
}

// The numbers from `p` on, each followed by ','.
std::vector<int> numbersAt(const std::string& t, size_t& p) {
  std::vector<int> out;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
    int v = 0;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') v = v * 10 + (t[p++] - '0');
    out.push_back(v);
    if (p < t.size() && t[p] == ',') ++p;
  }
  return out;
}

Event parseEvent(const std::string& t, int number) {
  Event e;
  e.number = number;
  size_t p = 0;
  while (p < t.size() && t[p] == '$') {
    ++p;
    std::vector<int> n = numbersAt(t, p);
    if (n.empty()) break;
    if (n[0] == 99 && n.size() >= 2) {
      e.guards.push_back(n[1]);
      continue;
    }
    e.type = n[0];
    e.record.assign(n.begin() + 1, n.end());
    break;
  }
  for (; p < t.size(); ++p) {
    if (t[p] != '#') continue;
    ++p;
    std::vector<int> n = numbersAt(t, p);
    if (n.empty()) continue;
    e.commands.push_back({n[0], std::vector<int>(n.begin() + 1, n.end())});
    --p;
  }
  return e;
}

const std::vector<Map>& builtMaps() {
  static const std::vector<Map> maps = [] {
    std::vector<Map> out(kMaps);
    const std::string pack = harness::readFile(std::string(NV_DATA_DIR) + "/mappack.dat");
    const std::string epack = harness::readFile(std::string(NV_DATA_DIR) + "/epack.dat");
    for (int m = 0; m < kMaps; ++m) {
      Map& map = out[static_cast<size_t>(m)];
      const size_t at = 92 + u32(pack, static_cast<size_t>(m) * 4);
      map.width = static_cast<int>(u32(pack, at));
      map.height = static_cast<int>(u32(pack, at + 4));
      const size_t n = static_cast<size_t>(map.width * map.height);
      map.cells = pack.substr(at + 16, n);
      map.events = pack.substr(at + 16 + n, n);
      const size_t eat = 92 + u32(epack, static_cast<size_t>(m) * 4);
      std::string stored = epack.substr(eat + 4, u32(epack, eat));
      for (char& c : stored) c = static_cast<char>(255 - static_cast<uint8_t>(c));
      int count = 0;
      for (char c : map.events) count += c > 0 && c < 74 ? 1 : 0;
      const auto blocks = decodeEventBlocks(stored, nullptr, static_cast<size_t>(count));
      for (size_t b = 0; b < blocks.size(); ++b) map.list.push_back(parseEvent(blocks[b].text, static_cast<int>(b) + 1));
      for (size_t c = 0; c < n; ++c)
        if (int e = map.events[c]; e > 0 && e <= static_cast<int>(map.list.size()))
          map.list[static_cast<size_t>(e - 1)].cell = static_cast<int>(c);
    }
    return out;
  }();
  return maps;
}

struct Arrival {
  int map, cell;
};

// Where the map-change commands put the party, and the maps they join.
std::vector<Arrival> arrivals(std::map<int, std::set<int>>* ways) {
  std::vector<Arrival> out;
  const auto& maps = builtMaps();
  for (int m = 0; m < kMaps; ++m)
    for (const Event& e : maps[static_cast<size_t>(m)].list)
      for (const Command& c : e.commands)
        if ((c.op == 16 || c.op == 36) && c.args.size() >= 7) {
          const int to = c.args[0];
          EXPECT_TRUE(to >= 0 && to < kMaps) << "map " << m << " event " << e.number;
          if (to < 0 || to >= kMaps) continue;
          const Map& dest = maps[static_cast<size_t>(to)];
          const int col = c.args[3], row = c.args[5];
          EXPECT_TRUE(col >= 0 && row >= 0 && col < dest.width && row < dest.height)
              << "map " << m << " event " << e.number << " to map " << to;
          out.push_back({to, row * dest.width + col});
          (*ways)[m].insert(to);
        }
  return out;
}

// Objects that stand in the way for good: standing characters and talk
// objects whose own event does not take them away.
bool blocksItsCell(const Event& e) {
  if (e.removesItself()) return false;
  if (e.type == 3) return true;
  return e.type == 1 && e.record.size() >= 3 && e.record[2] == 0;
}

TEST(Journey, EveryMapIsReachedFromTheFirstAndLeadsOnOrBack) {
  std::map<int, std::set<int>> ways;
  arrivals(&ways);
  std::set<int> seen{0};
  std::deque<int> q{0};
  while (!q.empty()) {
    const int m = q.front();
    q.pop_front();
    for (int to : ways[m])
      if (seen.insert(to).second) q.push_back(to);
  }
  for (int m = 0; m < kMaps; ++m) {
    EXPECT_TRUE(seen.count(m)) << "map " << m << " is never reached";
    EXPECT_FALSE(ways[m].empty()) << "map " << m << " leads nowhere";
  }
  // The journey ends: some event runs the ending.
  bool ending = false;
  for (const Map& map : builtMaps())
    for (const Event& e : map.list) ending = ending || e.has(97);
  EXPECT_TRUE(ending);
}

TEST(Journey, FromEveryArrivalEveryWayOutIsWithinReach) {
  std::map<int, std::set<int>> ways;
  for (const Arrival& a : arrivals(&ways)) {
    const Map& map = builtMaps()[static_cast<size_t>(a.map)];
    const int w = map.width, n = map.width * map.height;
    std::vector<bool> open(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
      const int code = static_cast<int8_t>(map.cells[static_cast<size_t>(c)]);
      open[static_cast<size_t>(c)] = code < 15 || code == 45 || code == 46;  // water: the boat crosses it
    }
    for (const Event& e : map.list)
      if (e.cell >= 0 && blocksItsCell(e)) open[static_cast<size_t>(e.cell)] = false;
    SCOPED_TRACE("arrival on map " + std::to_string(a.map) + " at cell " + std::to_string(a.cell));
    const int8_t arrivalCode = static_cast<int8_t>(map.cells[static_cast<size_t>(a.cell)]);
    EXPECT_TRUE(open[static_cast<size_t>(a.cell)] && arrivalCode != 45) << "the party lands on a blocked cell";
    std::vector<bool> reach(static_cast<size_t>(n));
    std::deque<int> q{a.cell};
    reach[static_cast<size_t>(a.cell)] = true;
    while (!q.empty()) {
      const int c = q.front();
      q.pop_front();
      for (int d : {1, -1, w, -w}) {
        const int nc = c + d;
        if (nc < 0 || nc >= n || (d == 1 && nc % w == 0) || (d == -1 && c % w == 0)) continue;
        if (reach[static_cast<size_t>(nc)] || !open[static_cast<size_t>(nc)]) continue;
        reach[static_cast<size_t>(nc)] = true;
        q.push_back(nc);
      }
    }
    // Each event that leaves the map: a plate is stepped on, a character or
    // object is talked to from a cell beside it.
    for (const Event& e : map.list) {
      if (!(e.has(16) || e.has(36) || e.has(97)) || e.cell < 0 || e.type < 1) continue;
      bool within = reach[static_cast<size_t>(e.cell)];
      if (e.type != 2)
        for (int d : {1, -1, w, -w})
          if (e.cell + d >= 0 && e.cell + d < n) within = within || reach[static_cast<size_t>(e.cell + d)];
      EXPECT_TRUE(within) << "event " << e.number << " is out of reach";
    }
  }
}

TEST(Journey, KeysChestsAndBossesCannotBeLostForGood) {
  std::set<int> chestItems, bosses;
  std::vector<int> testedItems;
  for (int m = 0; m < kMaps; ++m)
    for (const Event& e : builtMaps()[static_cast<size_t>(m)].list) {
      SCOPED_TRACE("map " + std::to_string(m) + " event " + std::to_string(e.number));
      for (const Command& c : e.commands) {
        if (c.op == 40 && !c.args.empty()) testedItems.push_back(c.args[0]);
        if (c.op == 17 && c.args.size() >= 6) {
          if (c.args[0] == 1) chestItems.insert(c.args[1]);
          // The chest shows until its flag is set, and only then.
          ASSERT_FALSE(e.guards.empty()) << "a chest without a flag guard";
          EXPECT_EQ(c.args[5], e.guards[0]);
          EXPECT_EQ(c.args[4], e.number) << "the chest's model is its own object";
        }
        if (c.op == 15 && !c.args.empty()) {
          for (size_t i = 1; i < c.args.size() && i < 1 + 3 * static_cast<size_t>(c.args[0]); i += 3)
            if (c.args[i] >= 12) bosses.insert(c.args[i]);
        }
        // A battle's event either goes for good (its flag) or takes its
        // object away, so a field enemy does not start it again and again.
        if (c.op == 15 || c.op == 44) {
          bool flagged = false;
          for (const Command& s : e.commands)
            for (int g : e.guards) flagged = flagged || (s.op == 2 && !s.args.empty() && s.args[0] == g);
          EXPECT_TRUE(flagged || e.removesItself() || e.type == 0) << "a battle that can repeat at once";
        }
      }
    }
  EXPECT_EQ(bosses, (std::set<int>{12, 13, 14}));
  for (int item : testedItems) {
    SCOPED_TRACE("item " + std::to_string(item));
    EXPECT_TRUE(chestItems.count(item)) << "a key no chest gives";
    ASSERT_TRUE(item >= 0 && item < static_cast<int>(ITEM_COUNT));
    const uint32_t flags = g_itemTable[item].useFlags;
    EXPECT_TRUE((flags & ITEM_KEEP) && (flags & ITEM_NO_SALE)) << "a key that can be sold or discarded";
  }
}

// Every line of a message or a question, as the message window draws it
// (each glyph its width and 4 more, from 16 inside the 512-wide frame),
// ends inside the frame, 16 short of its right edge.
TEST(Journey, EveryMessageLineFitsTheMessageWindow) {
  int lines = 0;
  for (int m = 0; m < kMaps; ++m)
    for (const Event& e : builtMaps()[static_cast<size_t>(m)].list)
      for (const Command& c : e.commands) {
        if (c.op != 5 && c.op != 6) continue;
        size_t i = c.op == 5 ? 1 : 0;
        const int count = c.op == 5 ? (c.args.empty() ? 0 : c.args[0]) : 3;
        for (int l = 0; l < count && i < c.args.size(); ++l) {
          float width = 0;
          for (; i < c.args.size() && c.args[i] != 0; ++i) {
            const int code = c.args[i];
            ASSERT_TRUE(code > 0 && code < static_cast<int>(GLYPH_COUNT)) << "map " << m << " event " << e.number;
            width += g_glyphTable[code].right - g_glyphTable[code].left + 4;
          }
          ++i;  // the line's 0
          ++lines;
          EXPECT_LE(width, 512 - 32) << "map " << m << " event " << e.number << " line " << l;
        }
      }
  EXPECT_GT(lines, 0);
}

}  // namespace
