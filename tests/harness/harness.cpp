/*
 * Puts the fake backends behind the game's global platform table and drives the real message loop
 * against them. The constructor fills the table, boot() runs the start-up, and step() then sets
 * the keys for the coming frame before each pass of the loop. The quit flag ties these together:
 * once a start-up fails or the loop ends, no more frames run. The table is global, so only one
 * harness can be live at a time.
 */
#include "harness/harness.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "core/keyboard.h"
#include "core/shell.h"
#include "frontend/game_setup.h"
#include "writers.h"
#include "platform/platform.h"
#include "platform/testing/scratch.h"

namespace harness {

std::string fixturesDir() {
  std::string dir = NV_FIXTURES_DIR;
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

std::string readFile(const std::string& path) {
  std::string text, error;
  if (!platform::readFileText(path, &text, &error)) ADD_FAILURE() << error;
  return text;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::readFileBytes(path, &bytes, &error)) ADD_FAILURE() << error;
  return bytes;
}

bool fixturesRequired() {
  const char* v = std::getenv("NV_REQUIRE_FIXTURES");
  return v && std::string(v) == "1";
}

GameHarness::GameHarness() {
  // Nowhere else would do: the game writes its saves into this folder.
  if (!scratch_.ok()) throw std::runtime_error(scratch_.error());
  // The table gets raw pointers to this object's members, so they must stay in place until the
  // destructor clears it.
  files_.reset(platform::createDirectoryFiles(scratch_.path().c_str()));
  platform::g_platform = {};
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files_.get();
  platform::g_platform.graphics = &graphics;
  platform::g_platform.audio = &audio;
  installGameHooks();
}

GameHarness::~GameHarness() {
  // A game still running is shut down the way closing the window does it.
  if (booted_ && !quit_ && window.exists()) {
    // Pumped here because the members the game still points to are destroyed only after this body.
    window.events.push_back(platform::WindowEvent::CloseRequested);
    while (pumpMessageLoop()) {
    }
  }
  platform::g_platform = {};
}

void GameHarness::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (!files_->writeWholeFile(name.c_str(), bytes.data(), bytes.size()))
    ADD_FAILURE() << files_->pathOf(name.c_str()) << ": " << files_->lastFailure();
}

void GameHarness::writeEmptyArchive() { writeFile("data.dat", buildArchive({})); }

int GameHarness::boot() {
  booted_ = true;
  int r = startGame();
  // A failed start counts as quit, so step() returns 0 and the destructor pumps nothing.
  if (!r) quit_ = true;
  return r;
}

void GameHarness::holdKeysInFrame(uint32_t frame, std::vector<int> keys) {
  // Frame 5 on an empty script makes entries 0 to 5; a second call for the same frame replaces its
  // keys.
  if (script_.size() <= frame) script_.resize(frame + 1);
  script_[frame] = std::move(keys);
}

void GameHarness::applyKeys(uint32_t frame) {
  // Starting from empty releases every key that none of the three sources names for this frame.
  window.keysDown.clear();
  for (int k : held_) window.keysDown.insert(g_keys[k].virtualKey);
  if (frame < script_.size())
    for (int k : script_[frame]) window.keysDown.insert(g_keys[k].virtualKey);
  for (uint32_t code : platform::keysHeldInFrame(keyScript_, frame)) window.keysDown.insert(code);
}

int GameHarness::step(int frames) {
  int ran = 0;
  while (ran < frames && !quit_) {
    uint32_t before = g_frameCounter;
    // The counter still holds the last frame run, so the pass about to start is frame before + 1.
    applyKeys(before + 1);
    if (!pumpMessageLoop()) {
      quit_ = true;
      break;
    }
    // A pass that runs no frame leaves the counter alone; it is not counted, and the same frame's
    // keys are set again.
    if (g_frameCounter != before) ++ran;
  }
  return ran;
}

void expectFailedStart(GameHarness& game, const char* text, const char* caption) {
  // An ASSERT, since the lines below index messages[0].
  ASSERT_EQ(game.window.messages.size(), 1u);
  EXPECT_EQ(game.window.messages[0].text, text);
  EXPECT_EQ(game.window.messages[0].caption, caption);
  EXPECT_FALSE(game.window.messages[0].windowShown);
  EXPECT_EQ(game.window.showCount, 0);
  EXPECT_FALSE(game.window.exists());
  EXPECT_EQ(game.window.touchedAfterDestroy, 0);
  EXPECT_EQ(game.step(1), 0);
  EXPECT_TRUE(game.quit());
}

}  // namespace harness
