/*
 * Turns an authored event source into the bytes the data set stores, and replays the game's
 * reading of such bytes to refuse what would be misread. expandEventSource yields the bytes with a
 * source line for each one. checkEventText takes that pair, tests size, block count and trailing
 * text, then has decodeEventBlocks strip the blocks and runs a BlockChecker over them. Line
 * numbers travel with the bytes through both stages, so a complaint about a cleaned block still
 * points at the authored line. Checking stops at the first fault.
 */
#include "event_source.h"

#include <functional>

namespace databuild {

// With A at code 5 and B at code 12, {AB} becomes "5,12,0,"; bytes outside texts are copied
// unchanged. On failure `out` keeps what was expanded up to the fault, so it is usable only after
// true.
bool expandEventSource(const std::string& source, const std::string& file, const GlyphList& glyphs,
                       EventText& out, std::string& error) {
  out = EventText{};
  int line = 1;
  // Each byte goes out together with its line; checkEventText indexes `lines` by byte position, so
  // the two must stay equally long.
  auto put = [&](char c) {
    out.bytes += c;
    out.lines.push_back(line);
  };
  auto fail = [&](int at, const std::string& why) {
    error = file + ":" + std::to_string(at) + ": " + why;
    return false;
  };
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '/') {  // a comment, kept as written: the game drops it
      for (; i < source.size() && source[i] != '\n'; ++i) put(source[i]);
      if (i < source.size()) {
        put('\n');
        ++line;
      }
      continue;
    }
    if (c == '{') {
      // Whichever comes first decides: a line break before the '}' means the text was left open,
      // so a forgotten brace cannot swallow the following lines.
      const size_t end = source.find_first_of("}\n", i + 1);
      if (end == std::string::npos || source[end] != '}')
        return fail(line, "a text opened with '{' is not closed on its line");
      std::u32string chars;
      if (!decodeUtf8(source.substr(i + 1, end - i - 1), chars))
        return fail(line, "the text is not valid UTF-8");
      if (chars.size() > static_cast<size_t>(kGlyphLineCodes))
        return fail(line, "a text of " + std::to_string(chars.size()) +
                              " characters; a glyph line holds at most 24");
      for (char32_t ch : chars) {
        const auto it = glyphs.codeOf.find(ch == U' ' ? U'\u3000' : ch);
        if (it == glyphs.codeOf.end())
          return fail(line, "the character '" + encodeUtf8(ch) + "' is not in data/font/glyphs.txt");
        for (char d : std::to_string(it->second)) put(d);
        put(',');
      }
      // The 0 ends the glyph line for the reader, so even an empty {} yields "0,".
      put('0');
      put(',');
      i = end;
      continue;
    }
    if (c == '}') return fail(line, "a '}' without its '{'");
    if (static_cast<unsigned char>(c) >= 0x80)
      return fail(line, "only ASCII may stand outside comments and {texts}");
    put(c);
    if (c == '\n') ++line;
  }
  return true;
}

// One read position runs through all blocks, so each block depends on where the one before it
// stopped, and once a block runs off the staging area the rest come back with ok false too.
// Exactly `count` blocks are returned, however many '@' the text has.
std::vector<DecodedBlock> decodeEventBlocks(const std::string& stored, const std::vector<int>* lines,
                                            size_t count) {
  // The staging area holds the complemented text; its zero fill decodes to 255.
  auto byteAt = [&](size_t p) -> uint8_t {
    return p < stored.size() && p < kEventStagingSize ? static_cast<uint8_t>(stored[p]) : 255;
  };
  auto lineAt = [&](size_t p) -> int {
    if (!lines || lines->empty()) return 0;
    return p < lines->size() ? (*lines)[p] : lines->back();
  };
  std::vector<DecodedBlock> blocks(count);
  size_t pos = 0;
  for (DecodedBlock& b : blocks) {
    b.firstLine = lineAt(pos);
    for (;;) {
      const size_t at = pos;
      const uint8_t c = byteAt(pos++);
      // Tested before the byte is looked at, which puts both limits one below the sizes: an '@'
      // after 10240 cleaned bytes is too late, and so is one at offset 15999, since pos is then
      // 16000. After 10239 bytes, or at offset 15998, it still closes the block.
      if (b.text.size() >= kEventBlockSize || pos > kEventStagingSize - 1) break;
      if (c == '/') {
        bool ended = false;
        // A comment uses up staging bytes though none reach the block; without a line break before
        // the area ends, it leaves the block not ok.
        while (pos <= kEventStagingSize - 1) {
          if (byteAt(pos++) == '\n') {
            ended = true;
            break;
          }
        }
        if (!ended || pos > kEventStagingSize - 1) break;
        continue;
      }
      if (c == '@') {
        b.ok = true;
        break;
      }
      if (c == '\n' || c == '\r' || c == ' ') continue;
      // The 255 fill lands here as ordinary text, so a block without its '@' grows until one of
      // the limits stops it.
      b.text += static_cast<char>(c);
      if (lines) b.lines.push_back(lineAt(at));
    }
  }
  return blocks;
}

