// Files of the tests, tools and benchmarks: scratch folders of their own
// under $TMPDIR (/tmp when it is unset or empty), and whole-file reads and
// writes whose failure names the path and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

// A fresh folder "<TMPDIR>/<prefix>-XXXXXX" made by mkdtemp, as an absolute
// path; "" with *error = "cannot make <template>: <reason>" when it cannot
// be made.
std::string makeScratchDir(const std::string& prefix, std::string* error);

// A scratch folder that is removed, with all it holds, when it goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }  // "" when it could not be made
  const std::string& error() const { return error_; }

 private:
  std::string error_;  // before path_, which is made with it
  std::string path_;
};

// Each file is "<path>: <reason>" in *error on failure.
bool readFileBytes(const std::string& path, std::vector<uint8_t>* out, std::string* error);
bool readFileText(const std::string& path, std::string* out, std::string* error);
bool writeFileBytes(const std::string& path, const void* data, size_t size, std::string* error);
// The named files of one folder copied into another.
bool copyFiles(const std::string& from, const std::string& to, std::initializer_list<const char*> names,
               std::string* error);

}  // namespace platform
