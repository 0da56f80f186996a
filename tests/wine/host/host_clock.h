#pragma once
// The test host's one clock: QueryPerformanceCounter's ticks, and their
// conversion for answers.
#include <cstdint>

int64_t Ticks();
int64_t TicksPerSecond();
uint64_t Nanoseconds(int64_t ticks);
int64_t Milliseconds(int64_t ticks);
