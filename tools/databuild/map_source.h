// Map sources of data/maps/*.map: a header, a grid of cell codes written
// with a legend of characters, and a grid of event numbers (see
// data/maps/README.md). The parser refuses what the game's map loader would
// misread, naming the file and line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers.h"

namespace databuild {

inline constexpr int kMapCount = 23;
inline constexpr uint32_t kMapCellsMax = 40000;
inline constexpr int kMapEventsMax = 24;
inline constexpr uint32_t kEncounterKindMax = 4;

// The map index list: index -> name; the source of map m is
// data/maps/<mm>_<name>.map with its event text in <mm>_<name>.evt.
extern const char* const kMapNames[kMapCount];
std::string mapSourceBaseName(int index);

struct LegendEntry {
  char symbol;
  uint8_t code;
  const char* meaning;
};
// The standard legend every map may use.
extern const std::vector<LegendEntry> kStandardLegend;
// The character of a code in the standard legend, or 0 when it has none.
char legendSymbolOf(uint8_t code);

// The character of an event number in the event grid ('.' for none), or 0
// when the number has none; and back (-1 for a character that is none).
char eventSymbolOf(uint8_t number);
int eventNumberOf(char symbol);

struct MapSource {
  int index = -1;
  std::string name;
  MapDef map;
  int eventCount = 0;  // cells with an event number; they run 1..eventCount
  std::vector<std::string> cellRows, eventRows;  // the grids as written
};

// Parses one map source; `file` names it in messages ("file:line: why").
bool parseMapSource(const std::string& text, const std::string& file, MapSource& out,
                    std::string& error);

// The source text of a map (the inverse of parseMapSource, with the standard
// legend and a `legend` line for any code outside it).
std::string formatMapSource(int index, const MapDef& map);

}  // namespace databuild
