#include "harness/harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/keyboard.h"
#include "core/shell.h"
#include "frontend/game_setup.h"
#include "platform/byte_reader.h"
#include "platform/platform.h"

namespace harness {

std::string fixturesDir() {
  std::string dir = NV_FIXTURES_DIR;
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? dir : std::string();
}

bool fixturesRequired() {
  const char* v = std::getenv("NV_REQUIRE_FIXTURES");
  return v && std::string(v) == "1";
}

std::vector<uint8_t> buildArchive(const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> out(652, 0);
  for (int i = 0; i < 163; ++i) {
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t>& e = i < static_cast<int>(entries.size()) ? entries[i] : empty;
    platform::storeU32(out.data() + 4 * i, static_cast<uint32_t>(out.size() - 652));
    uint8_t count[4];
    platform::storeU32(count, static_cast<uint32_t>(e.size()));
    out.insert(out.end(), count, count + 4);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

GameHarness::GameHarness() {
  char tmpl[] = "/tmp/nv-test-XXXXXX";
  const char* made = ::mkdtemp(tmpl);
  dir_ = made ? made : "/tmp";
  files_.reset(platform::createDirectoryFiles(dir_.c_str()));
  platform::g_platform = {};
  platform::g_platform.window = &window;
  platform::g_platform.clock = &clock;
  platform::g_platform.files = files_.get();
  platform::g_platform.graphics = &graphics;
  installGameHooks();
}

GameHarness::~GameHarness() {
  // A game still running is shut down the way closing the window does it.
  if (booted_ && !quit_ && window.exists()) {
    window.events.push_back(platform::WindowEvent::CloseRequested);
    while (pumpMessageLoop()) {
    }
  }
  platform::g_platform = {};
  std::error_code ec;
  if (dir_.rfind("/tmp/nv-test-", 0) == 0) std::filesystem::remove_all(dir_, ec);
}

void GameHarness::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  files_->writeWholeFile(name.c_str(), bytes.data(), bytes.size());
}

void GameHarness::writeEmptyArchive() { writeFile("data.dat", buildArchive({})); }

int GameHarness::boot() {
  booted_ = true;
  int r = startGame();
  if (!r) quit_ = true;
  return r;
}

void GameHarness::holdKeysInFrame(uint32_t frame, std::vector<int> keys) {
  if (script_.size() <= frame) script_.resize(frame + 1);
  script_[frame] = std::move(keys);
}

void GameHarness::applyKeys(uint32_t frame) {
  window.keysDown.clear();
  for (int k : held_) window.keysDown.insert(g_keys[k].virtualKey);
  if (frame < script_.size())
    for (int k : script_[frame]) window.keysDown.insert(g_keys[k].virtualKey);
}

int GameHarness::step(int frames) {
  int ran = 0;
  while (ran < frames && !quit_) {
    uint32_t before = g_frameCounter;
    applyKeys(before + 1);
    if (!pumpMessageLoop()) {
      quit_ = true;
      break;
    }
    if (g_frameCounter != before) ++ran;
  }
  return ran;
}

}  // namespace harness
