/*
 * Turns the text of one map into a checked map and back. Parsing runs in two passes: the first
 * walks the lines and collects header values, extra legend entries and raw grid rows; the second
 * turns the rows into cell codes and event numbers, once the whole legend is known. Line indexes
 * are kept beside the rows so that the second pass can still name the source line. Writing goes
 * the other way and picks symbols for codes the standard legend lacks. The name table and the
 * standard legend serve both directions.
 */
#include "map_source.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace databuild {

const char* const kMapNames[kMapCount] = {
    "sougen1",  "tower1_1", "tower1_2", "tower1_3", "tower1_4", "sougen2",  "tower2_1", "tower2_2",
    "tower2_3", "kage1",    "kage2",    "kage3",    "kage4",    "kage5",    "sougen3",  "ashu_1f",
    "ashu_2f",  "ashu_b1f", "ashu_b2f", "yami_b1f", "yami_b2f", "yami_b3f", "tower4"};

// The index is not checked here, so callers must pass 0..22. Index 1 gives "01_tower1_1".
std::string mapSourceBaseName(int index) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d_%s", index, kMapNames[index]);
  return buf;
}

const std::vector<LegendEntry> kStandardLegend = {
    {'_', 0, "black floor"},
    {':', 1, "soil"},
    {',', 2, "grass"},
    {'.', 3, "stone floor"},
    {'w', 5, "shallows"},
    {'=', 6, "paved floor"},
    {'H', 11, "stairs"},
    {'U', 12, "stairs up"},
    {'D', 13, "stairs down"},
    {'^', 15, "mountain (raised, blocked)"},
    {'T', 16, "tower wall (raised, blocked)"},
    {'#', 17, "white wall (raised, blocked)"},
    {'B', 18, "black wall (raised, blocked)"},
    {'x', 19, "barrier: looks like floor, blocked"},
    {'~', 45, "water"},
    {'+', 46, "bridge: floor over water; takes the passability of the cell before it in row order"},
};

char legendSymbolOf(uint8_t code) {
  for (const LegendEntry& e : kStandardLegend)
    if (e.code == code) return e.symbol;
  return 0;
}

// Numbers above 9 go on with letters: 10 is 'A', 24 is 'O' and 35 is 'Z'.
char eventSymbolOf(uint8_t number) {
  if (number == 0) return '.';
  if (number <= 9) return static_cast<char>('0' + number);
  if (number <= 35) return static_cast<char>('A' + number - 10);
  return 0;
}

// '0' is refused like any other stray character, since no event is written '.'; 'C' gives 2 + 10 =
// 12.
int eventNumberOf(char symbol) {
  if (symbol == '.') return 0;
  if (symbol >= '1' && symbol <= '9') return symbol - '0';
  if (symbol >= 'A' && symbol <= 'Z') return symbol - 'A' + 10;
  return -1;
}

