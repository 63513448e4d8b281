// The data set's files copied into a benchmark's scratch folder, so that a
// run writes nothing beside the build's own data.
#pragma once

#include <cstdio>
#include <string>

#include "platform/testing/scratch.h"

namespace bench {

// False, with the reason on stderr, when the folder could not be made or a
// file not copied.
inline bool copyDataSet(const platform::ScratchDir& dir) {
  std::string error = dir.error();
  if (dir.ok() && platform::copyFiles(NV_DATA_DIR, dir.path(), {"data.dat", "mappack.dat", "epack.dat"}, &error))
    return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

}  // namespace bench
