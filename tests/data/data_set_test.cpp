// The data set the build writes: the packs agree with their sources through
// the dump, and the game starts on data.dat with every resource loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "dump.h"
#include "harness/harness.h"
#include "maps.h"
#include "render/resources.h"
#include "sound/sound.h"

using namespace databuild;

namespace {

std::string builtFile(const char* name) { return harness::readFile(std::string(NV_DATA_DIR) + "/" + name); }

// Parsed on the first call and then shared by the tests in this program. The lambda returns a
// value, so it uses EXPECT: gtest's ASSERT macros need a function that returns void. After a
// failed parse the tests still run, on whatever the parser left in the list.
const GlyphList& glyphList() {
  static const GlyphList list = [] {
    GlyphList glyphs;
    const std::string text = harness::readFile(std::string(NV_DATA_SOURCE_DIR) + "/font/glyphs.txt");
    std::string error;
    EXPECT_TRUE(parseGlyphList(text, glyphs, error)) << error;
    return glyphs;
  }();
  return list;
}

// Loaded once, like the glyph list, which it needs first; the call to glyphList() inside the
// lambda settles that order.
const MapSet& sources() {
  static const MapSet set = [] {
    MapSet s;
    std::string error;
    EXPECT_TRUE(loadMapSet(NV_DATA_SOURCE_DIR, glyphList(), s, error)) << error;
    return s;
  }();
  return set;
}

// Reads four bytes, lowest first: 10 01 00 00 in hex gives 272. The inner cast to uint8_t keeps a
// byte of 0x80 or more from sign-extending into the higher bits, and at() throws when the pack
// ends too early.
uint32_t u32(const std::string& f, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(f.at(at + i))) << (8 * i);
  return v;
}

// The dump's sections, split at the lines that begin with `marker`.
std::vector<std::string> sections(const std::string& dump, const std::string& marker) {
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 matches the marker at the start of the line and nowhere else. The
    // title line stays as the first line of its section, while lines before the first marker are
    // dropped.
    if (line.rfind(marker, 0) == 0) out.emplace_back();
    if (!out.empty()) out.back() += line + "\n";
  }
  return out;
}

TEST(DataSet, MapSourcesRoundTripThroughThePackAndTheDump) {
  const std::string pack = builtFile("mappack.dat");
  // The loops below index 0 to 22 without a check, so a wrong count has to end the test here.
  ASSERT_EQ(sources().maps.size(), 23u);
  for (int m = 0; m < 23; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const MapSource& src = sources().maps[static_cast<size_t>(m)];
    // The record where the offset table points.
    const size_t at = 92 + u32(pack, static_cast<size_t>(m) * 4);
    // A record is four 32-bit numbers (16 bytes), then the cells, then as many event bytes. A 5 x
    // 4 map has its cells at 16 and its events at 36. The 92 bytes before the records are the 23
    // offsets of 4 bytes, and the offsets count from the end of that table.
    const uint32_t cells = src.map.width * src.map.height;
    EXPECT_EQ(u32(pack, at), src.map.width);
    EXPECT_EQ(u32(pack, at + 4), src.map.height);
    EXPECT_EQ(u32(pack, at + 8), src.map.encounterKind);
    EXPECT_EQ(u32(pack, at + 12), src.map.encounterInterval);
    EXPECT_EQ(pack.substr(at + 16, cells), std::string(src.map.cells.begin(), src.map.cells.end()));
    EXPECT_EQ(pack.substr(at + 16 + cells, cells), std::string(src.map.events.begin(), src.map.events.end()));
  }
  // The dump prints each map as a map source again: the same grids, and a
  // source that reads back to the same map.
  std::string dump, error;
  // Filled by dumpMapPack with one event count per map; the event pack's dump takes the same list
  // as input.
  std::vector<int> counts;
  ASSERT_TRUE(dumpMapPack(pack, dump, counts, error)) << error;
  const auto maps = sections(dump, "/ mappack.dat map ");
  ASSERT_EQ(maps.size(), 23u);
  for (size_t m = 0; m < 23; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const MapSource& src = sources().maps[m];
    MapSource back;
    // The section goes in with its title line, so the dump's own '/' heading has to pass the
    // parser as part of a map source.
    ASSERT_TRUE(parseMapSource(maps[m], "dump", back, error)) << error;
    EXPECT_EQ(back.index, static_cast<int>(m));
    EXPECT_EQ(back.cellRows, src.cellRows);
    EXPECT_EQ(back.eventRows, src.eventRows);
    EXPECT_EQ(back.map.encounterKind, src.map.encounterKind);
    EXPECT_EQ(back.map.encounterInterval, src.map.encounterInterval);
    EXPECT_EQ(counts[m], src.eventCount);
  }
}

