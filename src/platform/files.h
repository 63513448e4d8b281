// Whole-file access to the working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

class Files {
 public:
  virtual ~Files() = default;
  // Reads the whole file; false when it cannot be opened or read in full.
  // During start-up a worker thread reads data.dat at the same time as the
  // main thread reads files (the decoding done ahead), so reads must not
  // share state.
  virtual bool readWholeFile(const char* name, std::vector<uint8_t>& out) = 0;
  // Writes the whole file through a temporary file and a rename, so a failed
  // write leaves any old file as it was.
  virtual bool writeWholeFile(const char* name, const void* data, size_t size) = 0;
  // Last-write time of a file in local time; false when it does not exist.
  virtual bool lastWriteTime(const char* name, LocalTime& out) = 0;

  // For messages: the path a name is opened as, and the system's reason the
  // last call that returned false failed ("" when none is known).
  virtual std::string pathOf(const char* name) const { return name; }
  virtual std::string lastFailure() const { return {}; }
};

// Writes "<path>: <why>" on stderr; without a why, the reason of the call
// on the name that just failed.
void reportFileProblem(const Files& files, const char* name, const char* why = nullptr);

// The real backend: files of a directory ("" is the working directory).
Files* createDirectoryFiles(const char* directory);

}  // namespace platform
