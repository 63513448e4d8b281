// The .x model loader: header, MSZIP inflation, a lexer for the text and the
// binary token forms, and a parser for the static-mesh objects. Everything
// else in a file (templates, animation, skinning, declarations) is skipped
// whole. Every count is checked against the bytes that remain before anything
// is allocated, and every index against its table.
#include "platform/xfile.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/byte_reader.h"

namespace platform {
namespace {

// Four 4-byte fields: "xof ", the version digits, the format and the float size, as loadXModel
// takes them apart. The header itself is stored uncompressed, even in a compressed file.
constexpr size_t kHeaderSize = 16;
// 67,108,864 bytes. The declared size is held against this before the first block is inflated, and
// the output against the declared size before each block.
constexpr uint64_t kMaxInflated = 64u << 20;  // absolute cap on MSZIP output
// The farthest back that deflate data can refer, so a longer dictionary would bring nothing.
constexpr size_t kMszipWindow = 32768;
// parseFrame and parseObject call each other for nested frames; this bounds the stack that a file
// can make them use.
constexpr int kMaxFrameDepth = 64;
// Materials of the whole model, the default ones of meshes without a list
// and the padding of short lists included; a list's count is otherwise free
// of the data's size.
constexpr uint64_t kMaxMaterials = 65536;
// Marks "no normal" in merge. A real normal index cannot equal it, since parseNormals accepts only
// indices below a 32-bit count.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// MSZIP: u32 size of the whole uncompressed file (header included), then
// blocks of u16 uncompressed size, u16 compressed size (counting the "CK"),
// "CK" and raw deflate data. Each block is inflated on its own with the
// output before it as the dictionary.

bool inflateBlock(const uint8_t* in, size_t inSize, std::vector<uint8_t>& out, size_t blockSize,
                  std::string& err) {
  // Negative window bits select raw deflate, without the zlib header and checksum; 15 stands for a
  // window of 2^15 = 32768 bytes.
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) {
    err = "compressed block: inflate could not start";
    return false;
  }
  const size_t start = out.size();
  if (start > 0) {
    // Blocks refer back into the text of earlier ones, so the tail of the output so far is given
    // to the fresh stream. The first block has no history and skips this.
    const size_t dict = std::min(start, kMszipWindow);
    if (inflateSetDictionary(&zs, out.data() + start - dict, static_cast<uInt>(dict)) != Z_OK) {
      inflateEnd(&zs);
      err = "compressed block: bad dictionary";
      return false;
    }
  }
  // One spare byte tells a block that inflates to more than it declares.
  out.resize(start + blockSize + 1);
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = static_cast<uInt>(inSize);
  // Taken after the resize, which may have moved the vector's storage.
  zs.next_out = out.data() + start;
  zs.avail_out = static_cast<uInt>(blockSize + 1);
  const int rc = inflate(&zs, Z_FINISH);
  // For a block of 100 bytes, 101 are offered: one left over means exactly 100 were produced, none
  // left means the block is too long.
  const size_t produced = blockSize + 1 - zs.avail_out;
  inflateEnd(&zs);
  // Z_BUF_ERROR and Z_OK are not treated as failures here, because a full output or a used-up
  // input can end the call with them. The byte counts below then decide.
  if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) {
    err = "compressed block: inflate error";
    return false;
  }
  if (produced > blockSize) {
    err = "compressed block inflates to more than its declared size";
    return false;
  }
  if (produced < blockSize) {
    err = "compressed block inflates to less than its declared size";
    return false;
  }
  // Drops the spare byte, so that the next block starts right behind this one and finds the proper
  // history.
  out.resize(start + blockSize);
  return true;
}

