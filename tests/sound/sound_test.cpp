// The sound system on the null audio device, driven through real frames of
// the shell: tasks request effects during the update pass, the frame plays
// them at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "core/archive.h"
#include "core/settings.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "harness/harness.h"
#include "harness/test_sounds.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace {

using platform::AudioCallKind;

// What the test tasks do in their update, told their slot number.
std::function<void(int slot)> s_onUpdate;

void runTestTask(TaskSlot* slot) {
  if (s_onUpdate) s_onUpdate(taskSlotIndex(slot));
}

// A booted game whose only live subsystem besides the core is sound.
class SoundGame : public ::testing::Test {
 protected:
  void SetUp() override {
    s_onUpdate = nullptr;
    g_shellHooks = defaultShellHooks();
    registerSoundHooks(g_shellHooks);
    std::vector<harness::Bytes> entries;
    harness::addTestSounds(entries);
    game.writeFile("data.dat", harness::buildArchive(entries));
    ASSERT_EQ(game.boot(), 1);
    ASSERT_TRUE(game.window.messages.empty());
    dev = game.audio.device();
    ASSERT_NE(dev, nullptr);
  }
  void TearDown() override { s_onUpdate = nullptr; }

  // Test tasks in the shared range, updated in slot order.
  void addTasks(int count) {
    for (int i = 0; i < count; ++i) {
      TaskSlot* slot = takeFreeTaskSlot(SLOT_SHARED_FIRST, SLOT_SHARED_END);
      ASSERT_NE(slot, nullptr);
      startTask(slot, GROUP_BATTLE_UNIT, runTestTask, nullptr);
    }
  }
  // One frame in which the first test task runs `update`.
  void frameDoing(const std::function<void()>& update) {
    s_onUpdate = [&](int slot) {
      if (slot == SLOT_SHARED_FIRST) update();
    };
    ASSERT_EQ(game.step(1), 1);
    s_onUpdate = nullptr;
  }
  void frameRequesting(int id, uint32_t keep) {
    frameDoing([&] { requestSound(id, keep); });
  }

  platform::AudioBufferHandle buf(int id) const { return g_soundBuffers[id]; }
  int plays(int id) const { return dev->countCalls(AudioCallKind::Play, buf(id)); }
  int allPlays() const {
    int n = 0;
    for (const platform::AudioCall& c : dev->calls) n += c.kind == AudioCallKind::Play;
    return n;
  }

  harness::GameHarness game;
  platform::NullAudioDevice* dev = nullptr;
};

TEST_F(SoundGame, StartUpMakesOneBufferPerSoundAndShutDownReleasesThem) {
  for (int id = 0; id < SOUND_COUNT; ++id) {
    const platform::NullAudioBuffer* b = dev->buffer(buf(id));
    ASSERT_NE(b, nullptr) << "sound " << id;
    EXPECT_EQ(b->frames, harness::TEST_SOUND_FRAMES);
    EXPECT_EQ(b->format.sampleRate, 11025u);
    EXPECT_FALSE(b->playing);
  }
  game.window.events.push_back(platform::WindowEvent::CloseRequested);
  game.step(1);
  ASSERT_TRUE(game.quit());
  EXPECT_TRUE(dev->closed);
  EXPECT_EQ(dev->buffers.size(), size_t{SOUND_COUNT});
  for (const platform::NullAudioBuffer& b : dev->buffers) EXPECT_TRUE(b.released);
  EXPECT_EQ(g_soundDevice, nullptr);
}

TEST_F(SoundGame, RequestsOfOneFramePlayOnceAtItsEnd) {
  addTasks(4);
  int playsDuringUpdate = -1;
  s_onUpdate = [&](int slot) {
    if (slot < SLOT_SHARED_FIRST + 3) requestSound(SOUND_HIT, slot % 2);
    if (slot == SLOT_SHARED_FIRST + 1) requestSound(SOUND_COIN, 0);
    if (slot == SLOT_SHARED_FIRST + 3) playsDuringUpdate = allPlays();
  };
  ASSERT_EQ(game.step(1), 1);
  s_onUpdate = nullptr;

  EXPECT_EQ(playsDuringUpdate, 0);
  EXPECT_EQ(plays(SOUND_HIT), 1);
  EXPECT_EQ(plays(SOUND_COIN), 1);
  EXPECT_EQ(allPlays(), 2);
  EXPECT_TRUE(dev->isPlaying(buf(SOUND_HIT)));
  EXPECT_FALSE(dev->buffer(buf(SOUND_HIT))->looping);

  // The requests lived for that frame only.
  ASSERT_EQ(game.step(1), 1);
  EXPECT_EQ(allPlays(), 2);
}

