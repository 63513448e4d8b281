/*
 * Checks loading a map from the map pack: finding its record, filling the cell, event and
 * passability layers, setting the encounter values and refusing malformed input. Most tests
 * describe a map with mapOfCodes and load it through the fixture, while the refusal cases build
 * raw bytes with packWithRecord and call loadMapFromPack directly. The layers are global buffers
 * of fixed size, so scribbleLayers dirties them beforehand and layersAllZero shows whether a load
 * cleared them completely.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "field_test_util.h"
#include "platform/byte_reader.h"
#include "state/party.h"

namespace {

using databuild::Bytes;
using databuild::MapDef;
using fieldtest::FieldTest;

MapDef mapOfCodes(uint32_t w, uint32_t h, Bytes cells, Bytes events = {}) {
  MapDef m;
  m.width = w;
  m.height = h;
  m.encounterInterval = 10;
  // The events must be sized before cells is moved from below; by default no cell carries an
  // event.
  if (events.empty()) events.assign(cells.size(), 0);
  m.cells = std::move(cells);
  m.events = std::move(events);
  return m;
}

// Copies only the cells of the loaded map, row by row, and widens them to int so that they compare
// with the expected lists.
std::vector<int> layer(const int8_t* p) {
  return std::vector<int>(p, p + g_mapWidth * g_mapHeight);
}

// Puts something into every layer so that a load must clear it.
void scribbleLayers() {
  std::memset(g_mapCells, 9, MAP_CELLS_MAX);
  std::memset(g_mapEventCells, 9, MAP_CELLS_MAX);
  std::memset(g_cellAttr, 2, MAP_CELLS_MAX);
  std::memset(g_leaderTrail, 4, MAP_CELLS_MAX);
  std::memset(g_eventTexts, 0x55, EVENT_TEXT_SIZE);
}

// Looks at the whole buffers rather than width x height, so leftovers beyond a small map are found
// too.
bool layersAllZero() {
  for (int i = 0; i < MAP_CELLS_MAX; ++i)
    if (g_mapCells[i] || g_mapEventCells[i] || g_cellAttr[i] || g_leaderTrail[i]) return false;
  for (int i = 0; i < EVENT_TEXT_SIZE; ++i)
    if (g_eventTexts[i]) return false;
  return true;
}

using MapPack = FieldTest;

TEST_F(MapPack, AttributesFollowTheCodes) {
  // 200 is the negative code -56: free. Codes without a rule (46, 60, 127)
  // carry the attribute of the last cell with one; the map's first cell
  // starts from free.
  struct Case {
    Bytes codes;
    std::vector<int> attrs;
  } cases[] = {
      {{0, 15, 45, 12, 45, 44}, {0, 1, 3, 0, 3, 1}},
      {{200, 14, 15, 44, 45, 128}, {0, 0, 1, 1, 3, 0}},
      {{46, 60, 15, 46, 127, 45}, {0, 0, 1, 1, 1, 3}},
      {{45, 46, 0, 46, 20, 99}, {3, 3, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    // The carried attribute crosses the end of a row. In the third case code 15 at index 2 gives
    // 1, and code 46 at index 3, the start of the second row, takes that 1 over.
    loadMap(mapOfCodes(3, 2, c.codes));
    EXPECT_EQ(layer(g_cellAttr), c.attrs);
  }
  EXPECT_EQ(g_mapCells[5], 99);

  // The rule overwrites run-time reservations.
  g_cellAttr[0] = CELL_OCCUPIED;
  g_cellAttr[4] = CELL_OCCUPIED;
  // Both occupied marks disappear, since the attributes are worked out again from the codes: cell
  // 0 goes back to 3 and cell 4 to 1.
  buildPassability();
  EXPECT_EQ(layer(g_cellAttr), (std::vector<int>{3, 3, 0, 0, 1, 1}));
}

TEST_F(MapPack, OffsetsCountFromTheEndOfTheTable) {
  // Each map has its own width and its own code, so reading the wrong record shows at once: map 7
  // is 8 x 2 and filled with 7.
  std::vector<MapDef> maps;
  for (uint32_t m = 0; m < MAP_COUNT; ++m)
    maps.push_back(mapOfCodes(m + 1, 2, Bytes(2 * (m + 1), static_cast<uint8_t>(m))));
  Bytes pack = databuild::writeMapPack(maps);
  // The first record begins right after the table: its offset is 0.
  ASSERT_EQ(platform::loadU32(pack.data()), 0u);
  // The table holds 23 offsets of 4 bytes, so the first record, starting with its width of 1, lies
  // at byte 92.
  ASSERT_EQ(platform::loadU32(pack.data() + 92), 1u);
  h.writeFile(MAP_PACK_FILE, pack);
  for (int m : {0, 7, 22}) {
    g_currentMap = m;
    ASSERT_EQ(loadMapFromPack(MAP_PACK_FILE), 1);
    EXPECT_EQ(g_mapWidth, m + 1);
    EXPECT_EQ(g_mapHeight, 2);
    EXPECT_EQ(g_mapCells[0], m);
    EXPECT_EQ(g_mapCells[2 * m + 1], m);
  }

  // Map 22 is read at 92 + offset[22] whatever the records before it hold.
  std::vector<uint8_t> garbled(pack);
  uint32_t at22 = 92 + platform::loadU32(pack.data() + 22 * 4);
  // Overwrites the records of maps 0 to 21 but leaves the table whole, so a loader that walked
  // through the records to reach map 22 would fail.
  std::memset(garbled.data() + 92, 0xEE, at22 - 92);
  h.writeFile(MAP_PACK_FILE, garbled);
  ASSERT_EQ(loadMapFromPack(MAP_PACK_FILE), 1);
  EXPECT_EQ(g_mapWidth, 23);
}

TEST_F(MapPack, EventCellsAreCountedUpToTheBlocksThatExist) {
  struct Case {
    Bytes events;
    int count;
  } cases[] = {
      {{1, 2, 3, 74, 0, 0}, 3},
      {{73, 0, 200, 127, 0, 5}, 2},
      {{0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // Numbers 1 to 73 count as events. In the second case 73 and 5 count, 127 is too high, and 200
    // is negative as a signed byte, which gives 2.
    loadMap(mapOfCodes(3, 2, Bytes(6, 1), c.events));
    EXPECT_EQ(g_eventCount, c.count);
    EXPECT_EQ(countEventCells(), c.count);
  }
  // 25 event cells: only 24 event blocks exist.
  Bytes events;
  for (uint8_t e = 1; e <= 25; ++e) events.push_back(e);
  loadMap(mapOfCodes(5, 5, Bytes(25, 1), events));
  // The count stops at the number of text blocks, yet the layer keeps the cell's number 25.
  EXPECT_EQ(g_eventCount, EVENT_TEXT_BLOCK_COUNT);
  EXPECT_EQ(g_mapEventCells[24], 25);
}

TEST_F(MapPack, ALoadSetsTheEncounterValuesAndClearsTheTrail) {
  struct Case {
    uint32_t kind, interval;
    int32_t wantKind;
  } cases[] = {{1, 7, 1}, {4, 30, 4}, {0, 12, 0}, {5, 9, 0}, {0xFFFFFFFF, 3, 0}};
  for (const Case& c : cases) {
    // Dirty layers and wrong encounter values make sure that what is checked below was written by
    // this load.
    scribbleLayers();
    g_encounterCountdown = 1;
    g_encounterInterval = 2;
    g_encounterIntervalDefault = 3;
    g_encounterKind = 3;
    MapDef m = mapOfCodes(2, 2, {1, 1, 1, 1});
    m.encounterKind = c.kind;
    m.encounterInterval = c.interval;
    loadMap(m);
    // Kinds outside 0 to 4 become 0, while the interval is taken over unchanged, even for kind 0.
    EXPECT_EQ(g_encounterKind, c.wantKind) << c.kind;
    EXPECT_EQ(g_encounterInterval, static_cast<int32_t>(c.interval));
    EXPECT_EQ(g_encounterIntervalDefault, static_cast<int32_t>(c.interval));
    EXPECT_EQ(g_encounterCountdown, static_cast<int32_t>(c.interval));
    for (int i = 0; i < MAP_CELLS_MAX; ++i) ASSERT_EQ(g_leaderTrail[i], 0) << i;
    for (int i = 0; i < EVENT_TEXT_SIZE; ++i) ASSERT_EQ(g_eventTexts[i], 0) << i;
    EXPECT_EQ(g_mapCells[4], 0);  // past the map: cleared
  }
}

// The limit applies to the product of the sides, 40000 cells, and not to either side: 200 x 200
// and 1 x 40000 both load.
TEST_F(MapPack, TheLargestMapFits) {
  loadMap(mapOfCodes(200, 200, Bytes(40000, 15)));
  EXPECT_EQ(g_mapWidth, 200);
  EXPECT_EQ(g_cellAttr[39999], CELL_BLOCKED);
  loadMap(mapOfCodes(1, 40000, Bytes(40000, 1)));
  EXPECT_EQ(g_mapHeight, 40000);
}

// A record's header by hand: W, H, kind, interval, then `body` bytes.
Bytes packWithRecord(uint32_t w, uint32_t h, size_t body, uint32_t offset0 = 0) {
  // All 23 offsets start as 0; only the one for map 0 can be changed by the caller.
  Bytes p(92, 0);
  platform::storeU32(p.data(), offset0);
  for (uint32_t v : {w, h, 1u, 10u})
    for (int b = 0; b < 4; ++b) p.push_back(static_cast<uint8_t>(v >> (8 * b)));
  // The body is filled with 1, so when it is long enough every cell has code 1 and event number 1.
  p.resize(p.size() + body, 1);
  return p;
}

TEST_F(MapPack, MalformedPacksAreRefusedAndLeaveTheLayersCleared) {
  // 3 x 2 cells need 6 codes and 6 event numbers, hence 12 body bytes and 92 + 16 + 12 = 120 in
  // all.
  Bytes good = packWithRecord(3, 2, 12);
  struct Case {
    const char* what;
    Bytes pack;
    int map = 0;
  };
  // The oversized maps have complete bodies, so only the cell limit can refuse them. In 32 bits
  // 0x10000 x 0x10000 wraps to 0 and 0x80000001 x 2 wraps to 2, which would look small enough.
  // Offset 0xFFFFFFF0 plus 92 would wrap to 76, inside the file. Offset 19 points to byte 111 of a
  // 110-byte file.
  std::vector<Case> cases = {
      {"empty file", {}},
      {"table cut short", Bytes(good.begin(), good.begin() + 50)},
      {"header cut short", Bytes(good.begin(), good.begin() + 92 + 10)},
      {"cell codes cut short", Bytes(good.begin(), good.begin() + 92 + 16 + 4)},
      {"event numbers cut short", Bytes(good.begin(), good.end() - 1)},
      {"width 0", packWithRecord(0, 5, 100)},
      {"height 0", packWithRecord(5, 0, 100)},
      {"40001 cells", packWithRecord(40001, 1, 80002)},
      {"201 x 200 cells", packWithRecord(201, 200, 80400)},
      {"size overflowing 32 bits", packWithRecord(0x10000, 0x10000, 100)},
      {"size overflowing to a small product", packWithRecord(0x80000001u, 2, 100)},
      {"offset past the end", packWithRecord(1, 1, 2, 0xFFFFFFF0u)},
      {"offset one past the record", packWithRecord(1, 1, 2, 19)},
      {"map 23", good, 23},
      {"map -1", good, -1},
  };
  for (const Case& c : cases) {
    // A good map is loaded first, so that the checks can tell values a refused load keeps from
    // those it resets.
    loadMap(mapOfCodes(2, 3, Bytes(6, 2), {1, 2, 0, 0, 0, 0}));
    ASSERT_EQ(g_eventCount, 2);
    g_encounterInterval = 77;
    scribbleLayers();
    h.writeFile(MAP_PACK_FILE, c.pack);
    g_currentMap = c.map;
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadMapFromPack(MAP_PACK_FILE), 0) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    // A damaged pack is named with its path.
    if (c.map >= 0 && c.map < MAP_COUNT) {
      EXPECT_NE(err.find(h.dir() + "/mappack.dat: the file is damaged"), std::string::npos)
          << c.what << ": " << err;
    }
    EXPECT_TRUE(layersAllZero()) << c.what;
    // A refusal clears the layers and the event count but keeps the size and the encounter
    // interval of the previous map.
    EXPECT_EQ(g_mapWidth, 2) << c.what;
    EXPECT_EQ(g_mapHeight, 3) << c.what;
    EXPECT_EQ(g_encounterInterval, 77) << c.what;
    EXPECT_EQ(g_eventCount, 0) << c.what;
  }
  g_currentMap = 0;
  EXPECT_EQ(loadMapFromPack("missing.dat"), 0);
  // A whole record is accepted again afterwards.
  h.writeFile(MAP_PACK_FILE, good);
  EXPECT_EQ(loadMapFromPack(MAP_PACK_FILE), 1);
}

TEST(MapBuffers, AllocateClearAndFree) {
  // Starts from no buffers, whatever ran before this test.
  freeMapBuffers();
  ASSERT_EQ(allocMapBuffers(), 1);
  ASSERT_NE(g_eventTexts, nullptr);
  scribbleLayers();
  clearMapBuffers();
  EXPECT_TRUE(layersAllZero());
  freeMapBuffers();
  EXPECT_EQ(g_mapCells, nullptr);
  EXPECT_EQ(g_mapEventCells, nullptr);
  EXPECT_EQ(g_cellAttr, nullptr);
  EXPECT_EQ(g_leaderTrail, nullptr);
  EXPECT_EQ(g_eventTexts, nullptr);
  clearMapBuffers();  // nothing to clear
  // A valid index, so the refusal below is not caused by the map number.
  g_currentMap = 0;
  EXPECT_EQ(loadMapFromPack(MAP_PACK_FILE), 0);
}

}  // namespace