// Inflates the body into out, without the 16 header bytes. The caller must have checked that size
// is at least kHeaderSize, or the subtraction for the reader would wrap.
bool inflateMszip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& err) {
  ByteReader r(data + kHeaderSize, size - kHeaderSize);
  uint32_t total = 0;
  if (!r.u32(total)) {
    err = "compressed file: truncated size";
    return false;
  }
  if (total < kHeaderSize) {
    err = "compressed file: declared size smaller than the header";
    return false;
  }
  // The declared size includes the header: a total of 116 asks for 100 bytes of output.
  const uint64_t want = total - kHeaderSize;
  if (want > kMaxInflated) {
    err = "compressed file: declared size too large";
    return false;
  }
  out.clear();
  while (r.remaining() > 0) {
    uint16_t usize = 0, csize = 0;
    if (!r.u16(usize) || !r.u16(csize)) {
      err = "compressed file: truncated block header";
      return false;
    }
    if (csize < 2) {
      err = "compressed file: block too small";
      return false;
    }
    const uint8_t* block = r.view(csize);
    if (!block) {
      err = "compressed file: block runs past the end";
      return false;
    }
    if (block[0] != 'C' || block[1] != 'K') {
      err = "compressed file: bad block signature";
      return false;
    }
    // Tested before inflating, so out cannot grow past the declared size by more than the spare
    // byte, however many blocks follow.
    if (out.size() + uint64_t{usize} > want) {
      err = "compressed file: output larger than declared";
      return false;
    }
    // The compressed size counts the two signature bytes: a csize of 50 leaves 48 bytes of deflate
    // data.
    if (!inflateBlock(block + 2, csize - 2u, out, usize, err)) return false;
  }
  if (out.size() != want) {
    err = "compressed file: output smaller than declared";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Lexer over either token form. Separators (',' and ';') are never returned:
// the grammar is read by position and the writers differ in where they put
// them.

enum class Tok { End, Name, String, OBrace, CBrace, Guid, Template, Number, Other };

class Lexer {
 public:
  // Holds a pointer into the caller's buffer and copies just the strings it returns, so the buffer
  // must outlive the lexer. Structure is read with next() and peek(), values with the read
  // functions; both move the same cursor, and the caller must know from the grammar which of them
  // is due.
  Lexer(const uint8_t* data, size_t size, bool binary, bool doubles)
      : p_(data), n_(size), binary_(binary), floatSize_(doubles ? 8 : 4) {}

  const std::string& error() const { return err_; }

  // The next structural token; numbers are returned as Number (binary) or
  // Name (text), for skipping.
  bool next(Tok& t, std::string* text = nullptr) {
    return binary_ ? nextBinary(t, text) : nextText(t, text);
  }
  bool peek(Tok& t) {
    // The whole cursor, a half-read binary list included, lives in State, so restoring that one
    // value undoes the look ahead. An error message met on the way is kept.
    const State saved = st_;
    const bool ok = next(t);
    st_ = saved;
    return ok;
  }

  // An upper bound on how many numbers the rest of the input can hold.
  uint64_t numbersLeft() const {
    // In text a number takes at least one byte, in binary at least four, apart from the open
    // list's, which are added in full. With 3 numbers pending and 40 bytes left, the binary bound
    // is 3 + 10 = 13. It may be too high but not too low, so checking a count against it before
    // allocating rejects no valid data.
    const uint64_t rest = n_ - st_.pos;
    return binary_ ? st_.listLeft + rest / 4 : rest;
  }

  bool readUInt(uint32_t& v) { return binary_ ? binUInt(v) : textUInt(v); }
  bool readFloat(float& v) { return binary_ ? binFloat(v) : textFloat(v); }
  bool readString(std::string& s) { return binary_ ? binString(s) : textString(s); }

 private:
  struct State {
    size_t pos = 0;
    uint64_t listLeft = 0;  // numbers left in the current binary list
    bool listFloat = false;
  };

  bool fail(const char* msg) {
    // The first message is kept, as it lies nearest the cause.
    if (err_.empty()) err_ = msg;
    return false;
  }
  size_t rest() const { return n_ - st_.pos; }

  // --- text -------------------------------------------------------------
  static bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
  // '#' and '/' are missing here on purpose of the grammar as coded: inside a word they are
  // ordinary characters, and they open a comment just where a new token could start.
  static bool endsWord(uint8_t c) {
    return isSpace(c) || c == '{' || c == '}' || c == ',' || c == ';' || c == '"' || c == '<';
  }
  // Skips blanks and comments, and the separators too when asked.
  void skipBlank(bool separators) {
    // A comment is skipped up to its newline, which the next round takes as a blank. A single '/'
    // is no comment and ends the skipping.
    while (st_.pos < n_) {
      const uint8_t c = p_[st_.pos];
      if (isSpace(c) || (separators && (c == ',' || c == ';'))) {
        ++st_.pos;
      } else if (c == '#' || (c == '/' && st_.pos + 1 < n_ && p_[st_.pos + 1] == '/')) {
        while (st_.pos < n_ && p_[st_.pos] != '\n') ++st_.pos;
      } else {
        return;
      }
    }
  }
  bool nextText(Tok& t, std::string* text) {
    skipBlank(true);
    if (st_.pos >= n_) {
      t = Tok::End;
      return true;
    }
    const uint8_t c = p_[st_.pos];
    if (c == '{' || c == '}') {
      ++st_.pos;
      t = c == '{' ? Tok::OBrace : Tok::CBrace;
      return true;
    }
    if (c == '<') {
      const void* close = std::memchr(p_ + st_.pos, '>', rest());
      if (!close) return fail("unterminated GUID");
      st_.pos = static_cast<size_t>(static_cast<const uint8_t*>(close) - p_) + 1;
      t = Tok::Guid;
      return true;
    }
    if (c == '"') {
      // The search starts behind the opening quote, hence one byte less. There are no escapes: the
      // next quote ends the string, and a backslash in a path stays as it is.
      const void* close = std::memchr(p_ + st_.pos + 1, '"', rest() - 1);
      if (!close) return fail("unterminated string");
      const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(close) - p_);
      if (text) text->assign(reinterpret_cast<const char*>(p_ + st_.pos + 1), end - st_.pos - 1);
      st_.pos = end + 1;
      t = Tok::String;
      return true;
    }
    // At least one byte is taken here, because each character that ends a word has been handled
    // above. Loops that call next() until the end therefore make progress.
    const size_t start = st_.pos;
    while (st_.pos < n_ && !endsWord(p_[st_.pos])) ++st_.pos;
    const char* w = reinterpret_cast<const char*>(p_ + start);
    const size_t len = st_.pos - start;
    if (len == 8 && std::memcmp(w, "template", 8) == 0) {
      t = Tok::Template;
    } else {
      t = Tok::Name;
      if (text) text->assign(w, len);
    }
    return true;
  }
  bool textUInt(uint32_t& v) {
    skipBlank(true);
    uint64_t value = 0;
    size_t digits = 0;
    while (st_.pos < n_ && p_[st_.pos] >= '0' && p_[st_.pos] <= '9') {
      value = value * 10 + static_cast<uint64_t>(p_[st_.pos] - '0');
      // Checked after each digit, so value stays below about 43 billion and the 64-bit arithmetic
      // cannot wrap, however long the digit run is.
      if (value > 0xFFFFFFFFu) return fail("integer out of range");
      ++st_.pos;
      ++digits;
    }
    // A sign is not a digit, so "-1" fails here. Reading stops at the first other character: "12;"
    // gives 12 and leaves the separator for the next call.
    if (digits == 0) return fail(st_.pos >= n_ ? "unexpected end of file" : "expected an integer");
    v = static_cast<uint32_t>(value);
    return true;
  }
  bool textFloat(float& v) {
    skipBlank(true);
    if (st_.pos >= n_) return fail("unexpected end of file");
    const char* b = reinterpret_cast<const char*>(p_ + st_.pos);
    const char* e = reinterpret_cast<const char*>(p_ + n_);
    const char* s = b;
    // std::from_chars takes a leading '-' but no '+', so the plus is stepped over. It also works
    // on a bounded range, which matters as the input has no terminating zero.
    if (*s == '+') ++s;
    double d = 0;
    const auto res = std::from_chars(s, e, d);
    if (res.ec != std::errc() || res.ptr == s) return fail("expected a number");
    st_.pos += static_cast<size_t>(res.ptr - b);
    v = static_cast<float>(d);
    return true;
  }
  bool textString(std::string& s) {
    Tok t;
    if (!nextText(t, &s)) return false;
    // An unquoted word is accepted as well; it then ends at a blank, a separator, a brace, a quote
    // or '<'.
    if (t != Tok::String && t != Tok::Name) return fail("expected a string");
    return true;
  }

  // --- binary -----------------------------------------------------------
  enum : uint16_t {
    kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntList = 6, kFloatList = 7,
    kOBrace = 0x0a, kCBrace = 0x0b, kComma = 0x13, kSemicolon = 0x14, kTemplate = 0x1f,
  };
  bool u16(uint16_t& v) {
    if (rest() < 2) return fail("unexpected end of file");
    v = static_cast<uint16_t>(p_[st_.pos] | (p_[st_.pos + 1] << 8));
    st_.pos += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (rest() < 4) return fail("unexpected end of file");
    v = loadU32(p_ + st_.pos);
    st_.pos += 4;
    return true;
  }
  bool binText(std::string* text) {
    uint32_t len = 0;
    if (!u32(len)) return false;
    if (len > rest()) return fail("name runs past the end");
    if (text) text->assign(reinterpret_cast<const char*>(p_ + st_.pos), len);
    st_.pos += len;
    return true;
  }
  bool binList(bool isFloat) {
    uint32_t count = 0;
    if (!u32(count)) return false;
    // Computed in 64 bits: a count of 0x40000000 times 4 would be 0 in 32 bits and pass the test.
    // Once it passes, the pending numbers all lie inside the input, and the jumps that drop a list
    // cannot leave it.
    const uint64_t bytes = uint64_t{count} * (isFloat ? floatSize_ : 4u);
    if (bytes > rest()) return fail("number list runs past the end");
    st_.listLeft = count;
    st_.listFloat = isFloat;
    return true;
  }
  bool nextBinary(Tok& t, std::string* text) {
    // Without this jump the remaining numbers would be taken for token codes.
    if (st_.listLeft > 0) {  // an unread rest of a list is dropped
      st_.pos += static_cast<size_t>(st_.listLeft * (st_.listFloat ? floatSize_ : 4u));
      st_.listLeft = 0;
    }
    for (;;) {
      if (rest() == 0) {
        t = Tok::End;
        return true;
      }
      uint16_t tok = 0;
      if (!u16(tok)) return false;
      switch (tok) {
        case kComma:
        case kSemicolon:
          continue;
        case kName:
          t = Tok::Name;
          return binText(text);
        case kString: {
          // A string is followed by one more token, its terminator, which is read and dropped
          // without a look at its value.
          uint16_t term = 0;
          t = Tok::String;
          return binText(text) && u16(term);
        }
        case kInteger:
          t = Tok::Number;
          if (rest() < 4) return fail("unexpected end of file");
          st_.pos += 4;
          return true;
        case kGuid:
          t = Tok::Guid;
          if (rest() < 16) return fail("unexpected end of file");
          st_.pos += 16;
          return true;
        case kIntList:
        case kFloatList:
          t = Tok::Number;
          if (!binList(tok == kFloatList)) return false;
          // For structure a list counts as one Number token, so it is stepped over whole. Values
          // are read through binNumber instead, which leaves the list open.
          st_.pos += static_cast<size_t>(st_.listLeft * (st_.listFloat ? floatSize_ : 4u));
          st_.listLeft = 0;
          return true;
        case kOBrace:
          t = Tok::OBrace;
          return true;
        case kCBrace:
          t = Tok::CBrace;
          return true;
        case kTemplate:
          t = Tok::Template;
          return true;
        default:
          // Codes with a meaning of their own were taken by the cases above. The others have no
          // payload and come back as Other, which skipBody passes over, as in a template's body,
          // and child() refuses.
          if (tok >= 0x0c && tok <= 0x34) {  // punctuation and type keywords
            t = Tok::Other;
            return true;
          }
          return fail("unknown binary token");
      }
    }
  }
  // Moves to the next number, opening a list (or a single integer) when none
  // is pending.
  bool binNumber() {
    // A loop and not a single test, because a list of zero numbers leaves listLeft at 0 and the
    // search must go on. Callers need not care how a writer split its numbers: a count may end one
    // list and its items start the next.
    while (st_.listLeft == 0) {
      uint16_t tok = 0;
      if (!u16(tok)) return false;
      if (tok == kComma || tok == kSemicolon) continue;
      if (tok == kInteger) {
        if (rest() < 4) return fail("unexpected end of file");
        st_.listLeft = 1;
        st_.listFloat = false;
      } else if (tok == kIntList || tok == kFloatList) {
        if (!binList(tok == kFloatList)) return false;
      } else {
        return fail("expected a number");
      }
    }
    return true;
  }
  bool binUInt(uint32_t& v) {
    if (!binNumber()) return false;
    // Float lists are refused rather than rounded, since these values serve as counts and indices.
    if (st_.listFloat) return fail("expected an integer");
    --st_.listLeft;
    return u32(v);
  }
  bool binFloat(float& v) {
    if (!binNumber()) return false;
    --st_.listLeft;
    // Integers are accepted where a float is due and converted by value, not by bit pattern.
    if (!st_.listFloat) {
      uint32_t i = 0;
      if (!u32(i)) return false;
      v = static_cast<float>(i);
      return true;
    }
    if (floatSize_ == 8) {
      if (rest() < 8) return fail("unexpected end of file");
      // Low half first: 1.0 is stored as 0x00000000 and then 0x3FF00000. The bits go through
      // memcpy, which needs neither alignment nor a cast between pointer types.
      uint64_t bits = uint64_t{loadU32(p_ + st_.pos)} | (uint64_t{loadU32(p_ + st_.pos + 4)} << 32);
      st_.pos += 8;
      double d = 0;
      std::memcpy(&d, &bits, 8);
      v = static_cast<float>(d);
      return true;
    }
    uint32_t bits = 0;
    if (!u32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
  }
  bool binString(std::string& s) {
    Tok t;
    if (!nextBinary(t, &s)) return false;
    if (t != Tok::String && t != Tok::Name) return fail("expected a string");
    return true;
  }

  const uint8_t* p_;
  size_t n_;
  bool binary_;
  unsigned floatSize_;
  State st_;
  std::string err_;
};

// ---------------------------------------------------------------------------
// Parser

struct MaterialSlot {
  XMaterial material;
  std::string ref;  // a reference to a top-level Material, resolved at the end
  bool isRef = false;
};

struct RawMesh {
  // Index into Parser::frames, or -1 for a mesh outside any frame. The parser checks the indices
  // of a mesh against its tables while reading, and merge relies on that without testing again.
  int frame = -1;
  uint32_t vertexCount = 0;
  std::vector<float> positions;
  std::vector<uint32_t> faceStart;  // nFaces + 1 offsets into faceIndices
  std::vector<uint32_t> faceIndices;
  std::vector<float> normals;
  std::vector<uint32_t> normalIndices;  // parallel to faceIndices, or empty
  std::vector<float> texCoords;
  std::vector<uint32_t> colors;  // ARGB per vertex, or empty
  bool hasMaterialList = false;
  std::vector<uint32_t> faceMaterial;  // per face
  std::vector<MaterialSlot> materials;
  uint32_t materialCount = 0;
  // Needs the leading 0 that parseMesh pushes; on an empty faceStart the subtraction would wrap. A
  // triangle and a quad give {0, 3, 7}, so two faces.
  size_t faceCount() const { return faceStart.size() - 1; }
};

struct FrameNode {
  // Four rows for row vectors, with the translation in m[12] to m[14].
  float m[16];
  // Index of the enclosing frame, or -1. A parent is stored before its children, so its index is
  // smaller and the walk upwards in merge ends.
  int parent;
};

// Opaque white diffuse, everything else zero or empty.
XMaterial defaultMaterial() {
  XMaterial m{};
  m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = m.diffuse[3] = 1.0f;
  return m;
}

uint32_t toChannel(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  // Rounds to nearest: 0.5 gives 127.5 and so 128. The two tests above keep infinities and NaN
  // away from the conversion to an integer.
  return static_cast<uint32_t>(std::lround(v * 255.0f));
}

class Parser {
 public:
  // Recursive descent in one pass. Each parse function is entered when the object's type has been
  // read and returns true when its closing '}' has been consumed, so the caller can go straight on
  // with the next child. Results pile up in the three public vectors; after a false return they
  // may be incomplete.
  Parser(const uint8_t* data, size_t size, bool binary, bool doubles)
      : lx_(data, size, binary, doubles) {}

  std::vector<FrameNode> frames;
  std::vector<RawMesh> meshes;
  std::vector<std::pair<std::string, XMaterial>> namedMaterials;

  // Whichever side failed holds the message: the parser passes a lexer failure up without adding
  // its own.
  std::string error() const { return err_.empty() ? lx_.error() : err_; }

  bool parseFile() {
    for (;;) {
      Tok t;
      std::string word;
      if (!lx_.next(t, &word)) return false;
      if (t == Tok::End) return true;
      if (t == Tok::Template) {
        std::string name;
        if (!header(name) || !skipBody()) return false;
      } else if (t == Tok::Name) {
        // Frame -1 marks the top level; parseObject uses it to tell which Materials can be
        // referred to by name.
        if (!parseObject(word, -1, 0)) return false;
      } else if (t == Tok::OBrace) {
        if (!skipBody()) return false;
      } else {
        return fail("unexpected token at the top level");
      }
    }
  }

 private:
  bool fail(const char* msg) {
    if (err_.empty()) err_ = msg;
    return false;
  }
  bool countMaterials(uint64_t n) {
    materialTotal_ += n;
    // The sum is 64-bit and grows by 32-bit amounts, with parsing stopped at the first excess, so
    // it cannot wrap.
    return materialTotal_ <= kMaxMaterials || fail("too many materials");
  }

  // The rest of an object's header after its type: an optional name, '{'
  // and an optional GUID.
  bool header(std::string& name) {
    Tok t;
    if (!lx_.next(t, &name)) return false;
    if (t == Tok::Name || t == Tok::String) {
      if (!lx_.next(t)) return false;
    } else {
      // The '{' came at once, so the object has no name. A caller may pass in a string that was
      // used before, hence the clearing.
      name.clear();
    }
    if (t != Tok::OBrace) return fail(t == Tok::End ? "unexpected end of file" : "expected '{'");
    // Peeked, because without a GUID this is already the object's first value or child and must
    // stay unread.
    if (!lx_.peek(t)) return false;
    if (t == Tok::Guid && !lx_.next(t)) return false;
    return true;
  }

  // Skips to the '}' that closes the current object, through any nesting.
  bool skipBody() {
    // Starts at 1 since header() has consumed the '{'. For "a { b } }" the depth goes 1, 2, 1, 0.
    // Counting instead of recursing lets unknown objects nest to any depth without using stack.
    uint64_t depth = 1;
    while (depth > 0) {
      Tok t;
      if (!lx_.next(t)) return false;
      if (t == Tok::End) return fail("unterminated object");
      if (t == Tok::OBrace) ++depth;
      if (t == Tok::CBrace) --depth;
    }
    return true;
  }

  // The next child of an object: false at the error, done at its '}'. A
  // reference "{ name }" comes back with isRef set.
  bool child(bool& done, std::string& type, bool& isRef) {
    Tok t;
    done = isRef = false;
    if (!lx_.next(t, &type)) return false;
    if (t == Tok::CBrace) {
      done = true;
      return true;
    }
    if (t == Tok::Name) return true;
    if (t == Tok::OBrace) {
      isRef = true;
      type.clear();
      for (;;) {
        std::string w;
        if (!lx_.next(t, &w)) return false;
        if (t == Tok::CBrace) return true;
        // The first name counts; later names and GUIDs before the '}' are passed over.
        if (t == Tok::Name && type.empty()) type = w;
        if (t != Tok::Name && t != Tok::Guid) return fail("bad reference");
      }
    }
    return fail(t == Tok::End ? "unterminated object" : "unexpected token in an object");
  }

  // Skips every remaining child up to the closing '}'.
  bool finish() {
    // Called when an object's own values have been read. Objects inside are skipped by their
    // braces, and references were already consumed by child().
    for (;;) {
      bool done = false, isRef = false;
      std::string type;
      if (!child(done, type, isRef)) return false;
      if (done) return true;
      if (!isRef && !skipObject()) return false;
    }
  }
  bool skipObject() {
    std::string name;
    return header(name) && skipBody();
  }

  bool parseObject(const std::string& type, int frame, int depth) {
    if (type == "Frame") return parseFrame(frame, depth);
    if (type == "Mesh") return parseMesh(frame);
    if (type == "Material" && frame < 0) {
      std::string name;
      XMaterial m;
      if (!parseMaterial(name, m)) return false;
      // Kept in file order, because resolveMaterials takes the first of equal names.
      namedMaterials.emplace_back(std::move(name), std::move(m));
      return true;
    }
    return skipObject();
  }

  bool parseFrame(int parent, int depth) {
    // The outermost frame has depth 0, so 64 levels are accepted and the 65th fails.
    if (depth >= kMaxFrameDepth) return fail("frames nested too deeply");
    std::string name;
    if (!header(name)) return false;
    // An index and not a reference: nested frames append to the same vector and may move its
    // storage before this frame's matrix is read.
    const int self = static_cast<int>(frames.size());
    // The identity, which stays in force for a frame without a FrameTransformMatrix.
    FrameNode node{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, parent};
    frames.push_back(node);
    for (;;) {
      bool done = false, isRef = false;
      std::string type;
      if (!child(done, type, isRef)) return false;
      if (done) return true;
      if (isRef) continue;
      if (type == "FrameTransformMatrix") {
        if (!header(name)) return false;
        float m[16];
        for (float& v : m)
          if (!lx_.readFloat(v)) return false;
        // Stored after all 16 values were read. If a frame holds several matrices, the last one
        // stands.
        std::memcpy(frames[static_cast<size_t>(self)].m, m, sizeof m);
        if (!finish()) return false;
      } else if (type == "Frame" || type == "Mesh") {
        if (!parseObject(type, self, depth + 1)) return false;
      } else if (!skipObject()) {
        return false;
      }
    }
  }

  bool readFloats(std::vector<float>& out, uint64_t count) {
    // Comes before the resize, so a tiny file cannot ask for a huge vector by its count alone.
    if (count > lx_.numbersLeft()) return fail("count larger than the data");
    out.resize(static_cast<size_t>(count));
    for (float& v : out)
      if (!lx_.readFloat(v)) return false;
    return true;
  }
  bool readCount(uint32_t& n, uint64_t perItem) {
    if (!lx_.readUInt(n)) return false;
    // perItem is the least number of values that one item takes: 1000 vertices at 3 each need 3000
    // more. The product is 64-bit, so a large count cannot wrap below the bound.
    if (uint64_t{n} * perItem > lx_.numbersLeft()) return fail("count larger than the data");
    return true;
  }

  bool parseMesh(int frame) {
    std::string name;
    if (!header(name)) return false;
    RawMesh m;
    m.frame = frame;
    uint32_t nv = 0, nf = 0;
    // Positions and faces come first and in this order. The child objects that follow are checked
    // against vertexCount and faceStart, so both must be complete before the first child is read.
    if (!readCount(nv, 3) || !readFloats(m.positions, uint64_t{nv} * 3)) return false;
    m.vertexCount = nv;
    if (!readCount(nf, 1)) return false;
    m.faceStart.reserve(size_t{nf} + 1);
    m.faceStart.push_back(0);
    for (uint32_t f = 0; f < nf; ++f) {
      uint32_t n = 0;
      if (!readCount(n, 1)) return false;
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t idx = 0;
        if (!lx_.readUInt(idx)) return false;
        // From here on an index can be used on the positions, texture coordinates and colours
        // without a further test.
        if (idx >= nv) return fail("face vertex index out of range");
        m.faceIndices.push_back(idx);
      }
      m.faceStart.push_back(static_cast<uint32_t>(m.faceIndices.size()));
    }
    for (;;) {
      bool done = false, isRef = false;
      std::string type;
      if (!child(done, type, isRef)) return false;
      if (done) break;
      // References inside a mesh are ignored; those in its material list are handled there.
      if (isRef) continue;
      bool ok = true;
      if (type == "MeshNormals") {
        ok = parseNormals(m);
      } else if (type == "MeshTextureCoords") {
        ok = parseTexCoords(m);
      } else if (type == "MeshVertexColors") {
        ok = parseColors(m);
      } else if (type == "MeshMaterialList") {
        ok = parseMaterialList(m);
      } else {
        ok = skipObject();
      }
      if (!ok) return false;
    }
    // merge gives such a mesh one default material, so it is counted like a listed one.
    if (!m.hasMaterialList && !countMaterials(1)) return false;
    meshes.push_back(std::move(m));
    return true;
  }

  bool parseNormals(RawMesh& m) {
    std::string name;
    if (!header(name)) return false;
    uint32_t nn = 0, nf = 0;
    if (!readCount(nn, 3) || !readFloats(m.normals, uint64_t{nn} * 3)) return false;
    if (!lx_.readUInt(nf)) return false;
    // Must hold before the loop, which uses f to index faceStart. With the size test per face
    // below, it makes each corner have exactly one normal index.
    if (nf != m.faceCount()) return fail("normal face count differs from the face count");
    m.normalIndices.assign(m.faceIndices.size(), 0);
    for (uint32_t f = 0; f < nf; ++f) {
      uint32_t n = 0;
      if (!lx_.readUInt(n)) return false;
      if (n != m.faceStart[f + 1] - m.faceStart[f]) return fail("normal face size differs from the face");
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t idx = 0;
        if (!lx_.readUInt(idx)) return false;
        if (idx >= nn) return fail("normal index out of range");
        // Placed by the face's own start: in a mesh of a triangle and a quad, corner 2 of the quad
        // goes to slot 3 + 2 = 5, the same slot as its vertex in faceIndices.
        m.normalIndices[m.faceStart[f] + k] = idx;
      }
    }
    return finish();
  }

  bool parseTexCoords(RawMesh& m) {
    std::string name;
    if (!header(name)) return false;
    uint32_t n = 0;
    if (!readCount(n, 2)) return false;
    // Texture coordinates go with the vertex and have no indices of their own, so the counts must
    // agree.
    if (n != m.vertexCount) return fail("texture coordinate count differs from the vertex count");
    return readFloats(m.texCoords, uint64_t{n} * 2) && finish();
  }

  bool parseColors(RawMesh& m) {
    std::string name;
    if (!header(name)) return false;
    uint32_t n = 0;
    if (!readCount(n, 5)) return false;
    // The list names its vertices by index and may leave some out; those stay opaque white. For a
    // vertex named twice the later colour wins.
    m.colors.assign(m.vertexCount, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t idx = 0;
      float c[4];
      if (!lx_.readUInt(idx)) return false;
      for (float& v : c)
        if (!lx_.readFloat(v)) return false;
      if (idx >= m.vertexCount) return fail("vertex colour index out of range");
      // The file gives red, green, blue, alpha, while the packed value has alpha on top: (1, 0, 0,
      // 1) becomes 0xFFFF0000.
      m.colors[idx] = (toChannel(c[3]) << 24) | (toChannel(c[0]) << 16) | (toChannel(c[1]) << 8) |
                      toChannel(c[2]);
    }
    return finish();
  }

  bool parseMaterialList(RawMesh& m) {
    std::string name;
    if (!header(name)) return false;
    uint32_t nm = 0, ni = 0;
    // Just the face count is bounded by the data here. The material count may exceed the materials
    // present, as missing ones are padded, and is limited by countMaterials below.
    if (!lx_.readUInt(nm) || !readCount(ni, 1)) return false;
    const size_t nf = m.faceCount();
    // Two short forms are allowed besides one index per face: a single index for the whole mesh,
    // and none, which leaves all faces on material 0.
    if (ni != nf && ni > 1) return fail("material face count differs from the face count");
    std::vector<uint32_t> idx(ni);
    for (uint32_t& v : idx) {
      if (!lx_.readUInt(v)) return false;
      if (v >= nm) return fail("material index out of range");
    }
    std::vector<MaterialSlot> slots;
    for (;;) {
      bool done = false, isRef = false;
      std::string type;
      if (!child(done, type, isRef)) return false;
      if (done) break;
      if (isRef) {
        MaterialSlot s;
        s.isRef = true;
        s.ref = type;
        // Entries beyond the declared count are parsed, to get past them, but not kept.
        if (slots.size() < nm) slots.push_back(std::move(s));
      } else if (type == "Material") {
        MaterialSlot s;
        std::string matName;
        if (!parseMaterial(matName, s.material)) return false;
        if (slots.size() < nm) slots.push_back(std::move(s));
      } else if (!skipObject()) {
        return false;
      }
    }
    // Must precede the padding: a declared count of four billion would otherwise be filled up with
    // default materials.
    if (nm > 0 && !countMaterials(nm)) return false;
    // hasMaterialList stays false, and parseMesh then counts the default material.
    if (nm == 0) return true;  // no materials: the mesh gets the default one
    while (slots.size() < nm) slots.push_back(MaterialSlot{defaultMaterial(), {}, false});
    m.hasMaterialList = true;
    m.materialCount = nm;
    m.materials = std::move(slots);
    m.faceMaterial.assign(nf, 0);
    // Face indices are local to this mesh's list; merge adds the offset into the model's list.
    if (ni == nf) {
      m.faceMaterial = std::move(idx);
    } else if (ni == 1) {
      std::fill(m.faceMaterial.begin(), m.faceMaterial.end(), idx[0]);
    }
    return true;
  }

  bool parseMaterial(std::string& name, XMaterial& mat) {
    if (!header(name)) return false;
    // Starts from zeros and then reads the values in the fixed order of the format: diffuse,
    // power, specular, emissive. The texture name is an optional child, so without one it stays
    // empty.
    mat = XMaterial{};
    for (float& v : mat.diffuse)
      if (!lx_.readFloat(v)) return false;
    if (!lx_.readFloat(mat.power)) return false;
    for (float& v : mat.specular)
      if (!lx_.readFloat(v)) return false;
    for (float& v : mat.emissive)
      if (!lx_.readFloat(v)) return false;
    for (;;) {
      bool done = false, isRef = false;
      std::string type;
      if (!child(done, type, isRef)) return false;
      if (done) return true;
      if (isRef) continue;
      if (type == "TextureFilename" || type == "TextureFileName") {
        std::string n;
        if (!header(n) || !lx_.readString(mat.textureFile) || !finish()) return false;
      } else if (!skipObject()) {
        return false;
      }
    }
  }

  Lexer lx_;
  std::string err_;
  uint64_t materialTotal_ = 0;
};

