// Small shared operations.
#pragma once

#include <cstddef>
#include <cstdint>

float* setRect(float* rect, float left, float top, float right, float bottom);

// The 15-bit generator: state = state * 214013 + 2531011, value = bits 16..30.
void seedRandom(uint32_t seed);
int randomNext();  // 0 .. 32767
// The plain remainder of one draw by n (n at least 1).
int randomBelow(int n);

void zeroMemory(void* p, size_t bytes);
float absf(float v);

// The point at the distance along the heading (degrees, 0 = +x, 90 = +z),
// with pi taken as 3.14.
void polarOffset(float* outX, float* outZ, float x, float z, float heading, float distance);

void* allocMemory(size_t bytes);
void freeMemory(void* p);
