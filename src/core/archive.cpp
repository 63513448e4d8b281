/*
 * Reads data.dat into memory in one piece, checks the bounds of its entries once, and then hands
 * out pointers straight into those bytes. loadDataArchive sets g_dataArchive only after the check
 * passes, which is why the lookups follow offsets and counts without testing them again. s_archive
 * keeps the buffer alive behind that raw pointer, so entry pointers must not be used after
 * freeDataArchive.
 */
#include "core/archive.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/decode_ahead.h"
#include "platform/files.h"
#include "platform/platform.h"

const uint8_t* g_dataArchive = nullptr;
// Shared with the start-up worker that may have read the file ahead.
static std::shared_ptr<const std::vector<uint8_t>> s_archive;

std::string describeDataArchiveDamage(const uint8_t* bytes, uint64_t size) {
  if (!bytes || size < DATA_TABLE_BYTES)
    return "the file is damaged: " + std::to_string(size) + " bytes, too short for its table of " +
           std::to_string(DATA_TABLE_BYTES);
  for (int i = 0; i < DATA_ENTRY_COUNT; ++i) {
    uint64_t record = uint64_t{DATA_TABLE_BYTES} + platform::loadU32(bytes + 4 * i);
    // The count word must itself fit before it is read; if not, end lands just past it, beyond
    // size, and the test below fails. The sums are 64-bit, so a large offset cannot wrap. Offset 0
    // with count 10 gives record 652 and end 666.
    uint64_t end = record + 4 <= size ? record + 4 + platform::loadU32(bytes + record) : record + 4;
    if (end > size)
      return "the file is damaged: entry " + std::to_string(i) + " ends at byte " +
             std::to_string(end) + ", past the end of the file (" + std::to_string(size) +
             " bytes); it may be truncated";
  }
  return {};
}

bool isValidDataArchive(const uint8_t* bytes, uint64_t size) {
  return describeDataArchiveDamage(bytes, size).empty();
}

int loadDataArchive() {
  platform::Files* files = platform::g_platform.files;
  if (!files) return 0;
  std::shared_ptr<const std::vector<uint8_t>> bytes = platform::takeFileReadAhead(DATA_ARCHIVE_FILE);
  if (!bytes) {
    auto read = std::make_shared<std::vector<uint8_t>>();
    if (!files->readWholeFile(DATA_ARCHIVE_FILE, *read)) {
      platform::reportFileProblem(*files, DATA_ARCHIVE_FILE);
      return 0;
    }
    bytes = std::move(read);
  }
  if (std::string damage = describeDataArchiveDamage(bytes->data(), bytes->size()); !damage.empty()) {
    platform::reportFileProblem(*files, DATA_ARCHIVE_FILE, damage.c_str());
    return 0;
  }
  s_archive = std::move(bytes);
  g_dataArchive = s_archive->data();
  return 1;
}

const uint8_t* archiveEntry(const uint8_t* archive, int entry, uint32_t* byteCount) {
  // Zeroed first, so a null result comes with a count of 0.
  if (byteCount) *byteCount = 0;
  if (!archive || entry < 0 || entry >= DATA_ENTRY_COUNT) return nullptr;
  size_t record = size_t{DATA_TABLE_BYTES} + platform::loadU32(archive + 4 * entry);
  if (byteCount) *byteCount = platform::loadU32(archive + record);
  return archive + record + 4;
}

const uint8_t* getDataArchiveEntry(int entry, uint32_t* byteCount) {
  return archiveEntry(g_dataArchive, entry, byteCount);
}

void freeDataArchive() {
  s_archive.reset();
  g_dataArchive = nullptr;
}
