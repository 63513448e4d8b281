/*
 * Turns three packed data files, each held whole in a string, into readable text listings. Each
 * file starts with a table of 32-bit offsets counted from the end of that table; the dumpers
 * follow them, check the bounds and append what they find to the output. A damaged entry gets a
 * note and the loop goes on, so one call reports all it can and then returns false with an error.
 * The map dump also yields the event count of each map, which the event dump can take to know how
 * many blocks to decode, so it has to run first when those counts are wanted.
 */
#include "dump.h"

#include "glyph_list.h"

#include <cstdint>
#include <cstring>

#include "event_source.h"
#include "glyph_list.h"
#include "map_source.h"

namespace databuild {

namespace {

// Reads a little-endian word byte by byte, so host byte order and alignment do not matter. When it
// returns false, v is unchanged.
bool u32At(const std::string& f, size_t at, uint32_t& v) {
  // Subtracting after the first test avoids at + 4, which could wrap for a huge offset. In a file
  // of 10 bytes, offset 6 passes and 7 fails.
  if (at > f.size() || f.size() - at < 4) return false;
  v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(f[at + i])) << (8 * i);
  return true;
}
// Big-endian, as PNG stores its sizes. It checks no bounds: the caller must ensure that four bytes
// exist at the offset.
uint32_t be32(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(f[at + i]);
  return v;
}

// The tests run in ascending order, so each limit is the last index of its group: tiles are 2 to
// 26, model textures 27 to 103, models 104 to 133.
const char* entryRole(int i) {
  if (i == 0) return "interface sheet";
  if (i == 1) return "font sheet";
  if (i <= 26) return "tile";
  if (i <= 103) return "model texture";
  if (i <= 133) return "model";
  return "sound";
}

std::string entryType(const std::string& e) {
  auto starts = [&e](const char* magic, size_t n) { return e.size() >= n && std::memcmp(e.data(), magic, n) == 0; };
  if (e.empty()) return "empty";
  // Width and height occupy bytes 16 to 23, hence the 24. A PNG cut shorter than that ends up as
  // unknown.
  if (starts("\x89PNG\r\n\x1a\n", 8) && e.size() >= 24)
    return "png " + std::to_string(be32(e, 16)) + "x" + std::to_string(be32(e, 20));
  if (starts("BM", 2)) return "bmp";
  if (starts("\xff\xd8", 2)) return "jpeg";
  if (starts("DDS ", 4)) return "dds";
  if (starts("xof ", 4)) return e.size() >= 12 && e.compare(8, 4, "txt ") == 0 ? "x text" : "x";
  if (starts("RIFF", 4) && e.size() >= 12 && e.compare(8, 4, "WAVE") == 0) {
    // The first fmt and data chunks give the format and the length.
    uint32_t rate = 0, dataBytes = 0, bytesPerSecond = 0;
    uint16_t channels = 0, bits = 0;
    // Walks the chunks after the 12-byte RIFF header; each has a 4-byte id and a 4-byte size
    // before its body.
    for (size_t at = 12; at + 8 <= e.size();) {
      uint32_t size = 0;
      u32At(e, at + 4, size);
      const std::string id = e.substr(at, 4);
      if (id == "fmt " && size >= 16 && at + 8 + 16 <= e.size()) {
        channels = static_cast<uint16_t>(static_cast<uint8_t>(e[at + 10]) | static_cast<uint8_t>(e[at + 11]) << 8);
        u32At(e, at + 12, rate);
        u32At(e, at + 16, bytesPerSecond);
        bits = static_cast<uint16_t>(static_cast<uint8_t>(e[at + 22]) | static_cast<uint8_t>(e[at + 23]) << 8);
      } else if (id == "data") {
        dataBytes = size;
      }
      // A size larger than the entry is damage; stopping here keeps it from being used to advance
      // the position.
      if (size > e.size()) break;
      // Chunks are padded to an even length: a size of 5 advances by 8 + 6 = 14.
      at += 8 + ((static_cast<size_t>(size) + 1) & ~static_cast<size_t>(1));
    }
    char buf[96];
    // The length is the data size divided by the bytes per second, so 88200 bytes at 44100 per
    // second print as 2.00 s. Without a usable fmt chunk the divisor is 0 and 0.00 is printed.
    std::snprintf(buf, sizeof buf, "wav %u Hz %u ch %u bit %.2f s", rate, channels, bits,
                  bytesPerSecond ? static_cast<double>(dataBytes) / bytesPerSecond : 0.0);
    return buf;
  }
  return "unknown";
}

}  // namespace