TEST_F(SoundGame, KeepFlagDecidesWhetherAPlayingEffectRestarts) {
  struct Case {
    const char* what;
    uint32_t playedFor;           // frames of the sound between the two frames
    std::vector<uint32_t> keeps;  // the second frame's requests, in update order
    uint32_t wantPosition;
  };
  const Case cases[] = {
      {"keep 0 restarts a playing effect", 300, {0}, 0},
      {"keep 1 lets a playing effect play on", 300, {1}, 300},
      {"keep 1 starts a finished effect again", harness::TEST_SOUND_FRAMES, {1}, 0},
      {"keep 0 starts a finished effect again", harness::TEST_SOUND_FRAMES + 5, {0}, 0},
      {"the frame's last request decides: keep 1", 300, {0, 0, 1}, 300},
      {"the frame's last request decides: keep 0", 300, {1, 0}, 0},
  };
  addTasks(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frameRequesting(SOUND_WALK, 0);
    ASSERT_TRUE(dev->isPlaying(buf(SOUND_WALK)));
    dev->advance(c.playedFor);
    int playsBefore = plays(SOUND_WALK);
    frameDoing([&] {
      for (uint32_t keep : c.keeps) requestSound(SOUND_WALK, keep);
    });
    EXPECT_EQ(plays(SOUND_WALK), playsBefore + 1);
    EXPECT_TRUE(dev->isPlaying(buf(SOUND_WALK)));
    EXPECT_EQ(dev->position(buf(SOUND_WALK)), c.wantPosition);
    stopAllEffects();
  }
}

TEST_F(SoundGame, WithEffectsOffRequestsAreKeptButNothingPlays) {
  addTasks(1);
  frameRequesting(SOUND_SWING, 0);
  dev->advance(200);
  g_effectsOn = 0;
  frameDoing([] {
    requestSound(SOUND_PUYO, 0);
    requestSound(SOUND_SWING, 0);
  });
  EXPECT_EQ(g_soundRequests[SOUND_PUYO].requested, 1u);
  EXPECT_EQ(plays(SOUND_PUYO), 0);
  EXPECT_EQ(plays(SOUND_SWING), 1);
  // The effect already playing is not touched, not even by stopAllEffects.
  stopAllEffects();
  EXPECT_TRUE(dev->isPlaying(buf(SOUND_SWING)));
  EXPECT_EQ(dev->position(buf(SOUND_SWING)), 200u);
  EXPECT_EQ(g_soundRequests[SOUND_PUYO].requested, 1u);
  // Music does not look at the effects switch.
  playMusic(MUSIC_FIELD);
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_FIELD)));
}

TEST_F(SoundGame, OnlyOneMusicPlaysAndItLoops) {
  playMusic(MUSIC_FIELD);
  ASSERT_TRUE(dev->isPlaying(buf(MUSIC_FIELD)));
  EXPECT_TRUE(dev->buffer(buf(MUSIC_FIELD))->looping);
  dev->advance(harness::TEST_SOUND_FRAMES * 2 + 250);
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_FIELD)));
  EXPECT_EQ(dev->position(buf(MUSIC_FIELD)), 250u);

  playMusic(MUSIC_BATTLE);
  EXPECT_FALSE(dev->isPlaying(buf(MUSIC_FIELD)));
  EXPECT_EQ(dev->position(buf(MUSIC_FIELD)), 0u);
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_BATTLE)));

  // The piece already playing starts again from its beginning.
  dev->advance(400);
  playMusic(MUSIC_BATTLE);
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_BATTLE)));
  EXPECT_EQ(dev->position(buf(MUSIC_BATTLE)), 0u);

  dev->advance(400);
  stopMusic();
  for (int id : {MUSIC_OPENING, MUSIC_FIELD, MUSIC_BATTLE}) {
    EXPECT_FALSE(dev->isPlaying(buf(id)));
    EXPECT_EQ(dev->position(buf(id)), 0u);
  }
}

