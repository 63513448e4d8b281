// Runs the soak driver on a small game of its own: a one-member party in a
// walled yard whose every way out starts a boss battle. Random play loses it
// at once, and the driver must bring the game back to where its key script
// ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harness/process.h"
#include "platform/testing/scratch.h"
#include "writers.h"

namespace {

// A 7 x 7 map walled round: the party stands at the centre cell (3, 3)
// (world 0, 0), and the four cells beside it are floor triggers.
databuild::MapDef yardMap() {
  databuild::MapDef d;
  d.width = d.height = 7;
  for (uint32_t r = 0; r < d.height; ++r)
    for (uint32_t c = 0; c < d.width; ++c) {
      const bool edge = r == 0 || c == 0 || r == d.height - 1 || c == d.width - 1;
      d.cells.push_back(edge ? 17 : 1);
      d.events.push_back(0);
    }
  d.events[1 * 7 + 1] = 1;  // the set-up's cell (an auto-run event still needs one)
  const int triggers[4][2] = {{3, 2}, {3, 4}, {2, 3}, {4, 3}};
  for (int e = 0; e < 4; ++e) d.events[static_cast<size_t>(triggers[e][1] * 7 + triggers[e][0])] = static_cast<uint8_t>(2 + e);
  return d;
}

// Event 1 sets up the party (character 6 alone, facing up) once; events
// 2..5 each start a battle against the first boss.
std::string yardEvents() {
  std::string text = "$99,0,$0,#1,3,3,90,1,1,0,6,3,3,0,#2,0,#7,0,#99,@";
  for (int e = 0; e < 4; ++e) text += "$2,#15,1,12,8,4,#99,@";
  return text;
}

size_t countOf(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(Soak, AfterALostBattleRandomPlayGoesOnFromWhereTheCutKeyScriptEnded) {
  platform::ScratchDir dir("nv-soak-test");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string data = dir.path() + "/data";
  ASSERT_TRUE(std::filesystem::create_directory(data)) << data;
  std::string error;
  ASSERT_TRUE(platform::copyFiles(NV_DATA_DIR, data, {"data.dat"}, &error)) << error;
  const std::vector<uint8_t> maps = databuild::writeMapPack({yardMap()});
  const std::vector<uint8_t> events = databuild::writeEventPack({yardEvents()});
  ASSERT_TRUE(platform::writeFileBytes(data + "/mappack.dat", maps.data(), maps.size(), &error)) << error;
  ASSERT_TRUE(platform::writeFileBytes(data + "/epack.dat", events.data(), events.size(), &error)) << error;
  // A new game, then keys the cut drops: had they played, the party would
  // have stepped onto a trigger before random play began.
  const std::string keys = dir.path() + "/yard.keys";
  const std::string script = "5 Return\n10 Down\n15 Return\n61-100 Up\n";
  ASSERT_TRUE(platform::writeFileBytes(keys, script.data(), script.size(), &error)) << error;

  // Frames end the run; the time given is far beyond them.
  harness::ChildProcess soak(
      {NV_SOAK_BINARY, "--keys", keys, "--keys-until", "60", "--seed", "7", "--frames", "8000", data, "240"},
      dir.path(), {});
  ASSERT_TRUE(soak.waitForExit()) << soak.errText();
  const std::string output = soak.outText();
  ASSERT_EQ(soak.exitCode(), 0) << output << soak.errText();
  const std::string start = "map 0, the leader at (0.0, 0.0)";
  EXPECT_NE(output.find("soak: random play starts in frame 61 on " + start), std::string::npos) << output;
  // Each load puts the party back on that cell, after a battle lost.
  const size_t loads = countOf(output, "back on the title; loaded the start again: ");
  EXPECT_GE(loads, 2u) << output;
  EXPECT_EQ(countOf(output, "back on the title; loaded the start again: " + start), loads) << output;
  std::smatch battles;
  ASSERT_TRUE(std::regex_search(output, battles, std::regex("\nsoak: ([0-9]+) battles, "))) << output;
  EXPECT_GE(std::stoul(battles[1].str()), loads) << output;
  EXPECT_NE(output.find("soak: random play on each map (frames): 0 ("), std::string::npos) << output;
  EXPECT_NE(output.find("soak: no fault"), std::string::npos) << output;
}

}  // namespace
