/*
 * Parses short key scripts held in strings, asks which keys are down in chosen frames, and checks
 * that a malformed line is refused with an exact message giving its number.
 */
#include "platform/testing/key_script.h"

#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

using platform::KeyScript;

TEST(KeyScript, FramesRangesAndChords) {
  KeyScript s;
  std::string error;
  ASSERT_TRUE(platform::parseKeyScript("# title\n\n3 Return\n5-7 Up   # walk\n6 Z+Shift\n", &s, &error))
      << error;
  // This is the highest frame covered, taken from the range 5-7, although the last line of the
  // script names frame 6.
  EXPECT_EQ(s.lastFrame, 7u);
  EXPECT_TRUE(platform::keysHeldInFrame(s, 2).empty());
  EXPECT_EQ(platform::keysHeldInFrame(s, 3), std::set<uint32_t>{platform::VK_CODE_RETURN});
  // Overlapping lines add up: Up comes from the range, Z and Shift from the chord.
  EXPECT_EQ(platform::keysHeldInFrame(s, 6),
            (std::set<uint32_t>{platform::VK_CODE_UP, 'Z', platform::VK_CODE_SHIFT}));
  EXPECT_EQ(platform::keysHeldInFrame(s, 7), std::set<uint32_t>{platform::VK_CODE_UP});
  EXPECT_TRUE(platform::keysHeldInFrame(s, 8).empty());
}

TEST(KeyScript, BadLinesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1 Return\n2 Jump\n", "line 2: unknown key 'Jump'"},
      {"0 Return\n", "line 1: bad frame '0'"},
      {"9-4 Up\n", "line 1: bad frame range '9-4'"},
      {"x Up\n", "line 1: bad frame 'x'"},
      {"4\n", "line 1: expected <frame> <key>[+<key>...]"},
      {"4 Up Down\n", "line 1: expected <frame> <key>[+<key>...]"},
      {"99999999999 Up\n", "line 1: bad frame '99999999999'"},
  };
  // The messages are compared whole. The frame number too large for 32 bits must be reported, not
  // wrapped.
  for (const auto& c : cases) {
    KeyScript s;
    std::string error;
    EXPECT_FALSE(platform::parseKeyScript(c.text, &s, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
