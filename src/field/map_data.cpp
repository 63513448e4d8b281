/*
 * Owns the map buffers and fills them from one record of the map pack. loadMap sets the current
 * map, and the load then clears the layers, checks the record, copies its codes and event numbers,
 * derives the attributes, and finally has the field hooks load the event texts and place the
 * objects. The buffers have a fixed size whatever the map, and must exist before a map is loaded.
 * readMapGrid shares the record check and the attribute rule but leaves the loaded map alone.
 */
#include "field/map_data.h"

#include <string>
#include <vector>

#include "core/shell.h"
#include "core/task_pool.h"
#include "core/util.h"
#include "field/field_hooks.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "state/party.h"

int8_t* g_mapCells = nullptr;
int8_t* g_mapEventCells = nullptr;
int8_t* g_cellAttr = nullptr;
uint8_t* g_leaderTrail = nullptr;
uint8_t* g_eventTexts = nullptr;

int32_t g_mapWidth = 0;
int32_t g_mapHeight = 0;
int32_t g_eventCount = 0;

namespace {

// Takes the pointer by reference and nulls it, so freeing twice does nothing and the null checks
// elsewhere hold.
template <class T>
void freeBuffer(T*& p) {
  if (p) freeMemory(p);
  p = nullptr;
}

template <class T>
bool allocBuffer(T*& p, size_t bytes) {
  p = static_cast<T*>(allocMemory(bytes));
  return p != nullptr;
}

// Cells of the current map; a size that does not fit the buffers counts as
// no map at all.
int32_t cellCount() {
  if (g_mapWidth <= 0 || g_mapHeight <= 0) return 0;
  // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  int64_t n = static_cast<int64_t>(g_mapWidth) * g_mapHeight;
  return n <= MAP_CELLS_MAX ? static_cast<int32_t>(n) : 0;
}

// One map record as read from the pack, checked before anything is kept.
struct MapRecordView {
  // The two pointers lead into the file's bytes, so the vector must outlive the view.
  uint32_t width, height, encounterKind, encounterInterval;
  const uint8_t* cells;
  const uint8_t* events;
};

bool readMapRecord(const std::vector<uint8_t>& file, int map, MapRecordView& out) {
  platform::ByteReader r(file.data(), file.size());
  uint32_t offset = 0;
  // Each map has a 4-byte entry at the start of the pack. The entry of map 2 is at byte 8, and if
  // it holds 100 the record begins at byte 192, as the table takes 92 bytes.
  if (!r.seek(static_cast<uint64_t>(map) * 4) || !r.u32(offset)) return false;
  if (!r.seek(static_cast<uint64_t>(MAP_PACK_TABLE_SIZE) + offset)) return false;
  if (!r.u32(out.width) || !r.u32(out.height) || !r.u32(out.encounterKind) ||
      !r.u32(out.encounterInterval))
    return false;
  if (out.width == 0 || out.height == 0) return false;
  uint64_t cells = static_cast<uint64_t>(out.width) * out.height;
  if (cells > static_cast<uint64_t>(MAP_CELLS_MAX)) return false;
  // The codes and the event numbers follow the four header values as two runs of the same length.
  out.cells = r.view(static_cast<size_t>(cells));
  out.events = r.view(static_cast<size_t>(cells));
  return out.cells && out.events;
}

}  // namespace

int allocMapBuffers() {
  if (allocBuffer(g_mapCells, MAP_CELLS_MAX) && allocBuffer(g_mapEventCells, MAP_CELLS_MAX) &&
      allocBuffer(g_cellAttr, MAP_CELLS_MAX) && allocBuffer(g_leaderTrail, MAP_CELLS_MAX) &&
      allocBuffer(g_eventTexts, EVENT_TEXT_SIZE)) {
    clearMapBuffers();
    return 1;
  }
  // The chain stops at the first failure, and this gives back the buffers made before it.
  freeMapBuffers();
  return 0;
}

void clearMapBuffers() {
  if (g_mapCells) zeroMemory(g_mapCells, MAP_CELLS_MAX);
  if (g_mapEventCells) zeroMemory(g_mapEventCells, MAP_CELLS_MAX);
  if (g_cellAttr) zeroMemory(g_cellAttr, MAP_CELLS_MAX);
  if (g_leaderTrail) zeroMemory(g_leaderTrail, MAP_CELLS_MAX);
  if (g_eventTexts) zeroMemory(g_eventTexts, EVENT_TEXT_SIZE);
}

void freeMapBuffers() {
  freeBuffer(g_mapCells);
  freeBuffer(g_mapEventCells);
  freeBuffer(g_cellAttr);
  freeBuffer(g_leaderTrail);
  freeBuffer(g_eventTexts);
}

int initMapData() {
  if (!createTaskPool()) return 0;
  return allocMapBuffers();
}

void shutdownMapData() {
  destroyTaskPool();
  freeMapBuffers();
}

void registerMapDataHooks(ShellHooks& hooks) {
  hooks.initMapData = initMapData;
  hooks.shutdownMapData = shutdownMapData;
}

