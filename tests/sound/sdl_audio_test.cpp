// The real SDL backend and its mixer, heard through SDL's "disk" audio
// driver, which writes the mixed stream (signed 16-bit stereo) to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "core/archive.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "harness/harness.h"
#include "harness/test_sounds.h"
#include "platform/platform.h"
#include "platform/sdl_audio.h"
#include "platform/testing/scratch.h"
#include "sound/sound.h"

namespace {

constexpr uint32_t EFFECT_FRAMES = 4410;  // 0.1 s
constexpr int16_t EFFECT_LEVEL = 12000;
constexpr uint32_t MUSIC_FRAMES = 2205;  // 0.05 s
constexpr int16_t MUSIC_LEVEL = -7000;

int s_requestInFrame = -1;  // the effect the test task requests this frame

void requestingTask(TaskSlot*) {
  if (s_requestInFrame >= 0) requestSound(s_requestInFrame, 0);
}

// The disk driver writes at its own pace, one device buffer per buffer's
// time (its default), so the file grows at the rate of real playback. The
// test reads only what was added since it last looked and keeps at most
// OUTPUT_FRAMES_MAX frames.
constexpr size_t OUTPUT_FRAMES_MAX = 44100 * 20;
constexpr int WAIT_SECONDS = 60;

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok()) << dir_.error();
    path_ = dir_.path() + "/output.raw";
    // There from the start, so that every look at it can insist on it.
    std::string error;
    ASSERT_TRUE(platform::writeFileBytes(path_, nullptr, 0, &error)) << error;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");
  }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  // The whole frames written so far, interleaved left and right.
  const std::vector<int16_t>& output() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
      ADD_FAILURE() << path_ << ": cannot be opened";
      return frames_;
    }
    in.seekg(static_cast<std::streamoff>(bytesRead_));
    char chunk[16384];
    while (in && frames_.size() / 2 < OUTPUT_FRAMES_MAX) {
      in.read(chunk, sizeof chunk);
      const std::streamsize n = in.gcount();
      if (n <= 0) break;
      bytesRead_ += static_cast<size_t>(n);
      pending_.insert(pending_.end(), chunk, chunk + n);
      const size_t whole = pending_.size() / 4 * 4;
      for (size_t i = 0; i < whole; i += 2)
        frames_.push_back(static_cast<int16_t>(static_cast<uint16_t>(
            static_cast<uint8_t>(pending_[i]) | static_cast<uint8_t>(pending_[i + 1]) << 8)));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
    }
    return frames_;
  }

  // Polls the output until `done` holds of it; false after a generous
  // bound, or once the output is longer than the test may keep.
  bool waitForOutput(const std::function<bool(const std::vector<int16_t>&)>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(WAIT_SECONDS);
    while (std::chrono::steady_clock::now() < give_up) {
      const std::vector<int16_t>& s = output();
      if (done(s)) return true;
      if (s.size() / 2 >= OUTPUT_FRAMES_MAX) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  platform::ScratchDir dir_{"nv-disk-audio"};
  std::string path_;
  size_t bytesRead_ = 0;
  std::vector<char> pending_;
  std::vector<int16_t> frames_;
};

// The first frame at or after `from` whose left sample is `level`, or npos.
size_t findFrame(const std::vector<int16_t>& s, int16_t level, size_t from = 0) {
  for (size_t f = from; 2 * f < s.size(); ++f)
    if (s[2 * f] == level) return f;
  return std::string::npos;
}

// Frames [first, first + count) all hold `level` on both sides.
::testing::AssertionResult framesAre(const std::vector<int16_t>& s, size_t first, size_t count,
                                     int16_t level) {
  for (size_t f = first; f < first + count; ++f)
    if (s[2 * f] != level || s[2 * f + 1] != level)
      return ::testing::AssertionFailure() << "frame " << f << " is " << s[2 * f] << ", "
                                           << s[2 * f + 1] << " instead of " << level;
  return ::testing::AssertionSuccess();
}

TEST_F(DiskAudio, EffectsAndMusicReachTheOutput) {
  platform::SdlAudio sdl;  // outlives the game, which closes its device
  harness::GameHarness game;
  platform::g_platform.audio = &sdl;
  g_shellHooks = defaultShellHooks();
  registerSoundHooks(g_shellHooks);
  std::vector<harness::Bytes> entries;
  harness::addTestSounds(entries);
  entries[ENTRY_FIRST_SOUND + SOUND_HIT] = harness::makeLevelWav(44100, EFFECT_FRAMES, EFFECT_LEVEL);
  entries[ENTRY_FIRST_SOUND + MUSIC_FIELD] = harness::makeLevelWav(44100, MUSIC_FRAMES, MUSIC_LEVEL);
  game.writeFile("data.dat", harness::buildArchive(entries));
  ASSERT_EQ(game.boot(), 1);
  ASSERT_TRUE(game.window.messages.empty()) << game.window.messages[0].text;
  startTask(takeTaskSlot(SLOT_SHARED_FIRST), GROUP_BATTLE_UNIT, requestingTask, nullptr);

  // The stream runs, and it is silent while nothing plays.
  s_requestInFrame = -1;
  ASSERT_EQ(game.step(2), 2);
  ASSERT_TRUE(waitForOutput([](const auto& s) { return s.size() >= 2 * 4096; }));
  const std::vector<int16_t> before = output();
  EXPECT_TRUE(framesAre(before, 0, before.size() / 2, 0));

  // A frame requests the effect: after it, the whole effect is heard once.
  s_requestInFrame = SOUND_HIT;
  ASSERT_EQ(game.step(1), 1);
  s_requestInFrame = -1;
  size_t start = std::string::npos;
  ASSERT_TRUE(waitForOutput([&](const auto& s) {
    start = findFrame(s, EFFECT_LEVEL);
    return start != std::string::npos && s.size() / 2 >= start + EFFECT_FRAMES + 2048;
  })) << "the effect never reached the output";
  const std::vector<int16_t> heard = output();
  EXPECT_GE(start, before.size() / 2);
  EXPECT_TRUE(framesAre(heard, 0, start, 0));
  EXPECT_TRUE(framesAre(heard, start, EFFECT_FRAMES, EFFECT_LEVEL));
  EXPECT_TRUE(framesAre(heard, start + EFFECT_FRAMES, 2048, 0));

  // A looping music keeps sounding past its own length.
  playMusic(MUSIC_FIELD);
  size_t musicStart = std::string::npos;
  ASSERT_TRUE(waitForOutput([&](const auto& s) {
    musicStart = findFrame(s, MUSIC_LEVEL, start + EFFECT_FRAMES);
    return musicStart != std::string::npos && s.size() / 2 >= musicStart + 4 * MUSIC_FRAMES;
  })) << "the music never reached the output";
  EXPECT_TRUE(framesAre(output(), musicStart, 4 * MUSIC_FRAMES, MUSIC_LEVEL));
  stopMusic();
}

}  // namespace
