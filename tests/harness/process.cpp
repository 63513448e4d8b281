/*
 * Starts a program with fork and exec and follows it from outside, through its exit status, its
 * output files and /proc. The waits share one pattern: poll without blocking, sleep briefly, and
 * give up at a fixed bound. Whichever wait reaps the child sets ended_, which keeps the destructor
 * from signalling a pid that is no longer its own.
 */
#include "harness/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "harness/harness.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps the bound right even if the system time is changed.
Clock::time_point waitBound() { return Clock::now() + std::chrono::seconds(CHILD_WAIT_BOUND_SECONDS); }

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& dir, const Environment& env)
    : outPath_(dir + "/stdout.txt"), errPath_(dir + "/stderr.txt") {
  // Made before the child runs, so that they are there whenever they are read.
  const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Not tried when the first open failed, so errno still belongs to the path reported below.
  const int err = out < 0 ? -1 : ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) {
    ADD_FAILURE() << (out < 0 ? outPath_ : errPath_) << ": " << std::strerror(errno);
    if (out >= 0) ::close(out);
    return;
  }
  pid_ = ::fork();
  // Only the parent, or a failed fork, goes in here; the child carries on below and must leave
  // through exec or _exit, or it would run the rest of the test a second time.
  if (pid_ != 0) {
    if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
    ::close(out);
    ::close(err);
    return;
  }
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  // Done after the fork, so the test's own environment stays as it was.
  for (const auto& [name, value] : env)
    value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
  int null = ::open("/dev/null", O_RDWR);
  if (null < 0) ::_exit(126);
  ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // execv wants a null-terminated array; the pointers borrow from argv, which outlives the call.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

ChildProcess::~ChildProcess() {
  // SIGKILL cannot be caught, so the blocking wait that reaps the child comes to an end.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::waitForExit() {
  if (pid_ <= 0) return false;
  const auto giveUp = waitBound();
  while (Clock::now() < giveUp) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      // A child ended by a signal has no exit code and reports -1.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    pause();
  }
  return false;
}

bool ChildProcess::waitUntil(const std::function<bool()>& met) {
  if (pid_ <= 0) return false;
  const auto giveUp = waitBound();
  while (Clock::now() < giveUp) {
    // Checked before the child's state, so a condition already met counts even if the child has
    // just ended.
    if (met()) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      ended_ = true;
      return false;
    }
    pause();
  }
  return false;
}

bool ChildProcess::waitForErrText(const std::string& text) {
  return waitUntil([&] { return errText().find(text) != std::string::npos; });
}

bool ChildProcess::waitUntilItCatchesTerm() {
  const std::string statusPath = "/proc/" + std::to_string(pid_) + "/status";
  return waitUntil([&] {
    std::istringstream status(readFile(statusPath));
    // SigCgt is a hex mask of caught signals, with signal n at bit n - 1. SIGTERM is 15, so a mask
    // of 4000 shifted right by 14 gives 1.
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1))
        return true;
    return false;
  });
}

void ChildProcess::askToClose() {
  // The guard matters: kill with pid -1 would signal every process the user may signal.
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

std::string ChildProcess::outText() const { return readFile(outPath_); }
std::string ChildProcess::errText() const { return readFile(errPath_); }

}  // namespace harness
