// The data builder: writes the game's data set from the sources in data/.
// Usage: databuild <data source directory> <output directory>
//        databuild glyph-source <data source directory> <output directory>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "glyph_list.h"
#include "glyph_source.h"
#include "generators.h"
#include "maps.h"
#include "writers.h"

using databuild::Bytes;
using namespace databuild;

namespace {

// Reads font/glyphs.txt below the source directory and parses it into list. It prints the reason
// itself, so both modes of main just return 1 when it fails.
bool loadGlyphList(const std::string& sourceDir, databuild::GlyphList& list) {
  std::string text, error;
  const std::string path = sourceDir + "/font/glyphs.txt";
  if (!readTextFile(path, text)) {
    std::fprintf(stderr, "databuild: cannot read %s\n", path.c_str());
    return false;
  }
  if (!databuild::parseGlyphList(text, list, error)) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Succeeds only if every byte was written and the close worked too, since buffered data may not go
// out until fclose. The close comes first in the return so that the handle is released even after
// a short write. An empty byte list gives an empty file and counts as success.
bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "glyph-source") {
    databuild::GlyphList list;
    if (!loadGlyphList(args[1], list)) return 1;
    std::string error;
    databuild::GlyphSheet sheet;
    // The || skips the writing when the layout fails, so sheet.boxes is used only after a
    // successful layout, and error holds the reason of the step that failed.
    if (!databuild::layoutGlyphs(list, databuild::defaultFontPath(), sheet, error) ||
        !databuild::writeGlyphSources(list, sheet.boxes, args[2], error)) {
      std::fprintf(stderr, "databuild: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: databuild <data source directory> <output directory>\n"
                 "       databuild glyph-source <data source directory> <output directory>\n");
    return 2;
  }
  const std::string dir = args[1];
  databuild::GlyphList glyphs;
  databuild::MapSet mapSet;
  std::string error;
  // The glyph list comes first because the event texts are expanded with it.
  if (!loadGlyphList(args[0], glyphs)) return 1;
  if (!databuild::loadMapSet(args[0], glyphs, mapSet, error)) {
    std::fprintf(stderr, "databuild: %s\n", error.c_str());
    return 1;
  }
  std::vector<databuild::MapDef> maps;
  std::vector<std::string> texts;
  for (const auto& m : mapSet.maps) maps.push_back(m.map);
  for (const auto& t : mapSet.texts) texts.push_back(t.bytes);
  std::vector<Bytes> entries(163);
  entries[0] = makeInterfaceSheet(args[0]);
  entries[1] = makeFontSheet(args[0]);
  // An empty sheet means failure and ends the run before data.dat is opened.
  if (entries[0].empty() || entries[1].empty()) return 1;
  // Entry numbers are fixed: the sheets take 0 and 1, tiles start at 2, models at 104 and sounds
  // at 134, so model 5 lands in entry 109. A slot that no loop fills stays an empty entry.
  for (int i = 0; i < kTileCount; ++i) entries[static_cast<size_t>(2 + i)] = makeTile(i);
  for (int i = 0; i < kModelCount; ++i) entries[static_cast<size_t>(104 + i)] = makeModel(i);
  for (int i = 0; i < kSoundCount; ++i) entries[static_cast<size_t>(134 + i)] = makeSound(i);
  if (!writeFile(dir + "/data.dat", databuild::writeArchive(entries))) {
    std::fprintf(stderr, "databuild: cannot write %s/data.dat\n", dir.c_str());
    return 1;
  }
  for (const auto& [name, bytes] : {std::pair{"mappack.dat", databuild::writeMapPack(maps)},
                                    std::pair{"epack.dat", databuild::writeEventPack(texts)}})
    if (!writeFile(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "databuild: cannot write %s/%s\n", dir.c_str(), name);
      return 1;
    }
  return 0;
}
