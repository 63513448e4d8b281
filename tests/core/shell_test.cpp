/*
 * Runs the game shell against a fake window, clock and graphics, and checks start-up, the frame
 * loop and shutdown. The shell reaches its subsystems through g_shellHooks, and the hooks
 * installed here log their names in g_calls, so a test compares whole call sequences. The start-up
 * hook for the title screen starts a test task that logs its update and draw. Hooks and tasks
 * share the globals below, so prepareGame must run before each boot to reset them and to name the
 * harness in use.
 */
#include "core/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive.h"
#include "core/keyboard.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "harness/harness.h"

namespace {

// Every hook and test task writes what it does here.
std::vector<std::string> g_calls;
// What the hooks should report as failing. The flags stay set until the next reset, while
// lostDevices counts down by one for each present that reports a lost device.
struct Failures {
  bool mapData = false, sound = false, graphics = false;
  int lostDevices = 0;
} g_fail;
uint32_t g_updateAdvanceMs = 0;  // how long each update of the test task takes
std::vector<std::string> g_keySeen;  // keys pressed as the update and the draw saw them

void call(const char* what) { g_calls.emplace_back(what); }

void testTaskUpdate(TaskSlot*);
void testTaskDraw(TaskSlot*) {
  call("draw");
  if (keyPressed(KEY_RETURN)) g_keySeen.push_back("draw");
}

// The hooks and task callbacks are plain functions without captures, so the test task reaches the
// current harness through this pointer.
harness::GameHarness* g_game = nullptr;

void testTaskUpdate(TaskSlot*) {
  call("update");
  if (keyPressed(KEY_RETURN)) g_keySeen.push_back("update");
  // Moves the fake clock to stand for work done in the update. The frame limiter then has that
  // much less time left to wait.
  g_game->clock.now += g_updateAdvanceMs;
}

// Clears the logs and failure switches before replacing the hooks, so nothing carries over from an
// earlier test or loop case.
void installRecordingHooks() {
  g_calls.clear();
  g_keySeen.clear();
  g_fail = Failures{};
  g_updateAdvanceMs = 0;
  g_shellHooks.resetPlayState = [] { call("resetPlayState"); };
  g_shellHooks.initMapData = [] {
    call("initMapData");
    // Makes the real task pool, because the title hook and the shell's update and draw passes need
    // live slots. The shutdown hook destroys it again.
    return g_fail.mapData ? 0 : createTaskPool();
  };
  g_shellHooks.shutdownMapData = [] {
    call("shutdownMapData");
    destroyTaskPool();
  };
  g_shellHooks.initSound = [] {
    call("initSound");
    return g_fail.sound ? 0 : 1;
  };
  g_shellHooks.releaseSound = [] { call("releaseSound"); };
  g_shellHooks.createGraphicsDevice = [] {
    call("createGraphicsDevice");
    return g_fail.graphics ? 0 : 1;
  };
  g_shellHooks.releaseGraphics = [] { call("releaseGraphics"); };
  g_shellHooks.beginScene = [] {
    call("beginScene");
    return 1;
  };
  g_shellHooks.endSceneAndPresent = [] {
    call("present");
    // Returning 1 tells the shell that the device is lost. With lostDevices at 1, the first
    // present fails and the next one returns 0.
    if (g_fail.lostDevices > 0) {
      --g_fail.lostDevices;
      return 1;
    }
    return 0;
  };
  g_shellHooks.clearSoundRequests = [] { call("clearSound"); };
  g_shellHooks.flushSoundRequests = [] { call("flushSound"); };
  g_shellHooks.startTitleScreen = [] {
    call("startTitleScreen");
    TaskSlot* t = takeTaskSlot(SLOT_TITLE_SCREEN);
    // Starts the test task in the title's real slot and group, so its draw and update appear in
    // the log of every normal frame.
    startTask(t, GROUP_TITLE_SCREEN, testTaskUpdate, testTaskDraw);
  };
}

// Points the hooks at a game with an archive of empty entries.
void prepareGame(harness::GameHarness& g) {
  g_game = &g;
  installRecordingHooks();
  g.writeEmptyArchive();
}

class ShellTest : public ::testing::Test {
 protected:
  // The hooks and the archive must be in place before boot, which uses both.
  void SetUp() override { prepareGame(game); }
  // Boots and forgets the start-up calls.
  void bootAndClear() {
    ASSERT_EQ(game.boot(), 1);
    ASSERT_TRUE(game.window.shown);
    // After this, g_calls holds only what the frames themselves do.
    g_calls.clear();
  }
  harness::GameHarness game;
};

using Calls = std::vector<std::string>;

TEST_F(ShellTest, StartupRunsInOrderBeforeTheWindowIsShown) {
  ASSERT_EQ(game.boot(), 1);
  EXPECT_EQ(g_calls, (Calls{"resetPlayState", "initMapData", "initSound", "createGraphicsDevice",
                            "startTitleScreen"}));
  EXPECT_EQ(game.window.title, "ノルヴェスタ");
  EXPECT_EQ(game.window.width, 640);
  EXPECT_EQ(game.window.height, 480);
  EXPECT_EQ(game.window.showCount, 1);
  EXPECT_EQ(game.clock.periodBegun, 1);
  EXPECT_EQ(g_running, 1u);
  EXPECT_TRUE(game.window.messages.empty());
  EXPECT_NE(g_dataArchive, nullptr);
}

TEST_F(ShellTest, StartupFailures) {
  struct Case {
    const char* text;
    const char* caption;
    void (*arrange)(harness::GameHarness&);
    Calls calls;
  };
  // Each row stops start-up one stage later than the row before. The second row shows that the
  // archive loads after initMapData and before initSound. The release calls also show that a stage
  // that failed is still released, as with shutdownMapData after a failed initMapData.
  const Case cases[] = {
      {"init error", "", [](harness::GameHarness&) { g_fail.mapData = true; },
       {"resetPlayState", "initMapData", "shutdownMapData"}},
      {"data load fail", "error",
       [](harness::GameHarness& g) { g.writeFile("data.dat", std::vector<uint8_t>(100, 0)); },
       {"resetPlayState", "initMapData", "shutdownMapData"}},
      {"direct sound error", "", [](harness::GameHarness&) { g_fail.sound = true; },
       {"resetPlayState", "initMapData", "initSound", "releaseSound", "shutdownMapData"}},
      {"direct graphics error", "", [](harness::GameHarness&) { g_fail.graphics = true; },
       {"resetPlayState", "initMapData", "initSound", "createGraphicsDevice", "releaseSound",
        "releaseGraphics", "shutdownMapData"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh harness for each case keeps window counts, messages and files from mixing between
    // failures.
    harness::GameHarness g;
    prepareGame(g);
    c.arrange(g);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGame(), EXIT_FAILED);  // the whole program ends with a failure's code
    const std::string err = testing::internal::GetCapturedStderr();
    // The box's text is on stderr too.
    EXPECT_NE(err.find(*c.caption ? std::string(c.caption) + ": " + c.text : c.text),
              std::string::npos)
        << err;
    EXPECT_EQ(g_calls, c.calls);
    harness::expectFailedStart(g, c.text, c.caption);
    EXPECT_EQ(g.window.destroyCount, 1);
    // No frame ran and the timer period was never begun, so every one of these failures comes
    // before the main loop starts.
    EXPECT_EQ(g_frameCounter, 0u);
    EXPECT_EQ(g.clock.periodBegun, 0);
    // Nothing acquired before the failure outlives it.
    EXPECT_EQ(g_taskPool, nullptr);
    EXPECT_EQ(g_dataArchive, nullptr);
  }
}

TEST_F(ShellTest, NoWindowEndsWithAFailure) {
  game.window.failCreate = true;
  EXPECT_EQ(runGame(), EXIT_FAILED);
  // The window is created before any hook runs, so there is nothing to release and no message box
  // either.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(game.window.messages.empty());
}

TEST_F(ShellTest, QuitEndsWithExitCodeZero) {
  bootAndClear();
  game.window.events.push_back(platform::WindowEvent::CloseRequested);
  // Pumps until the close request has been handled and the loop reports its end. The exit code is
  // read only after that.
  while (pumpMessageLoop()) {
  }
  EXPECT_EQ(exitCode(), EXIT_OK);
}

TEST_F(ShellTest, FrameRendersThenUpdates) {
  bootAndClear();
  ASSERT_EQ(game.step(2), 2);
  // The draw shows the state left by the previous update, and sound requests are cleared before
  // the update and flushed after it.
  const Calls frame = {"beginScene", "draw", "present", "clearSound", "update", "flushSound"};
  Calls two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  EXPECT_EQ(g_calls, two);
}

TEST_F(ShellTest, FrameLastsSeventeenMilliseconds) {
  struct Case {
    const char* name;
    uint32_t start;
    uint32_t updateMs;
    uint32_t frameMs;
  };
  const Case cases[] = {
      {"idle frame", 1000, 0, 17},
      {"across the 32-bit wrap", 0xFFFFFFF8u, 0, 17},
      {"busy frame", 5000, 10, 17},
      {"frame longer than the budget does not wait", 7000, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::GameHarness g;
    prepareGame(g);
    ASSERT_EQ(g.boot(), 1);
    g_updateAdvanceMs = c.updateMs;
    // Set after boot so that the measured frames start at an exact count. In the wrap case three
    // frames run from 0xFFFFFFF8 to 43, and the unsigned subtraction still gives 51.
    g.clock.now = c.start;
    unsigned long spinsBefore = g.clock.spins;
    ASSERT_EQ(g.step(3), 3);
    // The update time is part of the budget, not added to it: 10 ms of work still makes a 17 ms
    // frame, so three take 51. With 25 ms of work nothing is left to wait for, and three take 75.
    EXPECT_EQ(g.clock.now - c.start, 3 * c.frameMs);
    // The wait sleeps most of the frame and spins only the last milliseconds.
    EXPECT_LE(g.clock.spins - spinsBefore, 3u * 3u);
  }
}

TEST_F(ShellTest, FrameEndsAsTheMillisecondCountTurnsAndSpinsOnlyItsLastFraction) {
  bootAndClear();
  // A frame that starts late in its millisecond still ends when the count
  // reaches 17 past its start: 16.1 ms later.
  game.clock.now = 3000;
  // The frame starts at 3000.9 ms and ends at 3017.0 ms, since the limiter compares whole
  // millisecond counts.
  game.clock.subUs = 900;
  const unsigned long spinsBefore = game.clock.spins;
  ASSERT_EQ(game.step(1), 1);
  EXPECT_EQ(game.clock.now, 3017u);
  EXPECT_EQ(game.clock.subUs, 0u);
  // The bound is the number of relax steps that fit into the final spin window. A wait that spun
  // for the whole frame would go far over it.
  EXPECT_LE(game.clock.spins - spinsBefore, FRAME_SPIN_US / platform::FakeClock::RELAX_US);
}

TEST_F(ShellTest, KeysArePolledAtTheStartOfTheUpdate) {
  // Return goes down in frame 2 and stays down through frame 4.
  for (uint32_t f = 2; f <= 4; ++f) game.holdKeysInFrame(f, {KEY_RETURN});
  bootAndClear();
  ASSERT_EQ(game.step(1), 1);
  EXPECT_TRUE(g_keySeen.empty());
  ASSERT_EQ(game.step(1), 1);
  EXPECT_EQ(g_keySeen, (std::vector<std::string>{"update"}));  // the draw ran before the poll
  ASSERT_EQ(game.step(1), 1);  // frame 3: the draw sees frame 2's poll
  EXPECT_EQ(g_keySeen, (std::vector<std::string>{"update", "draw"}));
  // Frames 4 to 6: the key is held in frame 4 and up from frame 5, and neither state adds an
  // entry.
  ASSERT_EQ(game.step(3), 3);  // held, then released: no new press
  EXPECT_EQ(g_keySeen.size(), 2u);
}

TEST(Keyboard, PressedEdges) {
  struct Case {
    uint16_t now, before;
    int pressed;
  };
  // A press counts only when the key is down now and was up at the previous poll. Holding it,
  // releasing it and leaving it up all give 0.
  const Case cases[] = {{0x80, 0, 1}, {0x80, 0x80, 0}, {0, 0x80, 0}, {0, 0, 0}};
  initKeys();
  for (const Case& c : cases) {
    g_keys[KEY_Z].now = c.now;
    g_keys[KEY_Z].before = c.before;
    EXPECT_EQ(keyPressed(KEY_Z), c.pressed);
  }
  EXPECT_EQ(g_keys[KEY_DOWN].virtualKey, 0x28u);
  EXPECT_EQ(g_keys[KEY_P].virtualKey, 0x50u);
}

TEST_F(ShellTest, KeyHeldAtStartAndTwoKeysInOneFrame) {
  // Held before boot, yet the first frame must report a press, because no earlier poll has seen
  // the key down.
  game.holdKeys({KEY_RETURN, KEY_Z});
  bootAndClear();
  ASSERT_EQ(game.step(1), 1);
  EXPECT_EQ(keyPressed(KEY_RETURN), 1);
  EXPECT_EQ(keyPressed(KEY_Z), 1);
  EXPECT_EQ(keyHeld(KEY_A), 0);
  ASSERT_EQ(game.step(1), 1);
  EXPECT_EQ(keyPressed(KEY_RETURN), 0);
  EXPECT_EQ(keyHeld(KEY_RETURN), 1);
}

const Calls kShutdown = {"shutdownMapData", "releaseSound", "releaseGraphics"};

TEST_F(ShellTest, CloseRequestShutsDownBetweenFrames) {
  bootAndClear();
  ASSERT_EQ(game.step(1), 1);
  g_calls.clear();
  game.window.events.push_back(platform::WindowEvent::CloseRequested);
  // The request is handled before the next frame begins, so none of the five frames runs and the
  // log holds only the shutdown calls.
  EXPECT_EQ(game.step(5), 0);
  EXPECT_TRUE(game.quit());
  EXPECT_EQ(g_calls, kShutdown);
  EXPECT_EQ(game.window.destroyCount, 1);
  EXPECT_EQ(game.clock.periodEnded, 1);
  EXPECT_EQ(g_dataArchive, nullptr);
  EXPECT_EQ(g_taskPool, nullptr);
}

TEST_F(ShellTest, ClearedRunFlagShutsDownAfterTheUpdatePass) {
  bootAndClear();
  // A task below the title clears the run flag; the title still updates.
  TaskSlot* t = takeTaskSlot(50);
  startTask(t, 1, [](TaskSlot*) {
    call("quit");
    g_running = 0;
  }, nullptr);
  // Only one of the three frames runs. The flag is looked at once the frame is over, so the
  // title's update and the sound flush still happen before shutdown.
  EXPECT_EQ(game.step(3), 1);
  EXPECT_EQ(g_calls, (Calls{"beginScene", "draw", "present", "clearSound", "quit", "update",
                            "flushSound", "shutdownMapData", "releaseSound", "releaseGraphics"}));
  EXPECT_TRUE(game.quit());
}

TEST_F(ShellTest, LostDeviceIsRecreatedAfterPlacingTheWindow) {
  bootAndClear();
  g_fail.lostDevices = 1;
  // Recovery takes place inside the frame that lost the device: its update still runs, and the
  // second frame is a normal one.
  ASSERT_EQ(game.step(2), 2);
  const Calls expected = {"beginScene", "draw", "present", "releaseGraphics", "createGraphicsDevice",
                          "clearSound", "update", "flushSound",
                          "beginScene", "draw", "present", "clearSound", "update", "flushSound"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(game.window.placements, std::vector<bool>{true});
  EXPECT_EQ(g_running, 1u);
}

TEST_F(ShellTest, FailedRecreationEndsTheGameAtTheEndOfTheFrame) {
  bootAndClear();
  g_fail.lostDevices = 1;
  // Set after boot, so the first device was created normally and only the recreation fails.
  g_fail.graphics = true;
  EXPECT_EQ(game.step(3), 1);
  const Calls expected = {"beginScene", "draw", "present", "releaseGraphics", "createGraphicsDevice",
                          "clearSound", "update", "flushSound", "shutdownMapData", "releaseSound",
                          "releaseGraphics"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_TRUE(game.quit());
  // Unlike a start-up failure this shows no message box, but the exit code still reports a
  // failure.
  EXPECT_EQ(game.window.messages.size(), 0u);
  EXPECT_EQ(exitCode(), EXIT_FAILED);
}

}  // namespace
