/*
 * Reads QueryPerformanceCounter and its frequency, converting tick counts to nanoseconds or
 * milliseconds by multiplying before dividing.
 */
#include "host_clock.h"

#include <windows.h>

int64_t Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

int64_t TicksPerSecond() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

uint64_t Nanoseconds(int64_t ticks) {
  return static_cast<uint64_t>(ticks) * 1000000000u / static_cast<uint64_t>(TicksPerSecond());
}

int64_t Milliseconds(int64_t ticks) { return ticks * 1000 / TicksPerSecond(); }