namespace {

// At most nine digits keeps the value at or below 999999999, so the sum cannot overflow 32 bits.
// Signs are refused like any other non-digit. After a failure out may hold the digits read so far:
// "12x" leaves 12.
bool parseUnsigned(const std::string& word, uint32_t& out) {
  if (word.empty() || word.size() > 9) return false;
  out = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

}  // namespace

bool parseMapSource(const std::string& text, const std::string& file, MapSource& out,
                    std::string& error) {
  out = MapSource{};
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      // A carriage return left by a CRLF file would otherwise count as one more character of a
      // grid row and fail the width check.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  size_t at = 0;  // index of the line being read
  auto fail = [&](size_t lineIndex, const std::string& why) {
    error = file + ":" + std::to_string(lineIndex + 1) + ": " + why;
    return false;
  };
  // A legend line may give a standard symbol another code for this file; ownLegend stops the same
  // symbol from being given a code twice.
  std::map<char, uint8_t> legend;
  for (const LegendEntry& e : kStandardLegend) legend[e.symbol] = e.code;
  bool haveMap = false, haveSize = false, haveEncounter = false;
  std::map<char, size_t> ownLegend;  // symbol -> line, for the legend lines of this file
  uint32_t width = 0, height = 0;

  // Reads `height` grid rows after a section line.
  auto readGrid = [&](std::vector<std::string>& rows, std::vector<size_t>& rowLines) {
    // Rows are taken as they stand: blank lines and comments are not skipped here, and the width
    // is counted in bytes. The line index goes into rowLines for the messages of the second pass.
    while (rows.size() < height) {
      if (at >= lines.size()) return fail(lines.size() - 1, "the grid ends after " +
                                          std::to_string(rows.size()) + " of " +
                                          std::to_string(height) + " rows");
      const std::string& row = lines[at];
      if (row.size() != width)
        return fail(at, "a row of " + std::to_string(row.size()) + " characters; the map is " +
                            std::to_string(width) + " wide");
      rows.push_back(row);
      rowLines.push_back(at);
      ++at;
    }
    return true;
  };

  std::vector<size_t> cellLines, eventLines;
  bool haveCells = false, haveEvents = false;
  for (; at < lines.size();) {
    const std::string& line = lines[at];
    const auto w = words(line);
    if (w.empty() || w[0][0] == '/') {
      ++at;
      continue;
    }
    // Step past the line now, so that readGrid starts on the row below it; here keeps the position
    // for messages.
    const size_t here = at++;
    if (w[0] == "map") {
      uint32_t index = 0;
      if (haveMap || w.size() != 3 || !parseUnsigned(w[1], index))
        return fail(here, "expected one line 'map <index> <name>'");
      if (index >= kMapCount) return fail(here, "map index outside 0..22");
      if (w[2] != kMapNames[index])
        return fail(here, "map " + std::to_string(index) + " is named " + kMapNames[index]);
      out.index = static_cast<int>(index);
      out.name = w[2];
      haveMap = true;
    } else if (w[0] == "size") {
      if (haveSize || w.size() != 3 || !parseUnsigned(w[1], width) || !parseUnsigned(w[2], height))
        return fail(here, "expected one line 'size <width> <height>'");
      if (width == 0 || height == 0) return fail(here, "a map needs a width and height of 1 or more");
      // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the
      // limit.
      if (static_cast<uint64_t>(width) * height > kMapCellsMax)
        return fail(here, "the map has " + std::to_string(static_cast<uint64_t>(width) * height) +
                              " cells; the game holds at most 40000");
      haveSize = true;
    } else if (w[0] == "encounter") {
      if (haveEncounter || w.size() != 3 || !parseUnsigned(w[1], out.map.encounterKind) ||
          !parseUnsigned(w[2], out.map.encounterInterval))
        return fail(here, "expected one line 'encounter <kind> <interval>'");
      if (out.map.encounterKind > kEncounterKindMax)
        return fail(here, "encounter kind outside 0..4 (no monster group)");
      // Kind 0 means no random battles, so only then may the interval be 0.
      if (out.map.encounterKind > 0 && out.map.encounterInterval == 0)
        return fail(here, "a map with random battles needs an interval of 1 or more");
      haveEncounter = true;
    } else if (w[0] == "legend") {
      uint32_t code = 0;
      // An events grid may come before a legend line, as event symbols do not use the legend.
      if (haveCells || w.size() != 3 || w[1].size() != 1 || !parseUnsigned(w[2], code) || code > 255)
        return fail(here, "expected 'legend <character> <code 0..255>' before the cells");
      const char symbol = w[1][0];
      if (symbol == '/' || ownLegend.count(symbol))
        return fail(here, std::string("the character '") + symbol + "' cannot be given a code here");
      ownLegend[symbol] = here;
      legend[symbol] = static_cast<uint8_t>(code);
    } else if (w[0] == "cells" || w[0] == "events") {
      if (w.size() != 1) return fail(here, "nothing may follow '" + w[0] + "' on its line");
      if (!haveMap || !haveSize || !haveEncounter)
        return fail(here, "the 'map', 'size' and 'encounter' lines come before the grids");
      const bool cells = w[0] == "cells";
      // A second grid would find its rows already full and read nothing, leaving its own rows to
      // be taken for header lines.
      if (cells ? haveCells : haveEvents) return fail(here, "a second '" + w[0] + "' grid");
      if (!readGrid(cells ? out.cellRows : out.eventRows, cells ? cellLines : eventLines))
        return false;
      (cells ? haveCells : haveEvents) = true;
    } else {
      return fail(here, "unknown line '" + w[0] + "'");
    }
  }
  if (!haveCells || !haveEvents)
    return fail(lines.empty() ? 0 : lines.size() - 1, "a map source needs a 'cells' and an 'events' grid");

  // The encounter values were parsed straight into this map, so it must not be reset here; only
  // the size and the two layers are set.
  MapDef& m = out.map;
  m.width = width;
  m.height = height;
  m.cells.assign(static_cast<size_t>(width) * height, 0);
  m.events.assign(static_cast<size_t>(width) * height, 0);
  // Keyed by number, so the gap check below can walk the events from the lowest up.
  std::map<int, std::pair<size_t, size_t>> eventAt;  // number -> line, column
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t c = 0; c < width; ++c) {
      const size_t i = static_cast<size_t>(r) * width + c;
      const char sym = out.cellRows[r][c];
      const auto it = legend.find(sym);
      auto cellFail = [&](size_t lineIndex, const std::string& why) {
        return fail(lineIndex, "column " + std::to_string(c + 1) + ": " + why);
      };
      if (it == legend.end())
        return cellFail(cellLines[r], std::string("the character '") + sym + "' is not in the legend");
      const uint8_t code = it->second;
      m.cells[i] = code;
      // Walkers rely on enclosed maps; the edge cell also gives the codes
      // 46..127 that follow it a passability to take.
      const bool edge = r == 0 || c == 0 || r + 1 == height || c + 1 == width;
      // For example '#' (17) and '~' (45) pass on the edge, while '.' (3) and '+' (46) fail.
      if (edge && (code < 15 || code > 45))
        return cellFail(cellLines[r], "a walkable cell on the map's edge (the edge must be blocked or water)");
      const char esym = out.eventRows[r][c];
      const int n = eventNumberOf(esym);
      if (n < 0)
        return cellFail(eventLines[r], std::string("the character '") + esym +
                                           "' is no event number (. 1-9 A-Z)");
      m.events[i] = static_cast<uint8_t>(n);
      if (n == 0) continue;
      if (eventAt.count(n))
        return cellFail(eventLines[r], "event " + std::to_string(n) + " is already on line " +
                                           std::to_string(eventAt[n].first + 1) +
                                           "; an event number belongs to one cell");
      eventAt[n] = {eventLines[r], c};
    }
  }
  out.eventCount = static_cast<int>(eventAt.size());
  if (out.eventCount > kMapEventsMax)
    return fail(eventLines.back(), "the map has " + std::to_string(out.eventCount) +
                                       " events; the game holds at most 24");
  // The numbers are unique and above 0 here, so matching them in order against 1, 2, 3 and on
  // proves there is no gap. Events 1, 2 and 4 stop at 4, where 3 was expected.
  int expected = 1;
  for (const auto& [n, where] : eventAt) {
    if (n != expected)
      return fail(where.first, "event " + std::to_string(n) + " without event " +
                                   std::to_string(expected) + ": the events run 1.." +
                                   std::to_string(out.eventCount));
    ++expected;
  }
  return true;
}

