// A program of the project run as a child process, as a player or a
// maintainer would start it: in a folder, with its output in files there.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// Variables set for the child; a null value unsets one.
using Environment = std::vector<std::pair<std::string, const char*>>;

// Every wait is bounded well inside CI's limit; a run that needs the bound
// has failed.
inline constexpr int CHILD_WAIT_BOUND_SECONDS = 60;

// Started in `dir` with stdin from /dev/null, stdout to <dir>/stdout.txt and
// stderr to <dir>/stderr.txt; killed when it goes, if still running.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& dir, const Environment& env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the process to end by itself; false (and it is killed) when
  // it has not within the bound, or never started.
  bool waitForExit();
  // Waits until stderr holds the text; false when the process ends first
  // or the bound passes.
  bool waitForErrText(const std::string& text);
  // Waits until the process handles SIGTERM itself (SDL turns it into a
  // close request once its video is up); false when it ends first or the
  // bound passes.
  bool waitUntilItCatchesTerm();
  // What the desktop does when the window is closed.
  void askToClose();
  int exitCode() const { return exitCode_; }
  std::string outText() const;
  std::string errText() const;

 private:
  // Polls until `met` holds (true), the process ends or the bound passes.
  bool waitUntil(const std::function<bool()>& met);

  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
};

}  // namespace harness
