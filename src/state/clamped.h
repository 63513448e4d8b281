// Arithmetic on HP, MP, gold, experience and the other record values, done
// wide and clamped, so that values read from a save or grown by play can
// never overflow their 32-bit fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t clampToRange(int64_t v, int32_t lo, int32_t hi) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}
inline int32_t clampToInt32(int64_t v) {
  return clampToRange(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
inline int32_t addClamped(int32_t a, int64_t b) { return clampToInt32(int64_t{a} + b); }
inline int32_t subtractClamped(int32_t a, int64_t b) { return clampToInt32(int64_t{a} - b); }
// a + b, but not above the maximum (HP or MP restored up to its maximum).
inline int32_t raisedTo(int32_t a, int64_t b, int32_t maximum) {
  return clampToRange(int64_t{a} + b, std::numeric_limits<int32_t>::min(), maximum);
}
// a - b, but not below the minimum (damage or a cost paid down to a floor).
inline int32_t loweredTo(int32_t a, int64_t b, int32_t minimum) {
  return clampToRange(int64_t{a} - b, minimum, std::numeric_limits<int32_t>::max());
}
inline uint32_t addCappedU32(uint32_t a, uint32_t b) {
  const uint64_t sum = uint64_t{a} + b;
  return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(sum);
}