TEST_F(SoundGame, PlayMusicWithMusicOffOnlyStops) {
  addTasks(1);
  playMusic(MUSIC_OPENING);
  dev->advance(123);
  g_musicOn = 0;
  playMusic(MUSIC_FIELD);
  for (int id : {MUSIC_OPENING, MUSIC_FIELD, MUSIC_BATTLE}) {
    EXPECT_FALSE(dev->isPlaying(buf(id)));
    EXPECT_EQ(dev->position(buf(id)), 0u);
  }
  EXPECT_EQ(plays(MUSIC_FIELD), 0);
  // Effects do not look at the music switch.
  frameRequesting(SOUND_BELL, 0);
  EXPECT_TRUE(dev->isPlaying(buf(SOUND_BELL)));
}

TEST_F(SoundGame, StopSoundWithdrawsTheRequestAndKeepsThePosition) {
  addTasks(1);
  frameRequesting(SOUND_ALARM, 1);
  dev->advance(300);
  frameDoing([] {
    requestSound(SOUND_ALARM, 1);
    stopSound(SOUND_ALARM);
  });
  EXPECT_EQ(plays(SOUND_ALARM), 1);
  EXPECT_FALSE(dev->isPlaying(buf(SOUND_ALARM)));
  EXPECT_EQ(dev->position(buf(SOUND_ALARM)), 300u);

  // Requested again with keep, it resumes where it stopped.
  frameRequesting(SOUND_ALARM, 1);
  EXPECT_TRUE(dev->isPlaying(buf(SOUND_ALARM)));
  EXPECT_EQ(dev->position(buf(SOUND_ALARM)), 300u);
}

TEST_F(SoundGame, StopAllEffectsClearsThisFramesRequestsAndLeavesTheMusic) {
  addTasks(2);
  frameRequesting(SOUND_PUYO, 0);
  playMusic(MUSIC_BATTLE);
  dev->advance(100);
  s_onUpdate = [](int slot) {
    if (slot == SLOT_SHARED_FIRST) requestSound(SOUND_BOM, 0);
    if (slot == SLOT_SHARED_FIRST + 1) stopAllEffects();  // a later task in the same pass
  };
  ASSERT_EQ(game.step(1), 1);
  s_onUpdate = nullptr;
  EXPECT_EQ(plays(SOUND_BOM), 0);
  EXPECT_FALSE(dev->isPlaying(buf(SOUND_PUYO)));
  EXPECT_EQ(dev->position(buf(SOUND_PUYO)), 0u);
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_BATTLE)));
  EXPECT_EQ(dev->position(buf(MUSIC_BATTLE)), 100u);
}

TEST_F(SoundGame, ALostBufferSilencesThatEffectForTheRestOfTheRun) {
  addTasks(1);
  const platform::AudioBufferHandle lost = buf(SOUND_HIT);
  dev->loseBuffer(lost);
  frameRequesting(SOUND_HIT, 0);
  EXPECT_EQ(buf(SOUND_HIT), 0u);
  EXPECT_EQ(dev->countCalls(AudioCallKind::Play, lost), 1);
  for (int i = 0; i < 3; ++i) frameRequesting(SOUND_HIT, i % 2);
  EXPECT_EQ(dev->countCalls(AudioCallKind::Play, lost), 1);
  // The others play on.
  frameRequesting(SOUND_SWING, 0);
  EXPECT_TRUE(dev->isPlaying(buf(SOUND_SWING)));
}

