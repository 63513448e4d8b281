/*
 * Makes and deletes scratch folders and reads, writes and copies whole files. ScratchDir takes its
 * path from makeScratchDir and removes that tree in its destructor, while reads and writes each go
 * through a Files object that lives for one call. Failures return false or an empty path with the
 * reason in *error, which success leaves untouched.
 */
#include "platform/testing/scratch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/files.h"

namespace platform {

std::string makeScratchDir(const std::string& prefix, std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = tmp && *tmp ? tmp : "/tmp";
  // The fallback above keeps tmpl non-empty, as back() requires; "/var/t" and "/var/t/" both give
  // "/var/t/run-XXXXXX" for prefix "run".
  if (tmpl.back() != '/') tmpl += '/';
  tmpl += prefix + "-XXXXXX";
  // mkdtemp fills in the X's even when it fails: the message names the
  // template.
  std::string made = tmpl;
  if (!::mkdtemp(made.data())) {
    *error = "cannot make " + tmpl + ": " + std::strerror(errno);
    return "";
  }
  // Absolute and free of links, as the game's own messages name its files
  // once it runs in the folder.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(made, ec);
  // The folder exists even if resolving it failed, so its unresolved path is returned and the
  // caller can still remove it.
  return ec ? made : real.string();
}

ScratchDir::ScratchDir(const std::string& prefix) : path_(makeScratchDir(prefix, &error_)) {}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem_error out of the
  // destructor.
  std::filesystem::remove_all(path_, ec);
  if (ec) std::fprintf(stderr, "cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  std::unique_ptr<Files> files(createDirectoryFiles(""));
  if (files->readWholeFile(path.c_str(), *out)) return true;
  *error = files->pathOf(path.c_str()) + ": " + files->lastFailure();
  return false;
}

bool readFileText(const std::string& path, std::string* out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, &bytes, error)) return false;
  // Bytes are taken over unchanged, line ends included; a failed read leaves *out as it was.
  out->assign(bytes.begin(), bytes.end());
  return true;
}

bool writeFileBytes(const std::string& path, const void* data, size_t size, std::string* error) {
  std::unique_ptr<Files> files(createDirectoryFiles(""));
  if (files->writeWholeFile(path.c_str(), data, size)) return true;
  *error = files->pathOf(path.c_str()) + ": " + files->lastFailure();
  return false;
}

bool copyFiles(const std::string& from, const std::string& to, std::initializer_list<const char*> names,
               std::string* error) {
  // Stops at the first failure, leaving earlier copies in place; the target folder must already
  // exist.
  for (const char* name : names) {
    const std::string source = from + "/" + name, target = to + "/" + name;
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = "cannot copy " + source + " to " + target + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace platform
