// Prints the game's data files as text: the archive's entry table, each map
// of the map pack and each map's decoded event text.
// Usage: datadump [--glyphs <glyphs.txt>] <file>...
//        (data.dat, mappack.dat, epack.dat; the kind is taken from the file
//        name; a map pack given before the event pack supplies each map's
//        event count; the glyph list, by default the data set's own, shows
//        messages as text)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dump.h"
#include "glyph_list.h"
#include "maps.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: datadump <data.dat | mappack.dat | epack.dat>...\n");
    return 2;
  }
  std::string glyphPath = NV_GLYPH_LIST;
  int first = 1;
  if (argc > 3 && std::string(argv[1]) == "--glyphs") {
    glyphPath = argv[2];
    first = 3;
  }
  databuild::GlyphList glyphs;
  std::string glyphText, glyphError;
  const bool haveGlyphs = databuild::readTextFile(glyphPath, glyphText) &&
                          databuild::parseGlyphList(glyphText, glyphs, glyphError);
  if (!haveGlyphs)
    std::fprintf(stderr, "datadump: no glyph list (%s%s%s): messages shown as codes\n", glyphPath.c_str(),
                 glyphError.empty() ? "" : ": ", glyphError.c_str());
  std::vector<int> eventCounts;
  int status = 0;
  for (int i = first; i < argc; ++i) {
    const std::string path = argv[i];
    std::string bytes;
    if (!databuild::readTextFile(path, bytes)) {
      std::fprintf(stderr, "datadump: cannot read %s\n", path.c_str());
      status = 1;
      continue;
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::string out, error;
    bool ok;
    if (name.find("mappack") != std::string::npos) ok = databuild::dumpMapPack(bytes, out, eventCounts, error);
    else if (name.find("epack") != std::string::npos) ok = databuild::dumpEventPack(bytes, eventCounts, out, error, haveGlyphs ? &glyphs : nullptr);
    else ok = databuild::dumpArchive(bytes, out, error);
    std::fputs(out.c_str(), stdout);
    if (!ok) {
      std::fprintf(stderr, "datadump: %s: %s\n", path.c_str(), error.c_str());
      status = 1;
    }
  }
  return status;
}
