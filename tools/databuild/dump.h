// Text dumps of the data set's files, for the datadump tool and the tests.
// Each reads its input with bounds checks and reports a damaged file.
#pragma once

#include <string>
#include <vector>

namespace databuild {

// The archive's entry table: index, size and the detected type of each entry.
bool dumpArchive(const std::string& file, std::string& out, std::string& error);
// Each map's header, cell grid and event grid in the map source form;
// `eventCounts` receives each map's event count.
bool dumpMapPack(const std::string& file, std::string& out, std::vector<int>& eventCounts,
                 std::string& error);
// Each map's event text, decoded by the game's rules, one block per event
// (`eventCounts` from the map pack, or empty: as many blocks as the text has).
bool dumpEventPack(const std::string& file, const std::vector<int>& eventCounts, std::string& out,
                   std::string& error);

}  // namespace databuild
