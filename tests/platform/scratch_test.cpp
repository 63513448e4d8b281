// Scratch folders under $TMPDIR and the whole-file helpers of the tests,
// tools and benchmarks.
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// TMPDIR as a case wants it, put back afterwards.
class TmpDirSetting {
 public:
  // The old value is copied into a string because setenv may make the pointer from getenv invalid.
  // A null value unsets the variable, while "" sets it to an empty string; the cases below need
  // both.
  explicit TmpDirSetting(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    value ? ::setenv("TMPDIR", value, 1) : ::unsetenv("TMPDIR");
  }
  // Unsets the variable again if it was not set before, rather than leaving it empty.
  ~TmpDirSetting() { old_ ? ::setenv("TMPDIR", old_->c_str(), 1) : ::unsetenv("TMPDIR"); }
  // A copy would put the old value back a second time, at the end of its own life.
  TmpDirSetting(const TmpDirSetting&) = delete;
  TmpDirSetting& operator=(const TmpDirSetting&) = delete;

 private:
  // Empty when TMPDIR was not set, which differs from holding an empty string.
  std::optional<std::string> old_;
};

TEST(ScratchDir, IsMadeUnderTmpDirOrTmpAndRemovedWithAllItHolds) {
  // Made before TMPDIR is changed, so it lies wherever the caller's environment puts it and can
  // serve as the parent in the cases.
  const platform::ScratchDir outer("nv-scratch-test");
  ASSERT_TRUE(outer.ok()) << outer.error();
  struct Case {
    std::optional<std::string> tmpdir;  // none: unset
    std::string parent;
  };
  // A trailing slash does not change the parent, and an empty TMPDIR counts as unset, so both of
  // the last two cases fall back to /tmp.
  const Case cases[] = {
      {outer.path(), outer.path()},
      {outer.path() + "/", outer.path()},
      {"", "/tmp"},
      {std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir ? "TMPDIR=" + *c.tmpdir : "TMPDIR unset");
    const TmpDirSetting setting(c.tmpdir ? c.tmpdir->c_str() : nullptr);
    // Declared outside the inner block so the path can still be looked up after dir is destroyed.
    std::string made;
    {
      const platform::ScratchDir dir("nv-scratch-test");
      ASSERT_TRUE(dir.ok()) << dir.error();
      made = dir.path();
      const std::filesystem::path path(made);
      // The expected parent has its symbolic links resolved, so dir.path() has to be resolved too
      // where /tmp is a link.
      EXPECT_EQ(path.parent_path(), std::filesystem::canonical(c.parent));
      // rfind from position 0 can match only at the start, so this is a prefix check.
      EXPECT_EQ(path.filename().string().rfind("nv-scratch-test-", 0), 0u) << made;
      ASSERT_TRUE(std::filesystem::is_directory(made)) << made;
      std::string error;
      ASSERT_TRUE(platform::writeFileBytes(made + "/a.dat", "abc", 3, &error)) << error;
      // A file, a subfolder and an empty file inside it mean that removal has to be recursive.
      std::filesystem::create_directory(made + "/inner");
      ASSERT_TRUE(platform::writeFileBytes(made + "/inner/b.dat", "", 0, &error)) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(made)) << made;
  }
}

TEST(ScratchDir, ARelativeTmpDirGivesAnAbsolutePath) {
  const platform::ScratchDir outer("nv-scratch-test");
  ASSERT_TRUE(outer.ok()) << outer.error();
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process. With it set to outer, a TMPDIR of "."
  // means outer.path().
  std::filesystem::current_path(outer.path());
  {
    const TmpDirSetting setting(".");
    const platform::ScratchDir dir("nv-scratch-test");
    // EXPECT, not ASSERT, so that a failure does not return before the working directory is put
    // back.
    EXPECT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(std::filesystem::path(dir.path()).parent_path(), std::filesystem::path(outer.path()));
  }
  // Comes after the inner block, so dir is removed while "." still means outer, and before outer
  // is removed, so the process does not stand in a deleted folder.
  std::filesystem::current_path(cwd);
}

TEST(ScratchDir, AFolderThatCannotBeMadeIsReportedWithItsPath) {
  const platform::ScratchDir outer("nv-scratch-test");
  ASSERT_TRUE(outer.ok()) << outer.error();
  // Never created: a missing parent has to be reported, not made. The error shows the name pattern
  // with its X's unfilled, and path() stays empty.
  const std::string missing = outer.path() + "/missing";
  const TmpDirSetting setting(missing.c_str());
  const platform::ScratchDir dir("nv-scratch-test");
  EXPECT_FALSE(dir.ok());
  EXPECT_EQ(dir.path(), "");
  EXPECT_EQ(dir.error(), "cannot make " + missing + "/nv-scratch-test-XXXXXX: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ScratchFiles, FailuresNameThePathAndTheReason) {
  const platform::ScratchDir dir("nv-scratch-test");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string missing = dir.path() + "/missing.dat";
  std::vector<uint8_t> bytes;
  std::string text, error;
  EXPECT_FALSE(platform::readFileBytes(missing, &bytes, &error));
  EXPECT_EQ(error, missing + ": No such file or directory");
  // Cleared between calls so that each message checked comes from the call just before it.
  error.clear();
  // A folder given in place of a file gets its own message, not the system's reason.
  EXPECT_FALSE(platform::readFileText(dir.path(), &text, &error));
  EXPECT_EQ(error, dir.path() + ": it is not a regular file");
  error.clear();
  EXPECT_FALSE(platform::writeFileBytes(dir.path() + "/no/such.dat", "x", 1, &error));
  EXPECT_EQ(error, dir.path() + "/no/such.dat: No such file or directory");
  error.clear();
  EXPECT_FALSE(platform::copyFiles(dir.path(), dir.path() + "/no", {"missing.dat"}, &error));
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_EQ(error.rfind("cannot copy " + missing + " to " + dir.path() + "/no/missing.dat: ", 0), 0u)
      << error;
}

TEST(ScratchFiles, WhatIsWrittenAndCopiedReadsBackTheSame) {
  const platform::ScratchDir from("nv-scratch-test"), to("nv-scratch-test");
  ASSERT_TRUE(from.ok()) << from.error();
  ASSERT_TRUE(to.ok()) << to.error();
  // The length is given because the string holds a zero byte; without it the constructor would
  // stop after "a".
  const std::string bytes("a\0b\n", 4);
  std::string error;
  ASSERT_TRUE(platform::writeFileBytes(from.path() + "/one", bytes.data(), bytes.size(), &error)) << error;
  ASSERT_TRUE(platform::writeFileBytes(from.path() + "/two", "2", 1, &error)) << error;
  // An older file of the name is replaced.
  ASSERT_TRUE(platform::writeFileBytes(to.path() + "/two", "old", 3, &error)) << error;
  // "old" is longer than "2", so a copy that did not cut the older file short would read back as
  // "2ld".
  ASSERT_TRUE(platform::copyFiles(from.path(), to.path(), {"one", "two"}, &error)) << error;
  std::string text;
  ASSERT_TRUE(platform::readFileText(to.path() + "/one", &text, &error)) << error;
  EXPECT_EQ(text, bytes);
  ASSERT_TRUE(platform::readFileText(to.path() + "/two", &text, &error)) << error;
  EXPECT_EQ(text, "2");
}

}  // namespace