TEST_F(SoundGame, IdsOutsideTheTablesAreIgnored) {
  addTasks(1);
  playMusic(MUSIC_FIELD);
  const int bad[] = {-1, MUSIC_OPENING, MUSIC_BATTLE, SOUND_COUNT, 1000, INT_MIN, INT_MAX};
  for (int id : bad) {
    SCOPED_TRACE(id);
    size_t callsBefore = dev->calls.size();
    frameRequesting(id, 0);
    EXPECT_EQ(dev->calls.size(), callsBefore);
    for (const SoundRequest& r : g_soundRequests) EXPECT_EQ(r.requested, 0u);
    playSoundNow(id, 0);
    stopSound(id);
  }
  EXPECT_TRUE(dev->isPlaying(buf(MUSIC_FIELD)));
  // A music id outside 26..28 only stops the music.
  for (int id : {int{SOUND_PUYO}, -1, SOUND_COUNT}) {
    playMusic(MUSIC_FIELD);
    playMusic(id);
    EXPECT_FALSE(dev->isPlaying(buf(MUSIC_FIELD)));
    EXPECT_FALSE(dev->isPlaying(buf(SOUND_PUYO)));
  }
}

// Start-up with the whole game put together: a sound that cannot be made
// stops it with the message box, before the window is ever shown.
TEST(SoundStartUp, FailuresEndStartUpWithTheSoundErrorBox) {
  struct Case {
    const char* what;
    bool deviceFails;
    int soundId;  // the sound whose entry is replaced
    harness::Bytes entry;
  };
  const Case cases[] = {
      {"an empty entry", false, 0, {}},
      {"not a RIFF file", false, 3, harness::Bytes(64, 'x')},
      {"a non-PCM format", false, 12,
       harness::riffWave({harness::wavChunk("fmt ", harness::pcmFormatPayload(1, 22050, 16, 3)),
                          harness::wavChunk("data", harness::Bytes(32, 1))})},
      {"truncated samples in the last music", false, MUSIC_BATTLE,
       harness::riffWave({harness::wavChunk("fmt ", harness::pcmFormatPayload(1, 22050, 8)),
                          harness::wavChunk("data", harness::Bytes(32, 1), 33)})},
      // Without a device the entries are still read: a damaged one is reported.
      {"a damaged entry and no audio device", true, 7, harness::Bytes(64, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    harness::GameHarness game;
    game.audio.failOpen = c.deviceFails;
    std::vector<harness::Bytes> entries;
    harness::addTestSounds(entries);
    entries[ENTRY_FIRST_SOUND + c.soundId] = c.entry;
    game.writeFile("data.dat", harness::buildArchive(entries));

    testing::internal::CaptureStderr();
    EXPECT_EQ(game.boot(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    harness::expectFailedStart(game, "direct sound error", "");
    EXPECT_NE(err.find("sound " + std::to_string(c.soundId) + " (data.dat entry " +
                       std::to_string(ENTRY_FIRST_SOUND + c.soundId) + "): "),
              std::string::npos)
        << err;
    // What was made is released.
    EXPECT_EQ(g_soundDevice, nullptr);
    EXPECT_EQ(game.audio.closeCount, c.deviceFails ? 0 : 1);
    if (platform::NullAudioDevice* dev = game.audio.device(); dev && !c.deviceFails) {
      EXPECT_EQ(dev->buffers.size(), size_t(c.soundId));
      for (const platform::NullAudioBuffer& b : dev->buffers) EXPECT_TRUE(b.released);
    }
    // A failed start-up leaves the task pool and the archive to the end of
    // the process; free them here so the next case starts clean.
    destroyTaskPool();
    freeDataArchive();
  }
}

// No audio device: the game comes up silent and says so once.
TEST(SoundStartUp, NoAudioDeviceRunsSilent) {
  harness::GameHarness game;
  game.audio.failOpen = true;
  game.writeFile("data.dat", harness::buildMinimalGameArchive());
  testing::internal::CaptureStderr();
  ASSERT_EQ(game.boot(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(game.window.messages.empty());
  EXPECT_TRUE(game.window.shown);
  EXPECT_EQ(g_soundDevice, nullptr);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("the game runs silent"), std::string::npos) << err;
  // Requests and music do nothing, quietly.
  requestSound(SOUND_PUYO, 0);
  flushSoundRequests();
  playMusic(MUSIC_FIELD);
  stopAllEffects();
  EXPECT_EQ(game.step(2), 2);
}

}  // namespace
