// Runs the real program, as a player would start it: in a folder, with or
// without a display and a sound device, and with the data files missing or
// damaged.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/harness.h"
#include "harness/process.h"
#include "platform/testing/scratch.h"

namespace {

using Clock = std::chrono::steady_clock;

bool glRequired() {
  const char* v = std::getenv("NV_REQUIRE_GL");
  return v && std::strcmp(v, "1") == 0;
}

// The folder a run is started in.
constexpr const char* kRunDir = "nv-program";

// The data set's three files, as a player has them beside the game.
::testing::AssertionResult copyDataSet(const platform::ScratchDir& dir) {
  std::string error;
  if (platform::copyFiles(NV_DATA_DIR, dir.path(), {"data.dat", "mappack.dat", "epack.dat"}, &error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error;
}

using harness::Environment;

// A program started as a player starts it. Leak checking is off in the
// child: the system's display drivers are loaded and unloaded at run time and
// their allocations cannot be traced.
class Process : public harness::ChildProcess {
 public:
  Process(const std::vector<std::string>& argv, const std::string& dir, Environment env)
      : ChildProcess(argv, dir, withoutLeakChecks(std::move(env))) {}

 private:
  static Environment withoutLeakChecks(Environment env) {
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    return env;
  }
};

// An X server of our own (Xvfb), on the first free display it finds.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Xvfb writes its display number to fd 3 once it accepts clients.
      ::close(fds[0]);
      if (fds[1] != 3) {
        ::dup2(fds[1], 3);
        ::close(fds[1]);
      }
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto giveUp = Clock::now() + std::chrono::seconds(harness::CHILD_WAIT_BOUND_SECONDS);
    while (Clock::now() < giveUp && ::poll(&p, 1, 100) >= 0) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or "" when no server could be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::vector<std::string> game() { return {NV_GAME_BINARY}; }

// Offscreen video and no sound: the start-up runs without any device.
const Environment kHeadless = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};

int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RealProgram, DataFileFailuresNameTheFileAndTheReasonAndExitNonzero) {
  struct Case {
    const char* what;
    void (*arrange)(const std::string& dir);
    const char* reason;
  };
  std::vector<Case> cases = {
      {"no data.dat", [](const std::string&) {}, "No such file or directory"},
      {"a truncated data.dat",
       [](const std::string& dir) {
         std::filesystem::resize_file(dir + "/data.dat", 4000);
       },
       "the file is damaged: entry"},
      {"a data.dat that is a folder",
       [](const std::string& dir) {
         std::filesystem::remove(dir + "/data.dat");
         std::filesystem::create_directory(dir + "/data.dat");
       },
       "it is not a regular file"},
  };
  // Permissions bind everyone but root.
  if (::geteuid() != 0)
    cases.push_back({"a data.dat that cannot be read",
                     [](const std::string& dir) { ::chmod((dir + "/data.dat").c_str(), 0); },
                     "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScratchDir dir(kRunDir);
    ASSERT_TRUE(dir.ok()) << dir.error();
    if (std::string(c.what) != "no data.dat") {
      ASSERT_TRUE(copyDataSet(dir));
    }
    c.arrange(dir.path());
    Process p(game(), dir.path(), kHeadless);
    ASSERT_TRUE(p.waitForExit());
    const std::string err = p.errText();
    EXPECT_EQ(p.exitCode(), 1) << err;
    EXPECT_NE(err.find(dir.path() + "/data.dat: " + c.reason), std::string::npos) << err;
    EXPECT_NE(err.find("error: data load fail"), std::string::npos) << err;
  }
}

TEST(RealProgram, NoDisplayExitsAtOnceSayingSo) {
  platform::ScratchDir dir(kRunDir);
  ASSERT_TRUE(dir.ok()) << dir.error();
  Process p(game(), dir.path(),
            {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}});
  // It ends by itself, without waiting for anything.
  ASSERT_TRUE(p.waitForExit()) << p.errText();
  const std::string err = p.errText();
  EXPECT_EQ(p.exitCode(), 1) << err;
  EXPECT_EQ(err.rfind("no display", 0), 0u) << err;
  EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
  EXPECT_EQ(lineCount(err), 1) << err;
}

TEST(RealProgram, UnderAVirtualDisplayWithoutSoundTheGameRunsSilent) {
  VirtualDisplay x;
  if (x.display().empty()) {
    if (glRequired()) FAIL() << "Xvfb could not be started";
    GTEST_SKIP() << "Xvfb is not installed; skipped (NV_REQUIRE_GL=1 makes this fail)";
  }
  platform::ScratchDir dir(kRunDir);
  ASSERT_TRUE(dir.ok()) << dir.error();
  ASSERT_TRUE(copyDataSet(dir));
  // ALSA with a device that does not exist: the library complains at length
  // unless the game quietens it.
  Process p(game(), dir.path(),
            {{"DISPLAY", x.display().c_str()},
             {"WAYLAND_DISPLAY", nullptr},
             {"SDL_VIDEODRIVER", nullptr},
             {"SDL_AUDIODRIVER", "alsa"},
             {"AUDIODEV", "nv-no-such-device"}});
  // The sound step comes after the window; start-up goes on to the title.
  ASSERT_TRUE(p.waitForErrText("the game runs silent")) << p.errText();
  ASSERT_TRUE(p.waitUntilItCatchesTerm());
  // Let it run some frames.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  p.askToClose();
  ASSERT_TRUE(p.waitForExit());
  const std::string err = p.errText();
  // A start-up failure after the sound step would have ended it with 1 and
  // a message: 0 and the one line mean the game was up, title and all.
  EXPECT_EQ(p.exitCode(), 0) << err;
  EXPECT_EQ(lineCount(err), 1) << err;
  EXPECT_EQ(err.rfind("no sound: ", 0), 0u) << err;
}

TEST(RealProgram, StartsOnTheDataSetAndClosesCleanly) {
  platform::ScratchDir dir(kRunDir);
  ASSERT_TRUE(dir.ok()) << dir.error();
  ASSERT_TRUE(copyDataSet(dir));
  Process p(game(), dir.path(), kHeadless);
  ASSERT_TRUE(p.waitUntilItCatchesTerm());
  // Let it run some frames.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  p.askToClose();
  ASSERT_TRUE(p.waitForExit());
  EXPECT_EQ(p.exitCode(), 0) << p.errText();
  // No start-up message: the window, sound and graphics all came up.
  EXPECT_EQ(p.errText(), "");
}

// playshot plays a key script that saves; the save goes to its own folder,
// never into the data folder it reads.
TEST(RealProgram, PlayshotWritesNoSaveIntoTheDataFolder) {
  platform::ScratchDir data(kRunDir), saves(kRunDir), shots(kRunDir);
  for (const platform::ScratchDir* dir : {&data, &saves, &shots}) ASSERT_TRUE(dir->ok()) << dir->error();
  ASSERT_TRUE(copyDataSet(data));
  const std::string script = std::string(NV_REPLAY_DIR) + "/save_and_load.keys";
  for (bool ownFolder : {false, true}) {
    SCOPED_TRACE(ownFolder ? "with --saves" : "without --saves");
    std::vector<std::string> argv = {NV_PLAYSHOT_BINARY};
    if (ownFolder) argv.insert(argv.end(), {"--saves", saves.path()});
    argv.insert(argv.end(), {data.path(), script, shots.path(), "130:saved"});
    Process p(argv, shots.path(), {{"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_TRUE(p.waitForExit());
    const std::string err = p.errText();
    if (p.exitCode() != 0 && err.find("did not start") != std::string::npos && !glRequired())
      GTEST_SKIP() << "no OpenGL 3.3 context; skipped (NV_REQUIRE_GL=1 makes this fail)";
    ASSERT_EQ(p.exitCode(), 0) << err;
    EXPECT_TRUE(std::filesystem::exists(shots.path() + "/saved.png"));
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
      EXPECT_EQ(entry.path().filename().string().rfind("save", 0), std::string::npos)
          << entry.path();
  }
  // The save landed where it was asked to.
  EXPECT_TRUE(std::filesystem::exists(saves.path() + "/save0.dat"));
}

}  // namespace
