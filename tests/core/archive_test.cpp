/*
 * Checks how the archive in data.dat is loaded, looked up by entry number and freed. Apart from
 * the missing-file test, each test builds an archive in memory, writes it to the harness's working
 * directory and calls the loader. A successful load sets the global g_dataArchive, which the
 * lookups depend on, so the load has to come first. A refused file must leave that global null.
 */
#include "core/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "platform/byte_reader.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class ArchiveTest : public ::testing::Test {
 protected:
  // The archive is global state, so it is freed here even when an ASSERT ends a test early.
  // Freeing must therefore also work with nothing loaded or after an earlier free.
  void TearDown() override { freeDataArchive(); }
  harness::GameHarness game;  // provides the working directory
};

TEST_F(ArchiveTest, EntriesReadInPlace) {
  std::vector<std::vector<uint8_t>> entries(163);
  entries[0] = bytes("sheet");
  entries[162] = bytes("last");
  game.writeFile("data.dat", harness::buildArchive(entries));
  ASSERT_EQ(loadDataArchive(), 1);
  uint32_t n = 99;
  const uint8_t* p = getDataArchiveEntry(0, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, p + n), "sheet");
  p = getDataArchiveEntry(162, &n);
  EXPECT_EQ(std::string(p, p + n), "last");
  // An empty entry is a valid pointer with a count of 0.
  EXPECT_NE(getDataArchiveEntry(5, &n), nullptr);
  // The count was 4 from "last", so reading 0 shows that the lookup wrote it.
  EXPECT_EQ(n, 0u);
  // Numbers outside the table give nothing.
  EXPECT_EQ(getDataArchiveEntry(163, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(getDataArchiveEntry(-1, &n), nullptr);
  freeDataArchive();
  EXPECT_EQ(g_dataArchive, nullptr);
  EXPECT_EQ(getDataArchiveEntry(0, &n), nullptr);
}

TEST_F(ArchiveTest, TwoEntriesMayShareOneRecord) {
  std::vector<std::vector<uint8_t>> entries(163);
  entries[7] = bytes("shared");
  std::vector<uint8_t> a = harness::buildArchive(entries);
  // Point entry 8 at entry 7's record.
  platform::storeU32(a.data() + 4 * 8, platform::loadU32(a.data() + 4 * 7));
  game.writeFile("data.dat", a);
  ASSERT_EQ(loadDataArchive(), 1);
  uint32_t n7, n8;
  EXPECT_EQ(getDataArchiveEntry(7, &n7), getDataArchiveEntry(8, &n8));
  EXPECT_EQ(n8, 6u);
}

TEST_F(ArchiveTest, MalformedArchivesAreRefused) {
  std::vector<std::vector<uint8_t>> entries(163);
  entries[3] = bytes("abcd");
  const std::vector<uint8_t> good = harness::buildArchive(entries);
  // Entry 3's table slot is at byte 3 * 4 = 12. The offset in it counts from the end of the
  // 652-byte table, not from the start of the file.
  const uint32_t record3 = platform::loadU32(good.data() + 12);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}});
  // The table takes 163 * 4 = 652 bytes, so this is one byte short.
  cases.push_back({"shorter than the table", std::vector<uint8_t>(651, 0)});
  cases.push_back({"table only", std::vector<uint8_t>(652, 0)});
  {
    std::vector<uint8_t> f = good;
    f.pop_back();  // the last entry's count no longer fits
    cases.push_back({"truncated last record", f});
  }
  {
    std::vector<uint8_t> f = good;
    platform::storeU32(f.data() + 12, static_cast<uint32_t>(f.size()));
    cases.push_back({"offset past the end", f});
  }
  {
    std::vector<uint8_t> f = good;
    // Added to 652 in 32 bits this gives 651, which would pass a plain bounds check.
    platform::storeU32(f.data() + 12, 0xFFFFFFFFu);
    cases.push_back({"offset that wraps in 32 bits", f});
  }
  {
    std::vector<uint8_t> f = good;
    platform::storeU32(f.data() + 652 + record3, 0xFFFFFFF0u);
    cases.push_back({"count past the end", f});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.writeFile("data.dat", c.file);
    EXPECT_EQ(loadDataArchive(), 0);
    EXPECT_EQ(g_dataArchive, nullptr);
  }
  // The unedited archive passes, so the refusals above come from the edits.
  EXPECT_TRUE(isValidDataArchive(good.data(), good.size()));
}

TEST_F(ArchiveTest, MissingFileFails) { EXPECT_EQ(loadDataArchive(), 0); }

}  // namespace