// The blocks of a stored text by the game's cleaning rules.
std::vector<std::string> cleanedBlocks(const std::string& text) {
  // One block is open from the start, and each '@' closes it and opens the next. "1,@2,@" gives
  // "1," and "2,", while a text without '@' gives no blocks.
  std::vector<std::string> blocks(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The skip stops on the line break and the loop's own step passes it. An '@' inside a comment
    // therefore does not cut the text.
    if (text[i] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text[i] == '@') {
      blocks.emplace_back();
    } else if (text[i] != '\n' && text[i] != '\r' && text[i] != ' ') {
      blocks.back() += text[i];
    }
  }
  // Drops the block left open after the last '@', along with any text in it.
  blocks.pop_back();
  return blocks;
}

TEST(DataSet, TheEventPackDecodesToTheSourceTexts) {
  const std::string pack = builtFile("epack.dat");
  std::string dump, mapDump, error;
  std::vector<int> counts;
  // The map pack is dumped first because dumpEventPack needs the event count of each map.
  ASSERT_TRUE(dumpMapPack(builtFile("mappack.dat"), mapDump, counts, error)) << error;
  ASSERT_TRUE(dumpEventPack(pack, counts, dump, error, &glyphList())) << error;
  const auto dumped = sections(dump, "/ epack.dat map ");
  ASSERT_EQ(dumped.size(), 23u);
  for (size_t m = 0; m < 23; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const size_t at = 92 + u32(pack, m * 4);
    const uint32_t size = u32(pack, at);
    // The size comes from the pack itself, so it is held to the game's limit before it is used as
    // a length.
    ASSERT_LE(size, 16000u);
    std::string text = pack.substr(at + 4, size);
    // Stored bytes are complements: '$' is 36 and is stored as 219. The same subtraction encodes
    // and decodes.
    for (char& c : text) c = static_cast<char>(255 - static_cast<uint8_t>(c));
    EXPECT_EQ(text, sources().texts[m].bytes);
    const auto blocks = cleanedBlocks(text);
    // Event numbers on the map and blocks in the text pair up by position, so the counts must
    // match before single blocks are compared.
    ASSERT_EQ(blocks.size(), static_cast<size_t>(sources().maps[m].eventCount));
    // The dump shows each block one command a line, closed by '@'.
    const auto events = sections(dumped[m], "/ event ");
    ASSERT_EQ(events.size(), blocks.size());
    for (size_t e = 0; e < blocks.size(); ++e) {
      std::string joined;
      std::istringstream in(events[e]);
      std::string line;
      std::getline(in, line);  // the section's title
      // Messages carry their text in a comment, which the game drops.
      while (std::getline(in, line) && line != "@") joined += line.substr(0, line.find("  / "));
      // A line without a comment is joined whole, since find returns npos and substr then takes
      // the rest. Events count from 1, hence e + 1.
      EXPECT_EQ(joined, blocks[e]) << "event " << e + 1;
    }
  }
  // Messages read as their text.
  EXPECT_NE(dumped[0].find("  / ようこそ、ノルヴェスタへ！|やじるしキーで　あるけます。\n"), std::string::npos)
      << dumped[0];
  // A new game relies on map 0's first event: an auto-run record guarded by
  // flag 0 that sets up the party and sets the flag; map 1 leads back.
  const auto map0 = cleanedBlocks(sources().texts[0].bytes);
  // The search is anchored at position 0, so the guard has to come before the $0 record and the
  // record before the first command.
  EXPECT_EQ(map0[0].rfind("$99,0,$0,#1,", 0), 0u) << map0[0];
  EXPECT_NE(map0[0].find("#2,0,"), std::string::npos);
  // The first number after #16 is the map to change to, here map 0.
  EXPECT_NE(cleanedBlocks(sources().texts[1].bytes)[0].find("#16,0,"), std::string::npos);
}