// An '@' inside a comment does not count, as in decoding. Unlike decodeEventBlocks, this looks at
// the whole text and applies neither size limit.
size_t countEventBlocks(const std::string& stored) {
  size_t n = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '/') {
      while (i < stored.size() && stored[i] != '\n') ++i;
    } else if (stored[i] == '@') {
      ++n;
    }
  }
  return n;
}

namespace {

// Reads one cleaned block the way the event readers do, refusing what they
// would misread.
struct BlockChecker {
  const DecodedBlock& block;
  const std::string& file;
  int eventCount;
  std::string& error;
  // Read position in block.text. The readers below move it past what they accept, so each
  // continues where the last one ended.
  size_t pos = 0;

  // Maps an offset in the cleaned text to its source line. An offset at the very end takes the
  // last byte's line, an empty block the line where it began.
  int lineAt(size_t p) const {
    if (block.lines.empty()) return block.firstLine;
    return p < block.lines.size() ? block.lines[p] : block.lines.back();
  }
  bool fail(size_t at, const std::string& why) {
    error = file + ":" + std::to_string(lineAt(at)) + ": " + why;
    return false;
  }
  // The comma belongs to the number: "12," leaves pos behind it, ready for the next argument.
  // Giving up at the seventh digit also keeps the value within 32 bits.
  bool number(const char* what, uint32_t& value) {
    const size_t start = pos;
    value = 0;
    int digits = 0;
    while (pos < block.text.size() && block.text[pos] >= '0' && block.text[pos] <= '9') {
      value = value * 10 + static_cast<uint32_t>(block.text[pos++] - '0');
      if (++digits > kEventNumberDigits)
        return fail(start, std::string("a number of more than 6 digits (") + what + ")");
    }
    if (digits == 0) return fail(start, std::string("expected a number (") + what + ")");
    if (pos >= block.text.size() || block.text[pos] != ',')
      return fail(start, std::string("a number must be followed by ',' (") + what + ")");
    ++pos;
    return true;
  }
  bool numberIn(const char* what, uint32_t lo, uint32_t hi, uint32_t& value) {
    const size_t start = pos;
    if (!number(what, value)) return false;
    if (value < lo || value > hi)
      return fail(start, std::string(what) + " " + std::to_string(value) + " outside " +
                             std::to_string(lo) + ".." + std::to_string(hi));
    return true;
  }
  bool numbers(int n, const char* what) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
      if (!number(what, v)) return false;
    return true;
  }
  // Takes everything up to the next comma; the limit counts bytes of the cleaned text, from which
  // blanks are already gone.
  bool label(std::string& out) {
    const size_t start = pos;
    const size_t comma = block.text.find(',', pos);
    if (comma == std::string::npos) return fail(start, "a label must be followed by ','");
    out = block.text.substr(pos, comma - pos);
    if (out.empty()) return fail(start, "an empty label (the jump would end the event)");
    if (out.size() > kEventLabelSize)
      return fail(start, "a label of " + std::to_string(out.size()) + " bytes; at most 20");
    pos = comma + 1;
    return true;
  }
  // Twenty-four codes and then the closing 0 pass; a twenty-fifth nonzero code fails.
  bool glyphLine() {
    const size_t start = pos;
    int codes = 0;
    for (;;) {
      uint32_t code = 0;
      if (!number("glyph code", code)) return false;
      if (code == 0) return true;
      if (code > kGlyphCodeMax) return fail(start, "glyph code " + std::to_string(code) + " above 828");
      if (++codes > kGlyphLineCodes) return fail(start, "a glyph line of more than 24 codes");
    }
  }