bool dumpArchive(const std::string& file, std::string& out, std::string& error) {
  constexpr int kEntries = 163;
  constexpr size_t kTable = kEntries * 4;
  if (file.size() < kTable) {
    error = "shorter than the 652-byte entry table";
    return false;
  }
  out += "data.dat: " + std::to_string(kEntries) + " entries\n";
  bool ok = true;
  for (int i = 0; i < kEntries; ++i) {
    uint32_t offset = 0, size = 0;
    u32At(file, static_cast<size_t>(i) * 4, offset);
    // Offset 0 therefore means byte 652, just after the table.
    const size_t at = kTable + offset;
    char head[64];
    std::snprintf(head, sizeof head, "%4d %-15s ", i, entryRole(i));
    // The order matters: once the size word has been read, at + 4 is within the file and the
    // subtraction cannot go below zero.
    if (!u32At(file, at, size) || file.size() - at - 4 < size) {
      out += std::string(head) + "outside the file\n";
      ok = false;
      continue;
    }
    out += std::string(head) + std::to_string(size) + " bytes, " + entryType(file.substr(at + 4, size)) + "\n";
  }
  if (!ok) error = "entries lie outside the file";
  return ok;
}

bool dumpMapPack(const std::string& file, std::string& out, std::vector<int>& eventCounts,
                 std::string& error) {
  // Reset before any check, so a map whose record is damaged keeps a count of 0.
  eventCounts.assign(kMapCount, 0);
  constexpr size_t kTable = kMapCount * 4;
  if (file.size() < kTable) {
    error = "shorter than the 92-byte offset table";
    return false;
  }
  bool ok = true;
  for (int m = 0; m < kMapCount; ++m) {
    uint32_t offset = 0;
    u32At(file, static_cast<size_t>(m) * 4, offset);
    const size_t at = kTable + offset;
    MapDef d;
    out += "/ mappack.dat map " + std::to_string(m) + " at byte " + std::to_string(at) + "\n";
    if (!u32At(file, at, d.width) || !u32At(file, at + 4, d.height) ||
        !u32At(file, at + 8, d.encounterKind) || !u32At(file, at + 12, d.encounterInterval)) {
      out += "/ the record lies outside the file\n\n";
      ok = false;
      continue;
    }
    // Multiplied in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
    const uint64_t cells = static_cast<uint64_t>(d.width) * d.height;
    // Two layers of one byte a cell follow the 16-byte header, first the cells and then the
    // events.
    if (cells > kMapCellsMax || file.size() - (at + 16) < 2 * cells) {
      out += "/ " + std::to_string(d.width) + " x " + std::to_string(d.height) +
             (cells > kMapCellsMax ? " cells: more than the game holds\n\n" : " cells: the file ends inside the layers\n\n");
      ok = false;
      continue;
    }
    d.cells.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 16),
                   file.begin() + static_cast<std::ptrdiff_t>(at + 16 + cells));
    d.events.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 16 + cells),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 16 + 2 * cells));
    // Only values 1 to 73 count as events; 0, 74 and bytes from 128 up do not.
    int count = 0;
    for (uint8_t e : d.events)
      if (static_cast<int8_t>(e) > 0 && e < 74) ++count;
    eventCounts[static_cast<size_t>(m)] = count;
    out += "/ " + std::to_string(count) + " events\n" + formatMapSource(m, d) + "\n";
  }
  if (!ok) error = "some map records are damaged";
  return ok;
}