// ---------------------------------------------------------------------------
// Merging

void mul(const float a[16], const float b[16], float out[16]) {
  // Collected apart because out may be one of the inputs, as in merge, where w is both the left
  // factor and the result.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  std::memcpy(out, r, sizeof r);
}

// The matrix for normals: the inverse transpose of the upper 3x3 (kept as
// rows for row vectors), or the 3x3 itself when it is singular.
void normalMatrix(const float m[16], float n[9]) {
  const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // Dividing by a tiny determinant would overflow or blow up rounding errors. A uniform scale of
  // 0.00001 has a determinant of about 1e-15 and lands here too; its normals still come out right,
  // since the plain 3x3 keeps their direction and merge restores the length.
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) {
    const float k[9] = {a, b, c, d, e, f, g, h, i};
    std::memcpy(n, k, sizeof k);
    return;
  }
  // Inverse transpose = cofactor matrix / det.
  const float k[9] = {(e * i - f * h) / det, -(d * i - f * g) / det, (d * h - e * g) / det,
                      -(b * i - c * h) / det, (a * i - c * g) / det, -(a * h - b * g) / det,
                      (b * f - c * e) / det, -(a * f - c * d) / det, (a * e - b * d) / det};
  // A stretch by 2 along x has determinant 2 and gives the diagonal 0.5, 1, 1: normals must shrink
  // where the surface is stretched to stay perpendicular to it.
  std::memcpy(n, k, sizeof k);
}

