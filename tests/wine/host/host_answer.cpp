#include "host_answer.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {
// The command thread answers; the stall watch writes its notes between
// answers, never inside one.
SRWLOCK Output = SRWLOCK_INIT;
}  // namespace

void Answer(const char* format, ...) {
  AcquireSRWLockExclusive(&Output);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  ReleaseSRWLockExclusive(&Output);
}
