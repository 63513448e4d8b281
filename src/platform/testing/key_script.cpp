/*
 * Turns script text into a map from frame to held key codes. Each line loses its comment, is split
 * into words, has its frame or range checked by parseFrame and its keys looked up by parseKey, and
 * is then added to a local script. The caller's script is replaced only once every line has
 * passed; the first bad line ends the parse with its number in the message.
 */
#include "platform/testing/key_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/window.h"

namespace platform {
namespace {

constexpr std::pair<const char*, uint32_t> kKeyNames[] = {
    {"Down", VK_CODE_DOWN},     {"Up", VK_CODE_UP},        {"Right", VK_CODE_RIGHT},
    {"Left", VK_CODE_LEFT},     {"Escape", VK_CODE_ESCAPE}, {"Control", VK_CODE_CONTROL},
    {"Return", VK_CODE_RETURN}, {"Z", 'Z'},                 {"Space", VK_CODE_SPACE},
    {"Shift", VK_CODE_SHIFT},   {"A", 'A'},                 {"S", 'S'},
    {"D", 'D'},                 {"P", 'P'},
};

// Frames are at most a day of play: a typo stays a clear error.
constexpr unsigned long kFrameMax = 24ul * 60 * 60 * 60;

bool parseFrame(const std::string& s, uint32_t* frame) {
  // At most eight digits, so the value stays below 100,000,000 and strtoul cannot overflow before
  // the check against kFrameMax.
  if (s.empty() || s.size() > 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
  if (v == 0 || v > kFrameMax) return false;
  *frame = static_cast<uint32_t>(v);
  return true;
}

bool parseKey(const std::string& name, uint32_t* code) {
  for (const auto& [n, c] : kKeyNames)
    if (name == n) {
      *code = c;
      return true;
    }
  return false;
}

}  // namespace

bool parseKeyScript(const std::string& text, KeyScript* script, std::string* error) {
  KeyScript out;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frames, keys, extra;
    if (!(words >> frames)) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (!(words >> keys) || (words >> extra)) return fail("expected <frame> <key>[+<key>...]");
    uint32_t first = 0, last = 0;
    // "3-5" splits into "3" and "5"; "3-" or "-5" leaves an empty half, which parseFrame refuses.
    const size_t dash = frames.find('-');
    if (dash == std::string::npos) {
      if (!parseFrame(frames, &first)) return fail("bad frame '" + frames + "'");
      last = first;
    } else if (!parseFrame(frames.substr(0, dash), &first) ||
               !parseFrame(frames.substr(dash + 1), &last) || last < first) {
      return fail("bad frame range '" + frames + "'");
    }
    std::set<uint32_t> codes;
    std::istringstream names(keys);
    for (std::string name; std::getline(names, name, '+');) {
      uint32_t code = 0;
      if (!parseKey(name, &code)) return fail("unknown key '" + name + "'");
      codes.insert(code);
    }
    // Both ends count: "3-5 Z+Left" adds both codes to frames 3, 4 and 5, merging with what
    // earlier lines put there.
    for (uint32_t f = first; f <= last; ++f) out.held[f].insert(codes.begin(), codes.end());
    if (last > out.lastFrame) out.lastFrame = last;
  }
  *script = std::move(out);
  return true;
}

const std::set<uint32_t>& keysHeldInFrame(const KeyScript& script, uint32_t frame) {
  // Static, so the reference returned for a frame without keys stays valid after the call.
  static const std::set<uint32_t> kNone;
  auto it = script.held.find(frame);
  return it == script.held.end() ? kNone : it->second;
}

bool readKeyScriptFile(const std::string& path, KeyScript* script, std::string* error) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  // An empty file sets the fail bit on text, not on file, so it passes here and parses as a script
  // without keys.
  if (!file) {
    *error = "cannot be read";
    return false;
  }
  return parseKeyScript(text.str(), script, error);
}

}  // namespace platform