// References name top-level Materials; the first of a name counts.
bool resolveMaterials(Parser& p, std::string& err) {
  std::unordered_map<std::string, size_t> byName;
  // emplace leaves an existing entry alone, which is what makes the first of a name count. The
  // table is built after the whole file was read, so a reference may come before its Material.
  for (size_t i = 0; i < p.namedMaterials.size(); ++i) byName.emplace(p.namedMaterials[i].first, i);
  for (RawMesh& m : p.meshes)
    for (MaterialSlot& s : m.materials) {
      if (!s.isRef) continue;
      auto it = byName.find(s.ref);
      if (it == byName.end()) {
        err = "reference to an unknown material";
        return false;
      }
      // Copied into the slot, so merge treats referenced and inline materials alike.
      s.material = p.namedMaterials[it->second].second;
    }
  return true;
}

bool merge(const Parser& p, XModel& out, std::string& err) {
  // The merged arrays run parallel to the positions. If one mesh has normals, texture coordinates
  // or colours, all meshes must supply them, with filler where they have none; if no mesh does,
  // the array stays empty.
  bool anyNormals = false, anyUv = false, anyColors = false;
  for (const RawMesh& m : p.meshes) {
    anyNormals |= !m.normalIndices.empty();
    anyUv |= !m.texCoords.empty();
    anyColors |= !m.colors.empty();
  }
  MeshGeometry& g = out.mesh;
  for (const RawMesh& m : p.meshes) {
    float w[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Runs from the mesh's own frame to the root, multiplying each matrix on the right, since row
    // vectors meet the innermost transform first. With a shift of 1 inside a scale of 2, x = 3
    // becomes (3 + 1) * 2 = 8.
    for (int f = m.frame; f >= 0; f = p.frames[static_cast<size_t>(f)].parent)
      mul(w, p.frames[static_cast<size_t>(f)].m, w);
    float nm[9];
    normalMatrix(w, nm);

    // Vertices already emitted by earlier meshes; the corner numbers below are local to this mesh
    // and get this added.
    const uint64_t base = g.vertexCount();
    const bool hasNormals = !m.normalIndices.empty();
    // Vertex of each face corner: a position keeps its place for the first
    // normal index it meets; each other normal index gets a duplicate.
    std::vector<uint32_t> taken(hasNormals ? m.vertexCount : 0, kNone);
    std::vector<uint32_t> corner(m.faceIndices.size());
    std::vector<std::pair<uint32_t, uint32_t>> dups;  // (position, normal)
    std::unordered_map<uint64_t, uint32_t> dupIndex;
    for (size_t j = 0; j < m.faceIndices.size(); ++j) {
      const uint32_t pi = m.faceIndices[j];
      if (!hasNormals) {
        corner[j] = pi;
        continue;
      }
      const uint32_t ni = m.normalIndices[j];
      // In a mesh of 8 vertices, say position 5 is met with normals 2, 2 and 7. It takes normal 2,
      // so the first two corners use vertex 5, and the third gets the duplicate numbered 8.
      if (taken[pi] == kNone) taken[pi] = ni;
      if (taken[pi] == ni) {
        corner[j] = pi;
        continue;
      }
      const uint64_t key = (uint64_t{pi} << 32) | ni;
      // If the pair is known, emplace changes nothing and returns the old entry, so corners with
      // the same position and normal share one duplicate.
      auto [it, fresh] = dupIndex.emplace(key, static_cast<uint32_t>(m.vertexCount + dups.size()));
      if (fresh) dups.emplace_back(pi, ni);
      corner[j] = it->second;
    }
    const uint64_t count = uint64_t{m.vertexCount} + dups.size();
    // Tested before this mesh emits anything, so that base plus a corner number fits the 32-bit
    // indices written below.
    if (base + count > 0xFFFFFFFFu) {
      err = "too many vertices";
      return false;
    }
    // Appends one vertex to each array in use. Calls must follow the numbering in corner, as the
    // vertex number is simply the position in the arrays.
    auto emit = [&](uint32_t pi, uint32_t ni) {
      const float* v = &m.positions[size_t{pi} * 3];
      for (int c = 0; c < 3; ++c)
        g.positions.push_back(v[0] * w[0 + c] + v[1] * w[4 + c] + v[2] * w[8 + c] + w[12 + c]);
      if (anyNormals) {
        float n[3] = {0, 0, 0};
        // A vertex without a normal, because its mesh has none or no face uses it, keeps the zero
        // vector.
        if (ni != kNone) {
          const float* s = &m.normals[size_t{ni} * 3];
          for (int c = 0; c < 3; ++c) n[c] = s[0] * nm[0 + c] + s[1] * nm[3 + c] + s[2] * nm[6 + c];
          const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          // A zero or non-finite length would turn the division into NaN, so such a normal is left
          // as computed.
          if (len > 0 && std::isfinite(len))
            for (float& x : n) x /= len;
        }
        g.normals.insert(g.normals.end(), n, n + 3);
      }
      if (anyUv) {
        if (m.texCoords.empty()) {
          g.texCoords.insert(g.texCoords.end(), {0.0f, 0.0f});
        } else {
          g.texCoords.push_back(m.texCoords[size_t{pi} * 2]);
          g.texCoords.push_back(m.texCoords[size_t{pi} * 2 + 1]);
        }
      }
      if (anyColors) g.colors.push_back(m.colors.empty() ? 0xFFFFFFFFu : m.colors[pi]);
    };
    // The originals go first and the duplicates after them, in the order in which they were
    // numbered from vertexCount upwards. Swapping the loops would break the indices.
    for (uint32_t v = 0; v < m.vertexCount; ++v) emit(v, hasNormals ? taken[v] : kNone);
    for (const auto& [pi, ni] : dups) emit(pi, ni);

    // Materials are appended mesh by mesh without merging equal ones; this offset turns a mesh's
    // local material index into one for the whole model.
    const uint32_t matBase = static_cast<uint32_t>(out.materials.size());
    if (m.hasMaterialList) {
      for (const MaterialSlot& s : m.materials) out.materials.push_back(s.material);
    } else {
      out.materials.push_back(defaultMaterial());
    }
    for (size_t f = 0; f + 1 < m.faceStart.size(); ++f) {
      const uint32_t s = m.faceStart[f], e = m.faceStart[f + 1];
      const uint32_t mat = matBase + (m.hasMaterialList ? m.faceMaterial[f] : 0);
      // Splits the face into a fan around its first corner: five corners give (0,1,2), (0,2,3) and
      // (0,3,4), each with the face's material. Faces of fewer than three corners yield no
      // triangle.
      for (uint32_t k = s + 1; k + 1 < e; ++k) {
        g.indices.push_back(static_cast<uint32_t>(base + corner[s]));
        g.indices.push_back(static_cast<uint32_t>(base + corner[k]));
        g.indices.push_back(static_cast<uint32_t>(base + corner[k + 1]));
        g.faceMaterial.push_back(mat);
      }
    }
  }
  return true;
}

}  // namespace