TEST(DataSet, TheArchiveHoldsEveryEntryInItsFormat) {
  std::string dump, error;
  ASSERT_TRUE(dumpArchive(builtFile("data.dat"), dump, error)) << error;
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line;
  // The dump's first line is not an entry; with it gone, lines[i] describes entry i.
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  // 2 large images, 25 tiles, 77 empty entries, 30 models and 29 sounds make 163. The check also
  // guards the unchecked indexing in has().
  ASSERT_EQ(lines.size(), 163u);
  auto has = [&lines](int entry, const std::string& what) {
    return lines[static_cast<size_t>(entry)].find(what) != std::string::npos;
  };
  EXPECT_TRUE(has(0, "png 2048x2048")) << lines[0];
  EXPECT_TRUE(has(1, "png 1024x1024")) << lines[1];
  for (int t = 0; t < 25; ++t) {
    // Wall tiles are twice as high as the others. Tile t is entry 2 + t, so tile 5 is entry 7.
    const bool wall = t == 5 || t == 6 || t == 14 || t == 15 || t == 16;
    EXPECT_TRUE(has(2 + t, wall ? "png 32x64" : "png 32x32")) << lines[static_cast<size_t>(2 + t)];
  }
  for (int e = 27; e < 104; ++e) EXPECT_TRUE(has(e, "empty"));  // the models name no texture
  for (int e = 104; e < 134; ++e) EXPECT_TRUE(has(e, "x text")) << lines[static_cast<size_t>(e)];
  for (int e = 134; e < 163; ++e) EXPECT_TRUE(has(e, "wav 22050 Hz 1 ch 16 bit")) << lines[static_cast<size_t>(e)];
}

TEST(DataSet, TheGameStartsWithEveryTextureModelAndSound) {
  harness::GameHarness h;
  const std::string archive = builtFile("data.dat");
  // The archive has to be in place before boot(), which loads the resources from it.
  h.writeFile("data.dat", std::vector<uint8_t>(archive.begin(), archive.end()));
  ASSERT_EQ(h.boot(), 1);
  // gtest evaluates the streamed part only on failure, so messages[0] is not touched when the list
  // is empty.
  ASSERT_TRUE(h.window.messages.empty()) << h.window.messages[0].text;
  auto size = [&h](platform::TextureHandle t) {
    // A handle with no recorded texture becomes "none", which makes a missing texture a failed
    // comparison and not a null access.
    const platform::RecordedTexture* r = h.graphics.texture(t);
    return r ? std::to_string(r->width) + "x" + std::to_string(r->height) : "none";
  };
  EXPECT_EQ(size(g_uiAtlas), "2048x2048");
  EXPECT_EQ(size(g_fontTexture), "1024x1024");
  for (int t = 0; t < TILE_TEXTURE_COUNT; ++t) EXPECT_NE(size(g_tileTextures[t]), "none") << t;
  // The models name no texture, so loading them must not add one.
  EXPECT_EQ(g_meshTextureCount, 0u);
  for (int id = 0; id < MESH_COUNT; ++id) {
    SCOPED_TRACE("model " + std::to_string(id));
    const MeshRecord& m = g_meshes[id];
    ASSERT_NE(m.mesh, 0u);
    // Feet on the ground; figures 1.5 to 2 tall, the chest lower.
    EXPECT_NEAR(m.boxMin[1], 0.0f, 1e-4f);
    // Model 28 is the chest.
    if (id == 28) EXPECT_LT(m.height, 1.0f);
    else EXPECT_TRUE(m.height >= 1.5f && m.height <= 2.0f) << m.height;
    for (uint32_t k = 0; k < m.materialCount; ++k) {
      const platform::Material& mat = m.materials[k];
      // Each material is opaque and has some emissive colour; one channel above 0 is enough if the
      // others are 0.
      EXPECT_EQ(mat.diffuse[3], 1.0f);
      EXPECT_GT(mat.emissive[0] + mat.emissive[1] + mat.emissive[2], 0.0f);
    }
  }
  for (int id = 0; id < SOUND_COUNT; ++id) EXPECT_NE(g_soundBuffers[id], 0u) << "sound " << id;
}

}  // namespace