  // Checks the first '$' record and goes on to a later one only through type 99: "$99,7,$3,12,"
  // checks flag 7, then model 12. A block without '$' passes. The pos left here does not matter,
  // since run() looks for commands from the start of the text.
  bool placement() {
    size_t dollar = block.text.find('$');
    while (dollar != std::string::npos) {
      pos = dollar + 1;
      uint32_t type = 0, v = 0;
      if (!number("placement type", type)) return false;
      switch (type) {
        case 0:
        case 2:
          return true;
        case 1:
          return numberIn("model id", 0, 29, v) && number("angle", v) && number("behaviour", v);
        case 3:
          return numberIn("model id", 0, 29, v);
        case 99:
          if (!numberIn("flag", 0, 99, v)) return false;
          dollar = block.text.find('$', pos);
          if (dollar == std::string::npos) return fail(pos, "a flag guard with no record after it");
          break;
        default:
          return fail(dollar, "unknown placement type " + std::to_string(type));
      }
    }
    return true;
  }

  // A counted list: the count in lo..hi, then `each` numbers per entry.
  bool list(const char* what, uint32_t lo, uint32_t hi, int each) {
    uint32_t k = 0;
    if (!numberIn(what, lo, hi, k)) return false;
    return numbers(static_cast<int>(k) * each, "list entry");
  }

  bool command(size_t hash) {
    pos = hash + 1;
    uint32_t op = 0, v = 0, k = 0;
    if (!number("opcode", op)) return false;
    std::vector<std::string> labels;
    std::string l1, l2;
    switch (op) {
      case 1: {
        uint32_t slot = 0, id = 0;
        if (!numbers(4, "party position") || !numberIn("party count", 1, 4, k)) return false;
        // All slots come first, then all ids: with k = 2 the order is slot, slot, id, id, and 12
        // numbers follow the opcode in total.
        for (uint32_t i = 0; i < k; ++i)
          if (!numberIn("party slot", 0, 3, slot)) return false;
        for (uint32_t i = 0; i < k; ++i)
          if (!numberIn("character id", 0, 11, id)) return false;
        if (!numbers(3, "camera")) return false;
        break;
      }
      case 2: if (!numberIn("flag", 0, 99, v)) return false; break;
      case 3: case 4: case 7: case 8: case 10: case 14: case 20: case 23: case 30: case 35:
      case 39: case 41:
        if (!number("argument", v)) return false;
        break;
      case 5:
        if (!numberIn("line count", 0, 3, k)) return false;
        for (uint32_t i = 0; i < k; ++i)
          if (!glyphLine()) return false;
        break;
      case 6:
        // Three glyph lines are required, with no count as in case 5, so an empty one still needs
        // its "0,".
        if (!glyphLine() || !glyphLine() || !glyphLine() || !label(l1) || !label(l2)) return false;
        labels = {l1, l2};
        break;
      case 9: case 25: case 26: case 34: case 37:
        if (!numbers(2, "argument")) return false;
        break;
      case 11: case 28: if (!list("move count", 0, 20, 3)) return false; break;
      case 12: if (!list("turn count", 0, 20, 2)) return false; break;
      case 13: if (!list("item count", 0, 12, 1)) return false; break;
      case 15: {
        if (!numberIn("monster count", 1, 6, k)) return false;
        for (uint32_t i = 0; i < k; ++i)
          if (!numberIn("monster id", 0, 14, v) || !numbers(2, "arena cell")) return false;
        break;
      }
      case 16: case 36:
        if (!numberIn("map", 0, 22, v) || !numbers(op == 16 ? 6 : 13, "argument")) return false;
        break;
      case 17: case 32: if (!numbers(6, "argument")) return false; break;
      case 19:
        if (!number("portrait", v)) return false;
        if (v > 14 && v != 100) return fail(pos, "portrait outside 0..14 and not 100 (none)");
        break;
      case 22: case 43: if (!numbers(3, "argument")) return false; break;
      case 27: if (!list("party count", 1, 4, 1)) return false; break;
      case 29: if (!numberIn("map", 0, 22, v)) return false; break;
      // A monster of the table joins the roster (the battle registers it).
      case 49: if (!numberIn("monster id", 0, 14, v)) return false; break;
      case 33:
        if (!numberIn("flag", 0, 99, v) || !label(l1) || !label(l2)) return false;
        labels = {l1, l2};
        break;
      case 38: if (!numbers(5, "argument")) return false; break;
      case 40: case 42:
        if (!number("argument", v) || !label(l1) || !label(l2)) return false;
        labels = {l1, l2};
        break;
      case 46: if (!list("object count", 0, 8, 4)) return false; break;
      case 98:
        // Events are numbered from 1, so eventCount itself is the last valid number.
        if (!numberIn("event number", 1, static_cast<uint32_t>(eventCount), v)) return false;
        break;
      case 18: case 21: case 24: case 31: case 44: case 45: case 47: case 50: case 97: case 99:
        break;
      default:
        return fail(hash, "unknown command " + std::to_string(op));
    }
    // Searched from behind the whole command, so the label's mention among the arguments does not
    // count as its target.
    for (const std::string& l : labels)
      if (block.text.find(l, pos) == std::string::npos)
        return fail(hash, "the label '" + l + "' does not stand after its command (the jump would end the event)");
    return true;
  }