// Writes in an order the parser accepts: header, legend lines, then the two grids. An index
// outside the name table prints "?" as the name instead of reading past the table.
std::string formatMapSource(int index, const MapDef& map) {
  std::string s = "map " + std::to_string(index) + " " +
                  (index >= 0 && index < kMapCount ? kMapNames[index] : "?") + "\n";
  s += "size " + std::to_string(map.width) + " " + std::to_string(map.height) + "\n";
  s += "encounter " + std::to_string(map.encounterKind) + " " + std::to_string(map.encounterInterval) + "\n";
  // Codes outside the standard legend get symbols of their own.
  std::map<uint8_t, char> symbolOf;
  for (const LegendEntry& e : kStandardLegend) symbolOf[e.code] = e.symbol;
  std::set<char> used;
  for (const auto& [code, sym] : symbolOf) used.insert(sym);
  const std::string spare = "abcdefghijklmnopqrstuvyzACEFGIJKLMNOPQRSVWXYZ0123456789!$%&*;<>?@[]`{|}";
  size_t nextSpare = 0;
  const size_t cells = std::min(map.cells.size(), static_cast<size_t>(map.width) * map.height);
  // A code without a symbol gets a spare one on first sight, and its legend line is written at
  // once, ahead of the grids. If the first such code is 7, it becomes 'a' and the next new one
  // 'b'.
  for (size_t i = 0; i < cells; ++i) {
    const uint8_t code = map.cells[i];
    if (symbolOf.count(code)) continue;
    while (nextSpare < spare.size() && used.count(spare[nextSpare])) ++nextSpare;
    const char sym = nextSpare < spare.size() ? spare[nextSpare++] : '?';
    symbolOf[code] = sym;
    used.insert(sym);
    s += std::string("legend ") + sym + " " + std::to_string(code) + "\n";
  }
  auto grid = [&](const char* title, const Bytes& layer, bool events) {
    s += std::string(title) + "\n";
    for (uint32_t r = 0; r < map.height; ++r) {
      std::string row;
      for (uint32_t c = 0; c < map.width; ++c) {
        const size_t i = static_cast<size_t>(r) * map.width + c;
        // A layer shorter than width * height is filled out with 0, which prints as '_' for cells
        // and '.' for events.
        const uint8_t v = i < layer.size() ? layer[i] : 0;
        const char sym = events ? eventSymbolOf(v) : symbolOf[v];
        // An event number above 35 has no symbol and prints as '?', which the parser refuses in
        // the events grid.
        row += sym ? sym : '?';
      }
      s += row + "\n";
    }
  };
  grid("cells", map.cells, false);
  grid("events", map.events, true);
  return s;
}

}  // namespace databuild