// Runs the stages in order: header, inflation if needed, parsing, material references, merging. On
// failure out is an empty model and the reason goes to error, if given; on success error is not
// touched.
bool loadXModel(const uint8_t* data, size_t size, XModel& out, std::string* error) {
  std::string err;
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  out = XModel{};
  if (!data || size < kHeaderSize) return fail("truncated header");
  if (std::memcmp(data, "xof ", 4) != 0) return fail("not a .x file");
  // The version must be four digits, but its value makes no difference to the reading.
  for (int i = 4; i < 8; ++i)
    if (data[i] < '0' || data[i] > '9') return fail("bad version in the header");
  const std::string format(reinterpret_cast<const char*>(data + 8), 4);
  const std::string floats(reinterpret_cast<const char*>(data + 12), 4);
  bool doubles = false;
  // The float size matters for the binary form alone; text numbers are parsed the same either way.
  if (floats == "0064") {
    doubles = true;
  } else if (floats != "0032") {
    return fail("unsupported float size");
  }
  bool binary = false, compressed = false;
  if (format == "bin ") {
    binary = true;
  } else if (format == "tzip") {
    compressed = true;
  } else if (format == "bzip") {
    binary = compressed = true;
  } else if (format != "txt ") {
    return fail("unsupported format");
  }

  std::vector<uint8_t> inflated;
  const uint8_t* body = data + kHeaderSize;
  size_t bodySize = size - kHeaderSize;
  if (compressed) {
    if (!inflateMszip(data, size, inflated, err)) return fail(err);
    // The parser reads this buffer in place, so inflated is declared outside the block and lives
    // until the function returns.
    body = inflated.data();
    bodySize = inflated.size();
  }

  Parser p(body, bodySize, binary, doubles);
  if (!p.parseFile()) return fail(p.error());
  if (p.meshes.empty()) return fail("no mesh in the file");
  if (!resolveMaterials(p, err)) return fail(err);
  // Built apart and moved to out at the end, so a merge that fails halfway leaves no partial model
  // with the caller.
  XModel model;
  if (!merge(p, model, err)) return fail(err);
  out = std::move(model);
  return true;
}

}  // namespace platform