namespace {

// Codes without a rule take the attribute of the last cell with one, and a
// map that begins with such codes starts from free.
void attributesOfCodes(const int8_t* codes, int8_t* attributes, size_t count) {
  // The carried value runs on across row ends. Codes 10, 45, 46, 50, 20 give free, water, water,
  // water, blocked.
  int8_t carried = CELL_FREE;
  for (size_t i = 0; i < count; ++i) {
    carried = cellAttrOfCode(codes[i], carried);
    attributes[i] = carried;
  }
}

// Reads the pack and finds the map's record in it; false when either fails,
// with the file and the reason on stderr when asked to report.
bool readPackRecord(const char* fileName, int32_t map, std::vector<uint8_t>& file,
                    MapRecordView& rec, bool report) {
  platform::Files* files = platform::g_platform.files;
  // A missing file service or a map number out of range fails without a report, even when one was
  // asked for.
  if (!files || map < 0 || map >= MAP_COUNT) return false;
  if (!files->readWholeFile(fileName, file)) {
    if (report) platform::reportFileProblem(*files, fileName);
    return false;
  }
  if (readMapRecord(file, map, rec)) return true;
  if (!report) return false;
  const std::string why = "the file is damaged: map " + std::to_string(map) +
                          "'s record does not fit in its " + std::to_string(file.size()) +
                          " bytes or in the map buffers";
  platform::reportFileProblem(*files, fileName, why.c_str());
  return false;
}

}  // namespace

int readMapGrid(const char* fileName, int32_t map, MapGrid& out) {
  std::vector<uint8_t> file;
  MapRecordView rec{};
  // On failure out keeps what it held, as nothing is written before this check.
  if (!readPackRecord(fileName, map, file, rec, false)) return 0;
  out.width = static_cast<int32_t>(rec.width);
  out.height = static_cast<int32_t>(rec.height);
  out.attributes.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  attributesOfCodes(reinterpret_cast<const int8_t*>(rec.cells), out.attributes.data(),
                    out.attributes.size());
  return 1;
}

int loadMapFromPack(const char* fileName) {
  clearMapBuffers();
  // Cleared layers hold no events, whether or not the record is read.
  g_eventCount = 0;
  if (!g_mapCells || !g_mapEventCells || !g_cellAttr) return 0;
  std::vector<uint8_t> file;
  MapRecordView rec{};
  // From here on nothing can fail, so the globals below change together or not at all.
  if (!readPackRecord(fileName, g_currentMap, file, rec, true)) return 0;

  g_mapWidth = static_cast<int32_t>(rec.width);
  g_mapHeight = static_cast<int32_t>(rec.height);
  // A kind without a row of monsters gives the map no random battles.
  g_encounterKind = rec.encounterKind <= static_cast<uint32_t>(ENCOUNTER_KIND_MAX)
                        ? static_cast<int32_t>(rec.encounterKind)
                        : 0;
  g_encounterInterval = static_cast<int32_t>(rec.encounterInterval);
  g_encounterCountdown = g_encounterInterval;
  // Kept apart from the interval in force, which a script may change, so that the map's own value
  // can be put back.
  g_encounterIntervalDefault = g_encounterInterval;
  // cellCount reads the width and height set above, so it must come after them.
  int32_t n = cellCount();
  for (int32_t i = 0; i < n; ++i) {
    g_mapCells[i] = static_cast<int8_t>(rec.cells[i]);
    g_mapEventCells[i] = static_cast<int8_t>(rec.events[i]);
  }
  g_eventCount = countEventCells();
  buildPassability();
  return 1;
}

int32_t countEventCells() {
  if (!g_mapEventCells) return 0;
  int32_t count = 0, n = cellCount();
  for (int32_t i = 0; i < n; ++i) {
    int8_t e = g_mapEventCells[i];
    // Bytes of 128 and more are negative here and do not count as events.
    if (e > 0 && e < EVENT_NUMBER_END) ++count;
  }
  // Only this many event texts exist; events past them are never placed.
  return count < EVENT_TEXT_BLOCK_COUNT ? count : EVENT_TEXT_BLOCK_COUNT;
}

int8_t cellAttrOfCode(int8_t code, int8_t carried) {
  // Negative codes land here too and are free, as are 0 to 14; 15 to 44 are blocked.
  if (code < 15) return CELL_FREE;
  if (code <= 44) return CELL_BLOCKED;
  if (code == CELL_CODE_WATER) return CELL_WATER;
  return carried;
}

// Occupied marks are overwritten as well; a standing character sets its own again on its next
// update.
void buildPassability() {
  if (!g_mapCells || !g_cellAttr) return;
  attributesOfCodes(g_mapCells, g_cellAttr, static_cast<size_t>(cellCount()));
}

int loadMapAndEvents(const char* mapPackName, const char* eventPackName) {
  if (!loadMapFromPack(mapPackName)) {
    showMessageBox(MAP_LOAD_FAIL_TEXT, MAP_LOAD_FAIL_CAPTION);
    return 0;
  }
  // By now the new map is already in the layers, so a failure here leaves it loaded without its
  // events placed.
  if (!g_fieldHooks.loadEventTexts(eventPackName)) {
    showMessageBox(EVENT_LOAD_FAIL_TEXT, MAP_LOAD_FAIL_CAPTION);
    return 0;
  }
  g_fieldHooks.placeEventObjects();
  return 1;
}

int loadMap(int32_t map) {
  // Set before the load because the pack reader takes its map number from here; it keeps the new
  // number even when the load fails.
  g_currentMap = map;
  return loadMapAndEvents(MAP_PACK_FILE, EVENT_PACK_FILE);
}
