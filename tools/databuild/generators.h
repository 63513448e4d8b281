// The generators of the data set's pictures, models and sounds.
#pragma once

#include <cstdint>
#include <string>

#include "writers.h"

namespace databuild {

inline constexpr int kTileCount = 25;
inline constexpr int kModelCount = 30;
inline constexpr int kSoundCount = 29;

inline uint32_t argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The two sheets, from the sources in sourceDir; empty after a message on
// stderr when a source or the font is unusable.
Bytes makeInterfaceSheet(const std::string& sourceDir);
Bytes makeFontSheet(const std::string& sourceDir);
Bytes makeTile(int index);
Bytes makeModel(int id);
Bytes makeSound(int id);

}  // namespace databuild