  bool run() {
    if (!placement()) return false;
    size_t from = 0;
    for (;;) {
      const size_t hash = block.text.find('#', from);
      if (hash == std::string::npos) return true;
      if (!command(hash)) return false;
      from = pos;
    }
  }
};

}  // namespace

// `blocks` is filled before the blocks are checked one by one, so its contents count only after
// true.
bool checkEventText(const EventText& text, const std::string& file, int eventCount,
                    std::vector<DecodedBlock>& blocks, std::string& error) {
  const int lastLine = text.lines.empty() ? 1 : text.lines.back();
  if (text.bytes.size() > kEventStagingSize) {
    error = file + ":" + std::to_string(text.lines[kEventStagingSize]) + ": the text is " +
            std::to_string(text.bytes.size()) + " bytes as stored; the game reads at most 16000";
    return false;
  }
  // decodeEventBlocks is asked for exactly this many blocks, so a missing or extra '@' has to be
  // caught before decoding.
  const size_t count = countEventBlocks(text.bytes);
  if (count != static_cast<size_t>(eventCount)) {
    error = file + ":" + std::to_string(lastLine) + ": the text has " + std::to_string(count) +
            " '@' blocks; the map has " + std::to_string(eventCount) + " events";
    return false;
  }
  // Nothing but blanks and comments may follow the last block.
  size_t end = text.bytes.size();
  for (size_t i = 0, seen = 0; i < text.bytes.size() && seen < count; ++i) {
    if (text.bytes[i] == '/') {
      while (i < text.bytes.size() && text.bytes[i] != '\n') ++i;
    } else if (text.bytes[i] == '@' && ++seen == count) {
      end = i + 1;
    }
  }
  // Without events the whole text must be blanks and comments, so the scan below starts at the
  // first byte.
  if (count == 0) end = 0;
  for (size_t i = end; i < text.bytes.size(); ++i) {
    const char c = text.bytes[i];
    if (c == '/') {
      while (i < text.bytes.size() && text.bytes[i] != '\n') ++i;
    } else if (c != ' ' && c != '\n' && c != '\r') {
      error = file + ":" + std::to_string(text.lines[i]) + ": text after the last '@' belongs to no event";
      return false;
    }
  }
  blocks = decodeEventBlocks(text.bytes, &text.lines, count);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const DecodedBlock& b = blocks[i];
    // The size test above does not cover this: in a text of exactly 16000 bytes, an '@' as the
    // final byte lies at offset 15999 and comes too late.
    if (!b.ok) {
      error = file + ":" + std::to_string(b.firstLine) + ": event " + std::to_string(i + 1) +
              (b.text.size() >= kEventBlockSize ? " is over 10239 bytes once cleaned"
                                                : " runs past the game's 16000-byte staging area");
      return false;
    }
    BlockChecker checker{b, file, eventCount, error};
    if (!checker.run()) return false;
  }
  return true;
}

}  // namespace databuild
