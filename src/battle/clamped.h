// Record arithmetic done wide and clamped, so that values read from a save
// can never overflow the 32-bit fields.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t clampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline int32_t addClamped(int32_t a, int64_t b) { return clampToInt32(int64_t{a} + b); }
inline int32_t subtractClamped(int32_t a, int64_t b) { return clampToInt32(int64_t{a} - b); }
inline uint32_t addCappedU32(uint32_t a, uint32_t b) {
  const uint64_t sum = uint64_t{a} + b;
  return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(sum);
}
