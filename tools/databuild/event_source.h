// Event texts of data/maps/*.evt: the game's own script syntax ('@' ends an
// event's block, '/' starts a comment to the end of the line, blanks and
// line breaks vanish), with one authoring aid: {text} becomes the glyph codes
// of the text and its closing 0, "c1,c2,...,0,". The builder stores the
// expanded text in epack.dat and refuses texts the game would misread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glyph_list.h"

namespace databuild {

inline constexpr size_t kEventStagingSize = 16000;
inline constexpr size_t kEventBlockSize = 10240;
inline constexpr int kEventNumberDigits = 6;
inline constexpr size_t kEventLabelSize = 20;
inline constexpr int kGlyphLineCodes = 24;
inline constexpr uint32_t kGlyphCodeMax = 828;

// A text as stored (before complementing), with the source line of each
// byte for messages.
struct EventText {
  std::string bytes;
  std::vector<int> lines;
};

// Expands the {text} glyph lines of an event source. A blank in a text is the
// wide blank; every other character must be in the glyph list. Outside
// comments and texts only ASCII may stand.
bool expandEventSource(const std::string& source, const std::string& file, const GlyphList& glyphs,
                       EventText& out, std::string& error);

// One event block as the game decodes it.
struct DecodedBlock {
  std::string text;        // the cleaned bytes
  std::vector<int> lines;  // source line per cleaned byte (empty without lines)
  int firstLine = 0;       // line of the block's first stored byte
  bool ok = false;         // false: too long or past the staging area
};

// Decodes `count` blocks from a stored text (not complemented) by the game's
// rules: a staging area of 16000 bytes (zeros beyond the text read as 255),
// comments, line breaks and blanks dropped, '@' ending a block of at most
// 10239 bytes, the next block starting where the last one stopped.
std::vector<DecodedBlock> decodeEventBlocks(const std::string& stored, const std::vector<int>* lines,
                                            size_t count);

// The number of '@' blocks of a stored text.
size_t countEventBlocks(const std::string& stored);

// Checks a map's stored text against its event count: the size, the number
// of blocks, each block's length and the placement records and commands
// (numbers of at most 6 digits followed by ',', labels of 1..20 bytes that
// stand after their command, glyph lines of at most 24 codes, counts and
// indexes inside the game's tables). On success the decoded blocks are
// returned in `blocks`.
bool checkEventText(const EventText& text, const std::string& file, int eventCount,
                    std::vector<DecodedBlock>& blocks, std::string& error);

}  // namespace databuild
