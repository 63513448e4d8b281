// Text dumps of the data set's files, for the datadump tool and the tests.
// Each reads its input with bounds checks and reports a damaged file.
#pragma once

#include <string>
#include <vector>

namespace databuild {

struct GlyphList;

// The archive's entry table: index, size and the detected type of each entry.
bool dumpArchive(const std::string& file, std::string& out, std::string& error);
// Each map's header, cell grid and event grid in the map source form;
// `eventCounts` receives each map's event count.
bool dumpMapPack(const std::string& file, std::string& out, std::vector<int>& eventCounts,
                 std::string& error);
// Each map's event text, decoded by the game's rules, one block per event
// and one command a line (`eventCounts` from the map pack, or empty: as many
// blocks as the text has). With the glyph list, each message and question
// line is also shown as its text in a comment behind its command.
bool dumpEventPack(const std::string& file, const std::vector<int>& eventCounts, std::string& out,
                   std::string& error, const GlyphList* glyphs = nullptr);

}  // namespace databuild
