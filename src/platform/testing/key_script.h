// Key scripts: which keys are held in which frame, written as text so that a
// replay test and a screenshot tool can play the same piece of a game.
//
//   # a comment; blank lines are ignored
//   <frame> <key>[+<key>...]          held during that frame (1 = the first)
//   <first>-<last> <key>[+<key>...]   held during each of those frames
//
// Keys: Down Up Right Left Escape Control Return Z Space Shift A S D P.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace platform {

struct KeyScript {
  std::map<uint32_t, std::set<uint32_t>> held;  // frame -> virtual-key codes
  uint32_t lastFrame = 0;                        // the last frame with a key
};

// Parses a script; false with a message naming the line on a bad one.
bool parseKeyScript(const std::string& text, KeyScript* script, std::string* error);
// Reads and parses the script in a file; false with "cannot be read" or the
// parse's message.
bool readKeyScriptFile(const std::string& path, KeyScript* script, std::string* error);
// The virtual-key codes held in a frame (none outside the script).
const std::set<uint32_t>& keysHeldInFrame(const KeyScript& script, uint32_t frame);

}  // namespace platform