namespace {

// The text of the glyph lines a message (#5) or question (#6) command holds,
// "|" between lines; "" for any other command or a code not in the list.
std::string glyphLinesOf(const std::string& command, const GlyphList& glyphs) {
  std::vector<uint32_t> numbers;
  size_t p = 1;  // after the '#'
  while (p < command.size()) {
    uint32_t v = 0;
    int digits = 0;
    // Six digits at most keep the value far below the 32-bit limit. An empty field between commas
    // is stored as 0.
    while (p < command.size() && command[p] >= '0' && command[p] <= '9' && digits < 6) {
      v = v * 10 + static_cast<uint32_t>(command[p++] - '0');
      ++digits;
    }
    if (digits == 0 && p < command.size() && command[p] != ',') break;  // a label
    numbers.push_back(v);
    ++p;
  }
  if (numbers.empty() || (numbers[0] != 5 && numbers[0] != 6)) return "";
  // #5 gives its line count before the glyphs, while #6 starts with them at once and has three
  // lines. "#5,2,7,0,9,0" thus reads code 7, a bar, then code 9.
  size_t at = numbers[0] == 5 ? 2 : 1;
  const size_t lines = numbers[0] == 5 ? (numbers.size() > 1 ? numbers[1] : 0) : 3;
  std::string text;
  for (size_t l = 0; l < lines && l < 3; ++l) {
    if (l) text += "|";
    for (; at < numbers.size() && numbers[at] != 0; ++at) {
      const uint32_t code = numbers[at];
      // Expects code n at index n - 1 of the list. One code that does not fit drops the whole
      // text, so no partial reading is shown.
      if (code == 0 || code > glyphs.entries.size() || glyphs.entries[code - 1].code != code) return "";
      text += encodeUtf8(glyphs.entries[code - 1].character);
    }
    ++at;  // the line's 0
  }
  return text;
}

}  // namespace

// Without a glyph list the commands are printed with no text beside them.
bool dumpEventPack(const std::string& file, const std::vector<int>& eventCounts, std::string& out,
                   std::string& error, const GlyphList* glyphs) {
  constexpr size_t kTable = kMapCount * 4;
  if (file.size() < kTable) {
    error = "shorter than the 92-byte offset table";
    return false;
  }
  bool ok = true;
  for (int m = 0; m < kMapCount; ++m) {
    uint32_t offset = 0, size = 0;
    u32At(file, static_cast<size_t>(m) * 4, offset);
    const size_t at = kTable + offset;
    out += "/ epack.dat map " + std::to_string(m) + " " + kMapNames[m];
    if (!u32At(file, at, size) || size > kEventStagingSize) {
      // Reads the size again only to tell the two failures apart in the note.
      out += !u32At(file, at, size) ? ": the size lies outside the file\n\n" : ": more than 16000 bytes\n\n";
      ok = false;
      continue;
    }
    // A short file leaves the rest of the staging area zero, as in the game.
    std::string text = file.substr(at + 4, size);
    // The bytes are stored as their complement to 255: 'A', 65, is stored as 190.
    for (char& c : text) c = static_cast<char>(255 - static_cast<uint8_t>(c));
    // Falls back to counting the blocks in the text itself when the caller passed no count for
    // this map.
    const size_t count = m < static_cast<int>(eventCounts.size()) ? static_cast<size_t>(eventCounts[static_cast<size_t>(m)])
                                                                   : countEventBlocks(text);
    out += ": " + std::to_string(size) + " bytes, " + std::to_string(count) + " events\n";
    const auto blocks = decodeEventBlocks(text, nullptr, count);
    for (size_t b = 0; b < blocks.size(); ++b) {
      out += "/ event " + std::to_string(b + 1) + (blocks[b].ok ? "" : " (too long: the game refuses it)") + "\n";
      // One command a line.
      std::string line;
      auto endLine = [&] {
        const std::string shown = glyphs ? glyphLinesOf(line, *glyphs) : "";
        out += line + (shown.empty() ? "" : "  / " + shown) + "\n";
        line.clear();
      };
      for (char c : blocks[b].text) {
        // A '#' starts the next command, so the one collected so far is written first. The last
        // command has no '#' after it and is written after the loop.
        if (c == '#' && !line.empty()) endLine();
        line += c;
      }
      if (!line.empty()) endLine();
      out += "@\n";
      // An overlong block is still listed in full, but makes the result false.
      if (!blocks[b].ok) ok = false;
    }
    out += "\n";
  }
  if (!ok) error = "some event texts are damaged";
  return ok;
}

}  // namespace databuild
