// The map pack and event pack of the data set, from data/maps/.
#pragma once

#include <string>
#include <vector>

#include "event_source.h"
#include "glyph_list.h"
#include "map_source.h"

namespace databuild {

struct MapSet {
  std::vector<MapSource> maps;    // by index, 23
  std::vector<EventText> texts;   // by index, as stored
};

// Reads and checks data/maps/<mm>_<name>.map and .evt for every map index;
// on failure the message names the source file and line.
bool loadMapSet(const std::string& sourceDir, const GlyphList& glyphs, MapSet& out, std::string& error);

// One map's pair of sources, checked against each other.
bool loadMapSources(const std::string& mapText, const std::string& mapFile, const std::string& eventSource,
                    const std::string& eventFile, const GlyphList& glyphs, MapSource& map,
                    EventText& text, std::string& error);

bool readTextFile(const std::string& path, std::string& out);

}  // namespace databuild
