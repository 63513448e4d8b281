// The map buffers and the map pack. The field is a grid of W x H cells held
// in four byte layers of MAP_CELLS_MAX bytes each (cell codes, event numbers,
// cell attributes, leader trail), filled from one record of mappack.dat.
#pragma once

#include <cstdint>
#include <vector>

struct ShellHooks;

inline constexpr int MAP_COUNT = 23;
inline constexpr int MAP_CELLS_MAX = 40000;
inline constexpr int EVENT_TEXT_BLOCK_COUNT = 24;
inline constexpr int EVENT_TEXT_BLOCK_SIZE = 10240;
inline constexpr int EVENT_TEXT_SIZE = EVENT_TEXT_BLOCK_COUNT * EVENT_TEXT_BLOCK_SIZE;
// Event numbers a cell may carry; only the first EVENT_TEXT_BLOCK_COUNT have
// a text block.
inline constexpr int EVENT_NUMBER_END = 74;
// The highest encounter kind with a row of random monsters.
inline constexpr int32_t ENCOUNTER_KIND_MAX = 4;
// The offset table of the map pack ends here; offsets count from it.
inline constexpr uint32_t MAP_PACK_TABLE_SIZE = MAP_COUNT * 4;

inline constexpr char MAP_PACK_FILE[] = "mappack.dat";
inline constexpr char MAP_LOAD_FAIL_TEXT[] = "マップデータのロードに失敗";
inline constexpr char MAP_LOAD_FAIL_CAPTION[] = "error";
inline constexpr char EVENT_PACK_FILE[] = "epack.dat";
inline constexpr char EVENT_LOAD_FAIL_TEXT[] = "イベントデータのロードに失敗";

enum CellAttr : int8_t {
  CELL_FREE = 0,
  CELL_BLOCKED = 1,
  CELL_OCCUPIED = 2,  // reserved at run time by walkers and objects
  CELL_WATER = 3,     // only the boat crosses it
};

// Cell codes with a meaning of their own.
inline constexpr int8_t CELL_CODE_WATER = 45;  // '-'
inline constexpr int8_t CELL_CODE_SHALLOW = 46;  // '.': a floor over water

extern int8_t* g_mapCells;       // cell codes; bytes of 128 and more are negative codes
extern int8_t* g_mapEventCells;  // event number of each cell, 0 none
extern int8_t* g_cellAttr;       // CellAttr of each cell
extern uint8_t* g_leaderTrail;   // trail codes written by the leader walker
extern uint8_t* g_eventTexts;    // EVENT_TEXT_BLOCK_COUNT blocks of EVENT_TEXT_BLOCK_SIZE

extern int32_t g_mapWidth;
extern int32_t g_mapHeight;
extern int32_t g_currentMap;  // 0..MAP_COUNT - 1; kept with the progress values
extern int32_t g_eventCount;  // event blocks of the current map, at most EVENT_TEXT_BLOCK_COUNT

// The task pool and the map buffers; 0 when either cannot be made.
int initMapData();
void shutdownMapData();
// Puts initMapData and shutdownMapData into the shell's hooks.
void registerMapDataHooks(ShellHooks& hooks);

// 1 when all five buffers exist (zero-filled); 0 with none of them.
int allocMapBuffers();
void clearMapBuffers();
void freeMapBuffers();

// Reads map g_currentMap of the pack into the layers and sets the map's
// size, encounter values and event count. 0 when the file is missing or the
// record does not fit its file or the buffers; the layers are then cleared,
// the event count is 0 and the size and encounter values keep their
// previous values.
int loadMapFromPack(const char* fileName);
// Loads the map and its event texts and places its event objects; on a
// failure shows the message of the step that failed (map or events, caption
// "error") and returns 0.
int loadMapAndEvents(const char* mapPackName, const char* eventPackName);
// g_currentMap := map, then loadMapAndEvents of the game's two packs.
int loadMap(int32_t map);
// One map of a pack as its record stores it, read without touching the
// loaded map: its size and every cell's attribute by the passability rule.
struct MapGrid {
  int32_t width = 0, height = 0;
  std::vector<int8_t> attributes;
};
// 0, quietly, when the pack cannot be read or the map's record does not fit.
int readMapGrid(const char* fileName, int32_t map, MapGrid& out);

// Cells whose event number is 1..73, at most EVENT_TEXT_BLOCK_COUNT.
int32_t countEventCells();
// Rewrites every cell's attribute from its code.
void buildPassability();
// The attribute of a cell code; codes without a rule of their own (46..127)
// take `carried`, the attribute of the last cell before them with one.
int8_t cellAttrOfCode(int8_t code, int8_t carried);
