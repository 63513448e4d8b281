#include "core/archive.h"

#include <utility>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/platform.h"

const uint8_t* g_dataArchive = nullptr;
static std::vector<uint8_t> s_archive;

bool isValidDataArchive(const uint8_t* bytes, uint64_t size) {
  if (!bytes || size < DATA_TABLE_BYTES) return false;
  for (int i = 0; i < DATA_ENTRY_COUNT; ++i) {
    uint64_t record = uint64_t{DATA_TABLE_BYTES} + platform::loadU32(bytes + 4 * i);
    if (record + 4 > size) return false;
    uint64_t count = platform::loadU32(bytes + record);
    if (record + 4 + count > size) return false;
  }
  return true;
}

int loadDataArchive() {
  std::vector<uint8_t> bytes;
  platform::Files* files = platform::g_platform.files;
  if (!files || !files->readWholeFile("data.dat", bytes)) return 0;
  if (!isValidDataArchive(bytes.data(), bytes.size())) return 0;
  s_archive = std::move(bytes);
  g_dataArchive = s_archive.data();
  return 1;
}

const uint8_t* archiveEntry(const uint8_t* archive, int entry, uint32_t* byteCount) {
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
  std::vector<uint8_t>().swap(s_archive);
  g_dataArchive = nullptr;
}
