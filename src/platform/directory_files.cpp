/*
 * Reads and writes whole files under one base directory, using POSIX calls and C streams. Each
 * name is appended to the directory prefix as it stands. Failed system calls leave their reason in
 * a string that the problem report later prints with the full path. Writing goes through a
 * temporary file that replaces the target only once it is complete.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

namespace {

class DirectoryFiles final : public Files {
 public:
  explicit DirectoryFiles(const char* dir) : dir_(dir ? dir : "") {
    // An empty directory stays empty, so names are then relative to the working directory.
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  }

  bool readWholeFile(const char* name, std::vector<uint8_t>& out) override {
    out.clear();
    std::string path = dir_ + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return failed();
    // Checked here because opening a directory for reading can succeed and fail only at the first
    // read.
    if (!S_ISREG(st.st_mode)) return failed("it is not a regular file");
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return failed();
    // Read to the end rather than trusting the size taken above.
    uint8_t chunk[65536];
    out.reserve(static_cast<size_t>(st.st_size));
    for (;;) {
      size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
      out.insert(out.end(), chunk, chunk + n);
      // A short read means the end or an error, told apart below. A file of exactly 65536 bytes
      // takes a second read, which returns 0.
      if (n < sizeof chunk) break;
    }
    if (std::ferror(f.get())) {
      out.clear();
      return failed();
    }
    return true;
  }

  bool writeWholeFile(const char* name, const void* data, size_t size) override {
    std::string path = dir_ + name;
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return failed();
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Each call stands left of the && so that it runs even after an earlier failure; the stream
    // must be closed in either case.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename replaces the old file in one step, after the new data was synced. Until then the
    // old contents stay untouched.
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    // Records errno before remove can change it.
    failed();
    std::remove(temp.c_str());
    return false;
  }

  bool lastWriteTime(const char* name, LocalTime& out) override {
    std::string path = dir_ + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return failed();
    std::tm tm{};
    time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return false;
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
  }

  std::string pathOf(const char* name) const override {
    std::string path = dir_ + name;
    if (!path.empty() && path[0] == '/') return path;
    // Relative to the working directory, which messages name in full.
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    std::string full = cwd;
    if (full.empty() || full.back() != '/') full += '/';
    return full + path;
  }

  std::string lastFailure() const override { return lastFailure_; }

 private:
  // Keeps the reason of a failed call; false, for returning.
  bool failed(const char* why = nullptr) {
    // Copied at once, as later library calls may change errno or the message text.
    lastFailure_ = why ? why : std::strerror(errno);
    return false;
  }

  std::string dir_;
  std::string lastFailure_;
};

}  // namespace

// The caller owns the object.
Files* createDirectoryFiles(const char* directory) { return new DirectoryFiles(directory); }

// With a null why, call this before another failing call on files replaces the stored reason.
void reportFileProblem(const Files& files, const char* name, const char* why) {
  const std::string reason = why ? std::string(why) : files.lastFailure();
  std::fprintf(stderr, "%s: %s\n", files.pathOf(name).c_str(),
               reason.empty() ? "cannot be read" : reason.c_str());
  std::fflush(stderr);
}

}  // namespace platform
