// Runs the real program, as a player would start it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ProgramRun {
  int exitCode;
  std::string stderrText;
};

// Starts the game in `dir` with SDL's offscreen video driver; stderr is
// captured (message boxes fall back to it where no display can show them).
// Leak checking is off in the child: the system's display drivers are
// loaded and unloaded at run time and their allocations cannot be traced.
// With a run time, the game is asked to close (SIGTERM, as the desktop does
// when the window is closed) after that many seconds.
ProgramRun runGameIn(const std::string& dir, int closeAfterSeconds = 0) {
  std::string errFile = dir + "/stderr.txt";
  std::string timeout = closeAfterSeconds > 0
                            ? "timeout --preserve-status " + std::to_string(closeAfterSeconds) + " "
                            : "timeout 20 ";
  std::string cmd = "cd '" + dir +
                    "' && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                    timeout + "'" + std::string(NV_GAME_BINARY) + "' 2>'" + errFile + "' >/dev/null";
  int status = std::system(cmd.c_str());
  ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  if (FILE* f = std::fopen(errFile.c_str(), "r")) {
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    r.stderrText.assign(buf, n);
    std::fclose(f);
  }
  return r;
}

TEST(RealProgram, EmptyFolderReportsDataLoadFail) {
  char tmpl[] = "/tmp/nv-empty-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  ProgramRun r = runGameIn(tmpl);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.stderrText.find("error: data load fail"), std::string::npos) << r.stderrText;
  std::filesystem::remove_all(tmpl);
}

TEST(RealProgram, StartsOnTheDataSetAndClosesCleanly) {
  char tmpl[] = "/tmp/nv-play-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  for (const char* name : {"data.dat", "mappack.dat", "epack.dat"})
    std::filesystem::copy_file(std::string(NV_DATA_DIR) + "/" + name, std::string(tmpl) + "/" + name);
  ProgramRun r = runGameIn(tmpl, 3);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  // No start-up message: the window, sound and graphics all came up.
  EXPECT_EQ(r.stderrText.find("error"), std::string::npos) << r.stderrText;
  std::filesystem::remove_all(tmpl);
}

}  // namespace
