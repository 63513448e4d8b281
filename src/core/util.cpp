/*
 * Wraps a few memory, rectangle and angle operations and keeps one random state that all callers
 * share, so an extra draw anywhere shifts the later ones.
 */
#include "core/util.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

float* setRect(float* rect, float left, float top, float right, float bottom) {
  rect[0] = left;
  rect[1] = top;
  rect[2] = right;
  rect[3] = bottom;
  return rect;
}

static uint32_t s_randomState = 1;

void seedRandom(uint32_t seed) { s_randomState = seed; }

int randomNext() {
  // Unsigned arithmetic wraps at 32 bits by definition. From state 1 the new state is 2745024,
  // which yields 41.
  s_randomState = s_randomState * 214013u + 2531011u;
  return static_cast<int>((s_randomState >> 16) & 0x7FFF);
}

int randomBelow(int n) { return randomNext() % n; }

void zeroMemory(void* p, size_t bytes) { std::memset(p, 0, bytes); }

float absf(float v) { return std::fabs(v); }

void polarOffset(float* outX, float* outZ, float x, float z, float heading, float distance) {
  // With 3.14 for pi, heading 90 still moves x by about 0.0008 of the distance.
  float angle = static_cast<float>(static_cast<double>(heading) * 3.14 / 180.0);
  *outX = static_cast<float>(x + std::cos(static_cast<double>(angle)) * distance);
  *outZ = static_cast<float>(z + std::sin(static_cast<double>(angle)) * distance);
}

void* allocMemory(size_t bytes) { return std::malloc(bytes); }

void freeMemory(void* p) { std::free(p); }
