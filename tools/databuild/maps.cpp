/*
 * Loads the map and event sources from disk, one pair of files per map index, and checks each pair
 * against each other. The map is parsed, the event text is expanded with the glyph list, and the
 * results are appended in index order. The first failure ends the load with a message.
 */
#include "maps.h"

#include <cstdio>

namespace databuild {

// Binary mode keeps the bytes as stored, so carriage returns reach the parsers.
bool readTextFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The map is parsed first because the text check needs its eventCount. The decoded blocks are
// dropped after the check.
bool loadMapSources(const std::string& mapText, const std::string& mapFile, const std::string& eventSource,
                    const std::string& eventFile, const GlyphList& glyphs, MapSource& map,
                    EventText& text, std::string& error) {
  if (!parseMapSource(mapText, mapFile, map, error)) return false;
  if (!expandEventSource(eventSource, eventFile, glyphs, text, error)) return false;
  std::vector<DecodedBlock> blocks;
  return checkEventText(text, eventFile, map.eventCount, blocks, error);
}

bool loadMapSet(const std::string& sourceDir, const GlyphList& glyphs, MapSet& out, std::string& error) {
  out = MapSet{};
  for (int m = 0; m < kMapCount; ++m) {
    const std::string base = sourceDir + "/maps/" + mapSourceBaseName(m);
    std::string mapText, eventSource;
    for (const auto& [name, text] : {std::pair{base + ".map", &mapText}, std::pair{base + ".evt", &eventSource}})
      if (!readTextFile(name, *text)) {
        error = "cannot read " + name;
        return false;
      }
    MapSource map;
    EventText text;
    if (!loadMapSources(mapText, base + ".map", eventSource, base + ".evt", glyphs, map, text, error))
      return false;
    // The file name picks the index, so the header must agree, or out.maps[m] would hold a
    // different map.
    if (map.index != m) {
      error = base + ".map: the file of map " + std::to_string(m) + " holds map " + std::to_string(map.index);
      return false;
    }
    out.maps.push_back(std::move(map));
    out.texts.push_back(std::move(text));
  }
  return true;
}

}  // namespace databuild
